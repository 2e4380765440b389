// SPDX-License-Identifier: GPL-3.0-or-later

// The desktop sound theme's bell (its "bell-window-system" event), played
// through libcanberra, as other toolkits ring where the compositor has no bell.
#pragma once

#include <string>

namespace keswold {

// Starts the sound and returns at once: empty when it started, otherwise
// libcanberra's reason (no sound device, no such sound in the theme...). The
// names, given to the sound server at the first call, let it show or mute
// the program.
std::string playSoundThemeBell(const std::string& applicationName,
                               const std::string& applicationId);

} // namespace keswold
