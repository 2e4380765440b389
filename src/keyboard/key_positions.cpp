// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboard/key_positions.h"

#include "text/windows1252.h"

#include <optional>

namespace keswold::keyboard {
namespace {

// The Windows-1252 code of a character a key types; none for a control.
std::optional<unsigned char> printableCode(char32_t character) {
    const std::optional<unsigned char> code = windows1252OfUnicode(character);
    if (!code || *code < 32 || *code == 127 || !isAssignedInWindows1252(*code))
        return std::nullopt;
    return code;
}

struct KeyLevels {
    std::optional<xkb_level_index_t> plain;   // no modifier
    std::optional<xkb_level_index_t> shifted; // Shift alone
};

// The levels that no modifier and Shift alone reach on the key's first
// layout, read from its key type's level table.
KeyLevels levelsOf(const XkbFunctions& xkb, xkb_keymap* keymap, xkb_keycode_t key,
                   xkb_mod_mask_t shift) {
    KeyLevels levels;
    bool typeReadsShift = false;
    const xkb_level_index_t count = xkb.xkb_keymap_num_levels_for_key(keymap, key, 0);
    for (xkb_level_index_t level = 0; level < count; ++level) {
        xkb_mod_mask_t masks[16];
        const std::size_t found =
            xkb.xkb_keymap_key_get_mods_for_level(keymap, key, 0, level, masks, std::size(masks));
        for (std::size_t i = 0; i < found; ++i) {
            if (masks[i] == 0 && !levels.plain)
                levels.plain = level;
            if (masks[i] == shift && !levels.shifted)
                levels.shifted = level;
            typeReadsShift = typeReadsShift || (masks[i] & shift) != 0;
        }
    }
    // A level table with no entry for Shift alone: if the type looks at Shift
    // at all, that state matches no entry and gives the first level;
    // otherwise Shift is not seen and the key types what it types alone (the
    // space bar, keys of one level).
    if (!levels.shifted)
        levels.shifted = typeReadsShift ? std::optional<xkb_level_index_t>(0) : levels.plain;
    return levels;
}

std::optional<unsigned char> codeAt(const XkbFunctions& xkb, xkb_keymap* keymap, xkb_keycode_t key,
                                    std::optional<xkb_level_index_t> level) {
    if (!level)
        return std::nullopt;
    const xkb_keysym_t* symbols = nullptr;
    if (xkb.xkb_keymap_key_get_syms_by_level(keymap, key, 0, *level, &symbols) != 1)
        return std::nullopt;
    const char32_t character = xkb.xkb_keysym_to_utf32(symbols[0]);
    return character == 0 ? std::nullopt : printableCode(character);
}

} // namespace

std::array<Positions, 256> positionsOf(const XkbFunctions& xkb, xkb_keymap* keymap) {
    std::array<Positions, 256> positions{};
    const xkb_mod_index_t shiftIndex = xkb.xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    if (shiftIndex == XKB_MOD_INVALID)
        return positions;
    const xkb_mod_mask_t shift = xkb_mod_mask_t{1} << shiftIndex;
    for (std::size_t k = 0; k < std::size(kMainBlock); ++k) {
        const xkb_keycode_t key = xkb.xkb_keymap_key_by_name(keymap, kMainBlock[k]);
        if (key == XKB_KEYCODE_INVALID || xkb.xkb_keymap_num_layouts_for_key(keymap, key) == 0)
            continue;
        const KeyLevels levels = levelsOf(xkb, keymap, key, shift);
        if (const auto code = codeAt(xkb, keymap, key, levels.plain))
            positions[*code].set(2 * k);
        if (const auto code = codeAt(xkb, keymap, key, levels.shifted))
            positions[*code].set(2 * k + 1);
    }
    return positions;
}

} // namespace keswold::keyboard
