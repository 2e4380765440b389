// SPDX-License-Identifier: GPL-3.0-or-later

// A loopback port for a test's own server to listen on.
#pragma once

namespace keswold::testing {

// A port on 127.0.0.1 that nothing listens on now; 0 when none could be had.
int freePort();

} // namespace keswold::testing
