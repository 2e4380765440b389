// The console report of a benchmark run, followed by the ratio of chosen
// pairs of benchmarks' real times, so that a goal such as "at most 1.5 times
// the keystream alone" is read off the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace keswold::bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, as the library's own console report does.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    // Prints time(numerator) / time(denominator) at the end of the run.
    void addRatio(std::string numerator, std::string denominator) {
        ratios_.emplace_back(std::move(numerator), std::move(denominator));
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            Times& times = times_[run.run_name.function_name];
            times.real.push_back(run.GetAdjustedRealTime() / unit);
            times.cpu.push_back(run.GetAdjustedCPUTime() / unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [numerator, denominator] : ratios_) {
            const auto top = times_.find(numerator);
            const auto bottom = times_.find(denominator);
            if (top == times_.end() || bottom == times_.end())
                continue;
            std::printf("%s / %s: %.2f real time, %.2f CPU time\n", numerator.c_str(),
                        denominator.c_str(), median(top->second.real) / median(bottom->second.real),
                        median(top->second.cpu) / median(bottom->second.cpu));
        }
    }

  private:
    // Seconds per iteration, one entry per repetition.
    struct Times {
        std::vector<double> real, cpu;
    };

    // The median over repetitions, so that one disturbed repetition does not
    // move the ratio.
    static double median(std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    std::vector<std::pair<std::string, std::string>> ratios_;
    std::map<std::string, Times> times_;
};

} // namespace keswold::bench
