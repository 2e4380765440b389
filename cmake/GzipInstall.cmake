# SPDX-License-Identifier: GPL-3.0-or-later
# Installs files compressed as Debian wants them: gzip -9n, best compression
# and no name or time stamp inside, so the same file always gives the same
# bytes.
find_program(KESWOLD_GZIP gzip REQUIRED)

# keswold_install_gzipped(<target> DESTINATION <dir> COMPONENT <package> FILES <file>...)
# compresses each file at build time (as part of `all`, under <target>) and
# installs <name>.gz into <dir>, as part of that package.
function(keswold_install_gzipped target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION;COMPONENT" "FILES")
    set(work ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${target})
    file(MAKE_DIRECTORY ${work})
    set(outputs)
    foreach(source IN LISTS arg_FILES)
        get_filename_component(name ${source} NAME)
        # gzip replaces the file it is given, so it gets a copy.
        add_custom_command(OUTPUT ${work}/${name}.gz
                           COMMAND ${CMAKE_COMMAND} -E copy ${source} ${work}/${name}
                           COMMAND ${KESWOLD_GZIP} -9nf ${work}/${name}
                           DEPENDS ${source}
                           COMMENT "Compressing ${name}"
                           VERBATIM)
        list(APPEND outputs ${work}/${name}.gz)
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${outputs})
    install(FILES ${outputs} DESTINATION ${arg_DESTINATION} COMPONENT ${arg_COMPONENT})
endfunction()
