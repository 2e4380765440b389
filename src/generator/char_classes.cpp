// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/char_classes.h"

namespace keswold {
namespace {

// Inclusive at both ends, so within(90, 65, 90) holds and 'Z' counts as upper.
bool within(int code, int first, int last) {
    return code >= first && code <= last;
}

} // namespace

bool CharAllowed(int code, const ClassChoice& choice) {
    if (within(code, 65, 90))
        return choice.upper;
    if (within(code, 97, 122))
        return choice.lower;
    if (within(code, 48, 57))
        return choice.numeric;
    if (within(code, 33, 47) || within(code, 58, 64))
        return choice.symbols;
    // Codes 91-96, 123-127 and 0-32 match no range and fall through to false.
    if (within(code, 128, 255))
        return choice.extended;
    return false;
}

AllowedCodes allowedCodes(const ClassChoice& choice) {
    AllowedCodes allowed{};
    // Every one of the 256 flags is set, so a choice with no class ticked gives all false.
    for (int code = 0; code < 256; ++code)
        allowed[code] = CharAllowed(code, choice);
    return allowed;
}

AllowedCodes everyCode() {
    AllowedCodes allowed;
    allowed.fill(true);
    return allowed;
}

} // namespace keswold
