#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that each given program was built hardened: a position-independent
# executable, relocations read-only after start-up (RELRO) and bound at start
# (BIND_NOW), and functions guarded by the stack protector. Prints what it
# finds and fails on the first program that lacks any of these.
#
#   scripts/check-hardening.sh PROGRAM...
#
# An arm64 program must also have branch protection: signed return addresses
# (paciasp) and branch targets (bti) in its code, read with the cross
# binutils' objdump.
#
# Fortified libc calls (*_chk) are reported but not required: the compiler
# fortifies only calls whose buffer size it knows, and a program may have
# none. Control-flow protection is not checked either, since the binary is
# marked only when every object in it is, and Debian 12's C start-up files
# are not.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }

status=0
for program in "$@"; do
    header=$(readelf -hW "$program")
    segments=$(readelf -lW "$program")
    dynamic=$(readelf -dW "$program")
    imports=$(readelf --dyn-syms -W "$program" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
    missing=()
    grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" ||
        missing+=("position-independent executable")
    grep -q GNU_RELRO <<<"$segments" || missing+=(RELRO)
    grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || missing+=(BIND_NOW)
    grep -qx __stack_chk_fail <<<"$imports" || missing+=("stack protector")
    # arm64 programs, as Debian builds them: return addresses signed (PAC)
    # and indirect branches landing only on marked places (BTI).
    if grep -q 'Machine: *AArch64' <<<"$header"; then
        code=$(aarch64-linux-gnu-objdump -d "$program" 2>/dev/null || objdump -d "$program")
        grep -qw paciasp <<<"$code" && grep -qE '\bbti\b' <<<"$code" ||
            missing+=("branch protection (PAC and BTI)")
    fi
    fortified=$(grep -cE '^__.*_chk$' <<<"$imports" || true)
    if [ ${#missing[@]} -eq 0 ]; then
        found="PIE, RELRO, BIND_NOW, stack protector"
        grep -q 'Machine: *AArch64' <<<"$header" && found+=", branch protection"
        echo "$program: hardened ($found; $fortified fortified libc calls)"
    else
        printf -v lacks '%s, ' "${missing[@]}"
        echo "$program: NOT hardened, lacks: ${lacks%, }" >&2
        status=1
    fi
done
exit $status
