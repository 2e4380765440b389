// The system's XKB layout data (Debian's xkb-data), read through libxkbcommon
// alone: nothing from the environment or the user's home changes what a
// layout name means.
#pragma once

#include "keyboard/layout_list.h"

#include <memory>
#include <string>
#include <vector>

struct rxkb_context;
struct xkb_context;
struct xkb_keymap;

namespace keswold::keyboard {

struct KeymapFree {
    void operator()(xkb_keymap* keymap) const;
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapFree>;

class SystemLayouts {
  public:
    SystemLayouts();
    ~SystemLayouts();
    SystemLayouts(const SystemLayouts&) = delete;
    SystemLayouts& operator=(const SystemLayouts&) = delete;

    // Why the data could not be read; empty when it was.
    const std::string& error() const { return error_; }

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
    xkb_context* keymaps_ = nullptr;
    rxkb_context* registry_ = nullptr;
    std::string error_;
};

} // namespace keswold::keyboard
