// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboard/layout_list.h"

#include <optional>

namespace keswold::keyboard {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// XKB's names: "de", "latam", "dvorak-alt-intl", "mac_nodeadkeys".
bool isName(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-')
            return false;
    }
    return true;
}

std::optional<Layout> parseEntry(std::string_view entry) {
    const std::size_t open = entry.find('(');
    if (open == std::string_view::npos)
        return isName(entry) ? std::optional<Layout>({std::string(entry), {}}) : std::nullopt;
    const std::string_view name = entry.substr(0, open);
    if (!entry.ends_with(')'))
        return std::nullopt;
    const std::string_view variant = entry.substr(open + 1, entry.size() - open - 2);
    if (!isName(name) || !isName(variant))
        return std::nullopt;
    return Layout{std::string(name), std::string(variant)};
}

} // namespace

std::string layoutText(const Layout& layout) {
    return layout.variant.empty() ? layout.name : layout.name + "(" + layout.variant + ")";
}

LayoutList parseLayoutList(std::string_view text) {
    LayoutList list;
    if (trimmed(text).empty()) {
        list.error = "no keyboard layout given (write them as us,de)";
        return list;
    }
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view entry = trimmed(text.substr(start, comma - start));
        const std::optional<Layout> layout = parseEntry(entry);
        if (!layout) {
            list.layouts.clear();
            if (entry.empty())
                list.error = "an empty entry in the layout list '" + std::string(text) + "'";
            else
                list.error = "'" + std::string(entry) +
                             "' is not a keyboard layout: write a name, or a name and a variant "
                             "as de(nodeadkeys)";
            return list;
        }
        list.layouts.push_back(*layout);
        if (comma == std::string_view::npos)
            return list;
        start = comma + 1;
    }
}

} // namespace keswold::keyboard
