// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/policy.h"

#include <algorithm>
#include <string_view>

namespace keswold {

bool Policy::hasRule() const {
    return eachClass || std::any_of(minimums.begin(), minimums.end(), [](int m) { return m > 0; });
}

bool Policy::isNone() const {
    return !hasRule() && !shape.any() &&
           std::all_of(permitted.begin(), permitted.end(), [](bool ok) { return ok; });
}

void leaveOutLookalikes(AllowedCodes& permitted) {
    constexpr std::string_view ascii = "012568BDGIOQSZlo!'\",.:;";
    // 160 no-break space, 173 soft hyphen; 129, 141, 143, 144 and 157, which
    // Windows-1252 leaves unassigned; and the marks that pass for ASCII ones:
    // low and single quotes, dashes, small tilde, angle quotes, middle dot.
    constexpr unsigned char high[] = {160, 173, 129, 141, 143, 144, 157, 130, 139,
                                      145, 146, 147, 148, 150, 151, 152, 155, 183};
    for (const char c : ascii)
        permitted[static_cast<unsigned char>(c)] = false;
    for (const unsigned char code : high)
        permitted[code] = false;
}

} // namespace keswold
