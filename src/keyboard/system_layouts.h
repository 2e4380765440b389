// SPDX-License-Identifier: GPL-3.0-or-later

// The system's XKB layout data (Debian's xkb-data), read through libxkbcommon
// alone: nothing from the environment or the user's home changes what a
// layout name means.
#pragma once

#include "keyboard/layout_list.h"
#include "keyboard/xkb_library.h"

#include <memory>
#include <string>
#include <vector>

namespace keswold::keyboard {

struct KeymapFree {
    decltype(&::xkb_keymap_unref) unref;
    void operator()(xkb_keymap* keymap) const { unref(keymap); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

class SystemLayouts {
  public:
    SystemLayouts();
    ~SystemLayouts();
    SystemLayouts(const SystemLayouts&) = delete;
    SystemLayouts& operator=(const SystemLayouts&) = delete;

    // Why the libraries could not be opened or the data read; empty when
    // all went well.
    const std::string& error() const { return error_; }

    // The libraries' functions; only while error() is empty.
    const XkbFunctions& functions() const { return *xkb_; }

    // One line naming the first layout or variant that the layout list of
    // the evdev rules does not hold; empty when every one is there.
    std::string findUnknown(const std::vector<Layout>& layouts) const;

    // Every layout and variant that findUnknown knows, as a list names it
    // ("de", "de(nodeadkeys)"), sorted, each once.
    std::vector<std::string> knownNames() const;

    // The keymap of one layout on a pc105 keyboard under the evdev rules, as
    // a desktop set to that layout alone has it; null when it does not
    // compile.
    Keymap compile(const Layout& layout) const;

  private:
    const XkbFunctions* xkb_ = nullptr;
    xkb_context* keymaps_ = nullptr;
    rxkb_context* registry_ = nullptr;
    std::string error_;
};

} // namespace keswold::keyboard
