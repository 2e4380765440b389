# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after it has installed the package's files into its staging
# folder: gives every folder there the mode Debian wants (755). cpack makes
# them with the umask of whoever builds, so a umask of 027 would otherwise
# give a package whose folders other users cannot enter, and a different
# package from the same source.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
        file(CHMOD ${entry} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
