// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboard/typeable_codes.h"

#include "keyboard/key_positions.h"
#include "keyboard/system_layouts.h"

namespace keswold::keyboard {

TypeableCodes typeableCodes(std::string_view layoutList) {
    const LayoutList list = parseLayoutList(layoutList);
    if (!list.error.empty())
        return {.error = list.error};
    const SystemLayouts system;
    if (!system.error().empty())
        return {.error = system.error(), .dataUnreadable = true};
    if (std::string unknown = system.findUnknown(list.layouts); !unknown.empty())
        return {.error = std::move(unknown)};

    // A code survives while every layout so far has it on the same
    // positions; one that differs anywhere is cleared for good.
    std::array<Positions, 256> common{};
    for (std::size_t i = 0; i < list.layouts.size(); ++i) {
        const Keymap keymap = system.compile(list.layouts[i]);
        if (!keymap)
            return {.error = "the keyboard layout '" + layoutText(list.layouts[i]) +
                             "' does not compile",
                    .dataUnreadable = true};
        const std::array<Positions, 256> positions = positionsOf(system.functions(), keymap.get());
        for (std::size_t code = 0; code < 256; ++code)
            if (i == 0)
                common[code] = positions[code];
            else if (common[code] != positions[code])
                common[code].reset();
    }
    TypeableCodes result;
    for (std::size_t code = 0; code < 256; ++code)
        result.codes[code] = common[code].any();
    return result;
}

} // namespace keswold::keyboard
