// SPDX-License-Identifier: GPL-3.0-or-later

#include "hash/job_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace keswold::hash {

bool runPieces(std::size_t pieces, int jobs, const std::function<bool(std::size_t, int)>& work,
               const std::function<void(std::size_t)>& progress) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = std::clamp<int>(jobs, 1, static_cast<int>(std::max<std::size_t>(pieces, 1)));
    {
        std::vector<std::jthread> pool;
        const int started = running;
        for (int job = 0; job < started; ++job)
            pool.emplace_back([&, job] {
                for (std::size_t piece; !failed && (piece = next++) < pieces;) {
                    if (!work(piece, job))
                        failed = true;
                    ++done;
                }
                const std::lock_guard lock(mutex);
                --running;
                finished.notify_all();
            });
        std::unique_lock lock(mutex);
        while (
            !finished.wait_for(lock, std::chrono::milliseconds(250), [&] { return running == 0; }))
            progress(std::min<std::size_t>(done, pieces));
    } // the jthreads join here
    progress(std::min<std::size_t>(done, pieces));
    return !failed;
}

int onlineCores() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(std::min(cores, 1024L)) : 1;
}

} // namespace keswold::hash
