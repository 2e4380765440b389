// SPDX-License-Identifier: GPL-3.0-or-later

// libxkbcommon and libxkbregistry, opened when a keyboard layout is first
// asked for rather than linked: a run without --typeable loads neither, nor
// the XML and Unicode libraries that the registry brings with it.
#pragma once

// For the types and the functions' signatures only; every call goes through
// XkbFunctions.
#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbregistry.h>

#include <string>

namespace keswold::keyboard {

// Each function the keyboard code calls, listed once: the table's members
// and the names looked up are both written from these lists.
#define KESWOLD_XKBCOMMON_FUNCTIONS(F)                                                             \
    F(xkb_context_new)                                                                             \
    F(xkb_context_unref)                                                                           \
    F(xkb_context_set_log_fn)                                                                      \
    F(xkb_context_include_path_append)                                                             \
    F(xkb_keymap_new_from_names)                                                                   \
    F(xkb_keymap_unref)                                                                            \
    F(xkb_keymap_mod_get_index)                                                                    \
    F(xkb_keymap_key_by_name)                                                                      \
    F(xkb_keymap_num_layouts_for_key)                                                              \
    F(xkb_keymap_num_levels_for_key)                                                               \
    F(xkb_keymap_key_get_mods_for_level)                                                           \
    F(xkb_keymap_key_get_syms_by_level)                                                            \
    F(xkb_keysym_to_utf32)
#define KESWOLD_XKBREGISTRY_FUNCTIONS(F)                                                           \
    F(rxkb_context_new)                                                                            \
    F(rxkb_context_unref)                                                                          \
    F(rxkb_context_set_log_fn)                                                                     \
    F(rxkb_context_include_path_append)                                                            \
    F(rxkb_context_parse)                                                                          \
    F(rxkb_layout_first)                                                                           \
    F(rxkb_layout_next)                                                                            \
    F(rxkb_layout_get_name)                                                                        \
    F(rxkb_layout_get_variant)

// Called by the libraries' own names: xkb.xkb_keymap_unref(keymap).
struct XkbFunctions {
#define KESWOLD_XKB_MEMBER(name) decltype(&::name) name = nullptr;
    KESWOLD_XKBCOMMON_FUNCTIONS(KESWOLD_XKB_MEMBER)
    KESWOLD_XKBREGISTRY_FUNCTIONS(KESWOLD_XKB_MEMBER)
#undef KESWOLD_XKB_MEMBER
};

// The functions, from libraries opened on the first call and kept loaded for
// the rest of the run. Null when a library or a function is missing, with a
// sentence for the user in `error` that names the package to install.
const XkbFunctions* xkbFunctions(std::string& error);

} // namespace keswold::keyboard
