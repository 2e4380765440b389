#include "bell/sound_theme_bell.h"

#include <canberra.h>

namespace keswold {

SoundThemeBell::SoundThemeBell(const std::string& applicationName,
                               const std::string& applicationId) {
    createError_ = ca_context_create(&context_);
    if (createError_ != CA_SUCCESS) {
        context_ = nullptr;
        return;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, applicationName.c_str(),
                            CA_PROP_APPLICATION_ID, applicationId.c_str(), nullptr);
}

SoundThemeBell::~SoundThemeBell() {
    if (context_)
        ca_context_destroy(context_);
}

std::string SoundThemeBell::play() {
    if (!context_)
        return ca_strerror(createError_);
    // The theme's own fallbacks apply: a theme without this event plays its
    // "bell-window", then its "bell".
    const int error = ca_context_play(context_, 0, CA_PROP_EVENT_ID, "bell-window-system",
                                      CA_PROP_EVENT_DESCRIPTION, "Nothing to generate", nullptr);
    return error == CA_SUCCESS ? std::string() : ca_strerror(error);
}

} // namespace keswold
