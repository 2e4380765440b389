// SPDX-License-Identifier: GPL-3.0-or-later

// The bells the window rings on Wayland: the compositor's system bell, rung
// against a real (small) Wayland compositor made here, and the sound theme's
// bell, played through libcanberra into a file that ALSA writes.
#include "bell/sound_theme_bell.h"
#include "bell/system_bell.h"

#include "support/files.h"

#include <gtest/gtest.h>
#include <wayland-server.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;

using keswold::testing::ScratchFolder;

// A compositor with nothing but its socket and, if asked, the system bell;
// it counts the rings. Its event loop runs on a thread of its own.
class BellCompositor {
  public:
    BellCompositor(const fs::path& runtimeDir, bool offerBell) {
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        setenv("WAYLAND_DISPLAY", "keswold-test-0", 1);
        display_ = wl_display_create();
        wl_display_add_socket(display_, "keswold-test-0");
        if (offerBell)
            wl_global_create(display_, &keswold::systemBellInterface, 1, this, &bindBell);
        thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~BellCompositor() { stop(); }

    // Closes every client's connection, as a compositor that ends does.
    void stop() {
        if (!display_)
            return;
        wl_display_terminate(display_);
        thread_.join();
        wl_display_destroy_clients(display_);
        wl_display_destroy(display_);
        display_ = nullptr;
    }

    std::atomic<int> rings{0};
    std::atomic<int> ringsForASurface{0};

  private:
    struct BellRequests {
        void (*destroy)(wl_client*, wl_resource*);
        void (*ring)(wl_client*, wl_resource*, wl_resource*);
    };
    static constexpr BellRequests requests = {
        [](wl_client*, wl_resource* bell) { wl_resource_destroy(bell); },
        [](wl_client*, wl_resource* bell, wl_resource* surface) {
            auto* self = static_cast<BellCompositor*>(wl_resource_get_user_data(bell));
            ++self->rings;
            if (surface)
                ++self->ringsForASurface;
        },
    };
    static void bindBell(wl_client* client, void* self, std::uint32_t version, std::uint32_t id) {
        wl_resource* bell = wl_resource_create(client, &keswold::systemBellInterface,
                                               static_cast<int>(version), id);
        wl_resource_set_implementation(bell, &requests, self, nullptr);
    }

    wl_display* display_ = nullptr;
    std::thread thread_;
};

TEST(SystemBell, RingsTheCompositorsBellForTheWholeSeat) {
    ScratchFolder runtime;
    BellCompositor compositor(runtime.path(), true);
    auto bell = keswold::SystemBell::connect();
    ASSERT_NE(bell, nullptr);
    EXPECT_TRUE(bell->ring());
    EXPECT_TRUE(bell->ring());
    // ring() returns once the compositor has read the request.
    EXPECT_EQ(compositor.rings, 2);
    EXPECT_EQ(compositor.ringsForASurface, 0);

    compositor.stop();
    EXPECT_FALSE(bell->ring()) << "a lost connection is told";
}

TEST(SystemBell, NoneWithoutACompositorOrItsBell) {
    ScratchFolder runtime;
    {
        BellCompositor compositor(runtime.path(), false);
        EXPECT_EQ(keswold::SystemBell::connect(), nullptr);
    }
    EXPECT_EQ(keswold::SystemBell::connect(), nullptr) << "no compositor at all";
}

// ALSA's file plugin stands in for a sound card: what is played to the
// default device lands in a file.
TEST(SoundThemeBell, PlaysTheThemesBellToTheDefaultSoundDevice) {
    ScratchFolder home;
    const fs::path played = home.path() / "played.raw";
    std::ofstream(home.path() / ".asoundrc")
        << "pcm.!default { type file; slave.pcm \"null\"; file \"" << played.string()
        << "\"; format \"raw\" }\n";
    setenv("HOME", home.path().c_str(), 1);
    setenv("CANBERRA_DRIVER", "alsa", 1);

    EXPECT_EQ(keswold::playSoundThemeBell("Keswold", "org.dunmarrow.keswold"), "");
    // It plays on a thread of libcanberra's.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!fs::exists(played) || fs::file_size(played) == 0) &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(played));
    EXPECT_GT(fs::file_size(played), 0u);
}

} // namespace
