// The desktop sound theme's bell (its "bell-window-system" event), played
// through libcanberra, as other toolkits ring where the compositor has no bell.
#pragma once

#include <string>

struct ca_context;

namespace keswold {

class SoundThemeBell {
  public:
    // Names the program to the sound server, which may show it or mute it.
    SoundThemeBell(const std::string& applicationName, const std::string& applicationId);
    ~SoundThemeBell();
    SoundThemeBell(const SoundThemeBell&) = delete;
    SoundThemeBell& operator=(const SoundThemeBell&) = delete;

    // Starts the sound and returns at once; empty when it started, otherwise
    // libcanberra's reason (no sound device, no such sound in the theme...).
    std::string play();

  private:
    ca_context* context_ = nullptr;
    int createError_ = 0;
};

} // namespace keswold
