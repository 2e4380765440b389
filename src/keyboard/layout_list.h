// SPDX-License-Identifier: GPL-3.0-or-later

// A list of keyboard layouts as a user writes it on the command line:
// "us,de(nodeadkeys),fr", each an XKB layout name with an optional variant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keswold::keyboard {

struct Layout {
    std::string name;    // "de"
    std::string variant; // "nodeadkeys"; empty for the layout's own default
};

// The layout as it is written in a list: "de" or "de(nodeadkeys)".
std::string layoutText(const Layout& layout);

struct LayoutList {
    std::vector<Layout> layouts;
    std::string error; // one line; empty when the list is good
};

// Reads a comma-separated list. Blanks around the commas are allowed; names
// and variants are letters, digits, '_' and '-'. An empty list, an empty
// entry or a malformed one is an error and gives no layouts.
LayoutList parseLayoutList(std::string_view text);

} // namespace keswold::keyboard
