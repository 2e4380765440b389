# SPDX-License-Identifier: GPL-3.0-or-later
# CMake toolchain file for a cross build for arm64 (aarch64) on Debian, with
# the cross compiler (g++-aarch64-linux-gnu) and the libraries' :arm64
# development packages installed side by side with the machine's own
# (multiarch), as scripts/test-arm64.sh installs them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# pkg-config reads the arm64 libraries' .pc files, and the data packages'.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# Programs run at build time are the machine's own; libraries and headers are
# found in the multiarch folders CMake knows from the compiler.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
