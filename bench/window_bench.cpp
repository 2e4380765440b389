// The whole click: from a click on Generate in the real main window until
// the list has been painted, for the largest batch of digits alone, the
// slowest batch the window can ask for.
#include "largest_batch_window.h"

#include <benchmark/benchmark.h>

namespace {

void clickUntilPainted(benchmark::State& state) {
    keswold::bench::LargestBatchWindow window({"chkNumeric"});
    if (!window.problem().empty()) {
        state.SkipWithError(window.problem().c_str());
        return;
    }
    for (auto _ : state) {
        window.clickGenerate();
        window.paint();
    }
    if (!window.problem().empty())
        state.SkipWithError(window.problem().c_str());
    else if (!window.showsLargestBatch())
        state.SkipWithError("the list does not show the batch");
}
BENCHMARK(clickUntilPainted)->Name("Click/Numeric")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return keswold::bench::runWindowBenchmarks(argc, argv);
}
