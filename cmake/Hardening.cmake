# SPDX-License-Identifier: GPL-3.0-or-later
# The optimised builds, the ones that are installed and packaged, get the
# protections Debian builds its own packages with (dpkg-buildflags with
# hardening=+all): stack protector and stack-clash checks, fortified libc
# calls, control-flow protection (branch protection on arm64), and
# relocations made read-only and bound at start-up. The sanitizer and fuzz
# builds are Debug builds and keep only their own flags.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
set(hardening -fstack-protector-strong)
# Control-flow protection is -fcf-protection on x86 and pointer
# authentication with branch targets on arm64; each compiler takes its own.
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "KESWOLD_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
        list(APPEND hardening ${flag})
    endif()
endforeach()
# Some compilers fortify by default, some at a higher level; that choice stands.
check_cxx_source_compiles("#ifdef _FORTIFY_SOURCE
#error fortified already
#endif
int main() { return 0; }" KESWOLD_FORTIFY_UNSET)
if(KESWOLD_FORTIFY_UNSET)
    list(APPEND hardening -D_FORTIFY_SOURCE=2)
endif()

add_compile_options("$<${optimised}:${hardening}>")
add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
unset(optimised)
unset(hardening)
