# SPDX-License-Identifier: GPL-3.0-or-later
# The same source gives the same programs wherever it is built: the paths of
# the source and build folders reach the programs (through __FILE__ and the
# debug info, and so the build-id) under fixed names instead.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Where both maps match, the later one wins, so a build folder inside the
    # source folder still gets its own name.
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
