// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the window tests inside the offscreen application.
#include "offscreen_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    keswold::testing::OffscreenApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
