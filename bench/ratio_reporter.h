// SPDX-License-Identifier: GPL-3.0-or-later

// The console report of a benchmark run, followed by the ratio of chosen
// pairs of benchmarks' times, so that a goal such as "at most 1.5 times the
// keystream alone" is read off the same run.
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
            if (run.run_type != Run::RT_Iteration || failed(run))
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
                        denominator.c_str(),
                        fastest(top->second.real) / fastest(bottom->second.real),
                        fastest(top->second.cpu) / fastest(bottom->second.cpu));
        }
    }

  private:
    // Benchmark 1.8 replaced the flag error_occurred with the reason
    // skipped; Debian 12 has 1.7, Debian 13 a later one, and both must build.
    template <typename R> static bool failed(const R& run) {
        if constexpr (requires { run.skipped; })
            return run.skipped != 0;
        else
            return run.error_occurred;
    }

    // Seconds per iteration, one entry per repetition.
    struct Times {
        std::vector<double> real, cpu;
    };

    // The fastest repetition: other work on the machine only ever adds
    // time, so the least is the best estimate of the quiet figure.
    static double fastest(const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    }

    std::vector<std::pair<std::string, std::string>> ratios_;
    std::map<std::string, Times> times_;
};

} // namespace keswold::bench
