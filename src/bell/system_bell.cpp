// SPDX-License-Identifier: GPL-3.0-or-later

#include "bell/system_bell.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstring>

namespace keswold {
namespace {

const wl_interface* ringArguments[] = {&wl_surface_interface};
const wl_message systemBellRequests[] = {
    {"destroy", "", nullptr},
    // The surface the bell rings for, or null for the whole seat.
    {"ring", "?o", ringArguments},
};

void noteBell(void* found, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, systemBellInterface.name) == 0)
        *static_cast<std::uint32_t*>(found) = name;
}
void forgetGlobal(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {noteBell, forgetGlobal};

} // namespace

const wl_interface systemBellInterface = {
    "xdg_system_bell_v1", 1, 2, systemBellRequests, 0, nullptr,
};

std::unique_ptr<SystemBell> SystemBell::connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    std::uint32_t bellName = 0;
    wl_registry_add_listener(registry, &registryListener, &bellName);
    wl_proxy* bell = nullptr;
    if (wl_display_roundtrip(display) >= 0 && bellName != 0)
        bell =
            static_cast<wl_proxy*>(wl_registry_bind(registry, bellName, &systemBellInterface, 1));
    wl_registry_destroy(registry);
    if (!bell) {
        wl_display_disconnect(display);
        return nullptr;
    }
    return std::unique_ptr<SystemBell>(new SystemBell(display, bell));
}

SystemBell::~SystemBell() {
    wl_proxy_marshal_flags(bell_, kSystemBellDestroy, nullptr, wl_proxy_get_version(bell_),
                           WL_MARSHAL_FLAG_DESTROY);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

bool SystemBell::ring() {
    wl_proxy_marshal_flags(bell_, kSystemBellRing, nullptr, wl_proxy_get_version(bell_), 0,
                           nullptr);
    // Also reads whatever the compositor sent meanwhile, so that nothing
    // piles up on a connection that is otherwise never read.
    return wl_display_roundtrip(display_) >= 0;
}

} // namespace keswold
