// SPDX-License-Identifier: GPL-3.0-or-later

#include "bell/sound_theme_bell.h"

#include <canberra.h>

namespace keswold {
namespace {

struct Context {
    ca_context* context = nullptr;
    int error = CA_SUCCESS;
};

// One context for the life of the process, never destroyed: destroying it
// while a sound still plays unloads libcanberra's ALSA module under the
// thread that plays it (a crash that AddressSanitizer catches).
const Context& soundContext(const std::string& applicationName, const std::string& applicationId) {
    static const Context shared = [&] {
        Context made;
        made.error = ca_context_create(&made.context);
        if (made.error != CA_SUCCESS)
            made.context = nullptr;
        else
            ca_context_change_props(made.context, CA_PROP_APPLICATION_NAME, applicationName.c_str(),
                                    CA_PROP_APPLICATION_ID, applicationId.c_str(), nullptr);
        return made;
    }();
    return shared;
}

} // namespace

std::string playSoundThemeBell(const std::string& applicationName,
                               const std::string& applicationId) {
    const Context& sound = soundContext(applicationName, applicationId);
    if (!sound.context)
        return ca_strerror(sound.error);
    // The theme's own fallbacks apply: a theme without this event plays its
    // "bell-window", then its "bell".
    const int error = ca_context_play(sound.context, 0, CA_PROP_EVENT_ID, "bell-window-system",
                                      CA_PROP_EVENT_DESCRIPTION, "Nothing to generate", nullptr);
    return error == CA_SUCCESS ? std::string() : ca_strerror(error);
}

} // namespace keswold
