// SPDX-License-Identifier: GPL-3.0-or-later

// The compositor's own bell on Wayland (the xdg-system-bell-v1 protocol),
// rung over a connection of our own, since Qt's is not public before Qt 6.5.
#pragma once

#include <memory>

struct wl_display;
struct wl_interface;
struct wl_proxy;

namespace keswold {

class SystemBell {
  public:
    // Connects to the compositor that WAYLAND_DISPLAY names, as Qt does; null
    // when there is none, or when it offers no system bell.
    static std::unique_ptr<SystemBell> connect();
    ~SystemBell();
    SystemBell(const SystemBell&) = delete;
    SystemBell& operator=(const SystemBell&) = delete;

    // Rings the bell for the whole seat and waits until the compositor has
    // read the request; false when the connection is lost.
    bool ring();

  private:
    SystemBell(wl_display* display, wl_proxy* bell) : display_(display), bell_(bell) {}

    wl_display* display_;
    wl_proxy* bell_;
};

// The protocol's one interface, as wayland-scanner would describe it: Debian
// 12's wayland-protocols predates it. A compositor that offers it (a test's)
// uses the same description.
extern const wl_interface systemBellInterface;
inline constexpr unsigned kSystemBellDestroy = 0;
inline constexpr unsigned kSystemBellRing = 1;

} // namespace keswold
