// SPDX-License-Identifier: GPL-3.0-or-later

// The whole click: from a click on Generate in the real main window until
// the list has been painted, for the largest batch of digits alone, the
// slowest batch the window can ask for, and the largest batch of every code.
#include "largest_batch_window.h"

#include <benchmark/benchmark.h>

#include <initializer_list>

namespace {

void clickUntilPainted(benchmark::State& state, std::initializer_list<const char*> boxes) {
    keswold::bench::LargestBatchWindow window(boxes);
    if (window.skipIfNotReady(state))
        return;
    for (auto _ : state) {
        window.clickGenerate();
        window.paint();
    }
    window.checkAfterRun(state);
}
BENCHMARK_CAPTURE(clickUntilPainted, Numeric, {"chkNumeric"})
    ->Name("Click/Numeric")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Every code, control codes included: the list draws the most unusual glyphs.
BENCHMARK_CAPTURE(clickUntilPainted, UseAll, {"chkAllChars"})
    ->Name("Click/UseAll")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return keswold::bench::runWindowBenchmarks(argc, argv);
}
