// SPDX-License-Identifier: GPL-3.0-or-later

// The QApplication of a test, fuzzer or benchmark.
#include "offscreen_application.h"

namespace keswold::testing {

namespace {

// Chooses the platform before QApplication reads it.
int& offscreenUnlessChosen(int& argc) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

} // namespace

OffscreenApplication::OffscreenApplication(int& argc, char** argv)
    : app_(offscreenUnlessChosen(argc), argv) {
    QApplication::setStyle("Fusion");
}

} // namespace keswold::testing
