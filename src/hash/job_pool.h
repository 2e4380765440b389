// SPDX-License-Identifier: GPL-3.0-or-later

// Work on every core: numbered pieces handed out to a pool of threads, each
// piece's result kept in its own place, so the output is in order and the
// same whatever the number of jobs.
#pragma once

#include <cstddef>
#include <functional>

namespace keswold::hash {

// Runs work(piece, job) for every piece from 0 to pieces - 1 on `jobs`
// threads (job is 0 to jobs - 1, so each thread can keep state of its own).
// A piece whose work returns false stops the handing out; the pieces already
// started finish. Meanwhile the calling thread calls progress(done) now and
// then, and once more at the end. Returns whether every piece was done.
bool runPieces(std::size_t pieces, int jobs, const std::function<bool(std::size_t, int)>& work,
               const std::function<void(std::size_t)>& progress);

// The cores online now: the default number of jobs.
int onlineCores();

} // namespace keswold::hash
