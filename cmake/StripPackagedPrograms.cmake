# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after it has installed the package's files into its staging
# folder: strips every program under usr/bin the way Debian strips its own
# packages, which also drops the compiler's .comment and .note sections that
# a plain strip keeps. With one package per component, each has its own
# staging folder below that one.
file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/* ${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/*)
if(NOT programs)
    message(FATAL_ERROR "no programs in ${CPACK_TEMPORARY_DIRECTORY}/usr/bin to strip")
endif()
foreach(program IN LISTS programs)
    file(READ ${program} magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46") # not an ELF file
        continue()
    endif()
    execute_process(COMMAND ${CPACK_KESWOLD_STRIP} --remove-section=.comment
                            --remove-section=.note ${program}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not strip ${program}")
    endif()
endforeach()
