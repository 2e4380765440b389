// SPDX-License-Identifier: GPL-3.0-or-later

// While a file is written, a write beyond the size limit (`ulimit -f`) fails
// with "File too large" instead of killing the program with SIGXFSZ, so the
// user is told and the old file stays.
#pragma once

namespace keswold {

// Ignores SIGXFSZ until every hold is released; a signal the program already
// ignores stays ignored. Holds may nest, one for each file being written.
void holdFileSizeSignal();
void releaseFileSizeSignal();

} // namespace keswold
