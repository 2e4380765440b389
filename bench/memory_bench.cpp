// SPDX-License-Identifier: GPL-3.0-or-later

// What the largest batch adds to the resident memory of the real program:
// the main window, shown offscreen, before and after a click on Generate
// that makes 32e3 passwords of 99 characters and paints them. Linux only: it
// reads the figures from /proc/self/status.
#include "largest_batch_window.h"

#include "support/process_status.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// A figure of /proc/self/status, such as VmRSS (resident now) or VmHWM
// (the most resident so far), in MB; -1 when it cannot be read.
double statusMegabytes(const char* field) {
    const long kib = keswold::testing::selfStatusKiB(field);
    return kib < 0 ? -1 : static_cast<double>(kib) / 1024;
}

// Starts the peak (VmHWM) again from what is resident now.
bool resetPeak() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.close();
    return static_cast<bool>(clearRefs);
}

void largestBatchMemory(benchmark::State& state) {
    keswold::bench::LargestBatchWindow window({"chkNumeric"});
    if (window.skipIfNotReady(state))
        return;
    for (auto _ : state) {
        // The first batch, into the empty list of a window just shown.
        const double before = statusMegabytes("VmRSS");
        state.counters["before_peak_MB"] = statusMegabytes("VmHWM");
        state.counters["before_MB"] = before;
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak through /proc/self/clear_refs");
            return;
        }
        window.clickGenerate();
        window.paint();
        state.counters["after_MB"] = statusMegabytes("VmRSS");
        state.counters["after_peak_MB"] = statusMegabytes("VmHWM");
        state.counters["added_MB"] = statusMegabytes("VmRSS") - before;
        state.counters["added_peak_MB"] = statusMegabytes("VmHWM") - before;

        // More, each replacing the one before.
        resetPeak();
        for (int i = 0; i < 5; ++i) {
            window.clickGenerate();
            window.paint();
        }
        state.counters["again_added_MB"] = statusMegabytes("VmRSS") - before;
        state.counters["again_added_peak_MB"] = statusMegabytes("VmHWM") - before;
    }
    window.checkAfterRun(state);
}
// One pass: the figures are sizes, not times, and the first batch happens
// only once in a process.
BENCHMARK(largestBatchMemory)->Name("Memory/LargestBatch")->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return keswold::bench::runWindowBenchmarks(argc, argv);
}
