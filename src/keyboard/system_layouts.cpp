// SPDX-License-Identifier: GPL-3.0-or-later

#include "keyboard/system_layouts.h"

#include <algorithm>
#include <cstdarg>

namespace keswold::keyboard {
namespace {

// Where xkb-data keeps the layouts, as its pkg-config file says.
constexpr const char* kDataRoot = KESWOLD_XKB_ROOT;
constexpr const char* kRules = "evdev";
constexpr const char* kModel = "pc105";

// The library's own messages would go to standard error; our caller tells
// the user what went wrong in its own words.
void ignoreKeymapLog(xkb_context*, xkb_log_level, const char*, va_list) {}
void ignoreRegistryLog(rxkb_context*, rxkb_log_level, const char*, va_list) {}

std::string unreadable() {
    return std::string("cannot read the keyboard layouts in ") + kDataRoot + " (Debian's xkb-data)";
}

} // namespace

SystemLayouts::SystemLayouts() {
    xkb_ = xkbFunctions(error_);
    if (!xkb_)
        return;
    // No default include paths: they hold $XKB_CONFIG_ROOT, ~/.xkb and
    // ~/.config/xkb, where a user's own files could redefine any layout. No
    // environment names either ($XKB_DEFAULT_LAYOUT and the like).
    keymaps_ = xkb_->xkb_context_new(static_cast<xkb_context_flags>(
        XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    registry_ = xkb_->rxkb_context_new(static_cast<rxkb_context_flags>(
        RXKB_CONTEXT_NO_DEFAULT_INCLUDES | RXKB_CONTEXT_LOAD_EXOTIC_RULES));
    if (!keymaps_ || !registry_) {
        error_ = "cannot start libxkbcommon";
        return;
    }
    xkb_->xkb_context_set_log_fn(keymaps_, ignoreKeymapLog);
    xkb_->rxkb_context_set_log_fn(registry_, ignoreRegistryLog);
    if (!xkb_->xkb_context_include_path_append(keymaps_, kDataRoot) ||
        !xkb_->rxkb_context_include_path_append(registry_, kDataRoot) ||
        !xkb_->rxkb_context_parse(registry_, kRules))
        error_ = unreadable();
}

SystemLayouts::~SystemLayouts() {
    if (registry_)
        xkb_->rxkb_context_unref(registry_);
    if (keymaps_)
        xkb_->xkb_context_unref(keymaps_);
}

// The registry is what a desktop's layout chooser lists. A keymap that
// compiles proves less: files such as "pc" or "level3" compile as if they
// were layouts although they are only parts of one, and the answer must not
// hang on how a given version of libxkbcommon treats a name it cannot find.
std::string SystemLayouts::findUnknown(const std::vector<Layout>& layouts) const {
    for (const Layout& wanted : layouts) {
        bool nameKnown = false;
        bool variantKnown = false;
        for (rxkb_layout* layout = xkb_->rxkb_layout_first(registry_); layout && !variantKnown;
             layout = xkb_->rxkb_layout_next(layout)) {
            if (wanted.name != xkb_->rxkb_layout_get_name(layout))
                continue;
            nameKnown = true;
            const char* variant = xkb_->rxkb_layout_get_variant(layout);
            variantKnown = wanted.variant == (variant ? variant : "");
        }
        if (!nameKnown)
            return "unknown keyboard layout '" + wanted.name + "'";
        if (!variantKnown)
            return "the keyboard layout '" + wanted.name + "' has no variant '" + wanted.variant +
                   "'";
    }
    return {};
}

std::vector<std::string> SystemLayouts::knownNames() const {
    std::vector<std::string> names;
    for (rxkb_layout* layout = xkb_->rxkb_layout_first(registry_); layout;
         layout = xkb_->rxkb_layout_next(layout)) {
        const char* variant = xkb_->rxkb_layout_get_variant(layout);
        names.push_back(layoutText({xkb_->rxkb_layout_get_name(layout), variant ? variant : ""}));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

Keymap SystemLayouts::compile(const Layout& layout) const {
    const xkb_rule_names names = {
        .rules = kRules,
        .model = kModel,
        .layout = layout.name.c_str(),
        .variant = layout.variant.c_str(),
        .options = "",
    };
    return Keymap(xkb_->xkb_keymap_new_from_names(keymaps_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
                  KeymapFree{xkb_->xkb_keymap_unref});
}

} // namespace keswold::keyboard
