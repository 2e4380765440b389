// SPDX-License-Identifier: GPL-3.0-or-later

// The window's start: no other process of the same user may read its memory.
// Built only with the window.
#include "support/closed_process.h"

using namespace keswold::testing;

TEST(ProcessStart, TheWindowIsClosedToItsOwnUser) {
    // The window waits for its user, so it is still there to be looked at.
    expectClosedToItsOwnUser({KESWOLD_PROGRAM});
}
