// A benchmark case timed in fresh processes of a plug-in and, with a baseline, of another
// build of it, in turns so that both meet the same load on the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/result.h"
#include "testing/platform/fresh_process_figures.h"

namespace qv::testing {

// Each iteration runs one fresh process of the plug-in at path and, when baselinePath is not
// null, one of the baseline, through run(path), which answers the figures a child printed. The
// medians become counters named as names, the baseline's with base_ before them; the figure
// at wallFigure (microseconds) times the iteration.
template <class Run>
void freshProcessesInTurns(benchmark::State& state, const std::string& path,
                           const std::string* baselinePath, const std::vector<std::string>& names,
                           std::size_t wallFigure, Run&& run) {
    std::vector<std::vector<double>> current;
    std::vector<std::vector<double>> baseline;
    for (auto _ : state) {
        Result<std::vector<double>> figures = run(path);
        if (!figures) {
            state.SkipWithError(figures.error().text.c_str());
            return;
        }
        state.SetIterationTime((*figures)[wallFigure] / 1e6);
        current.push_back(*figures);
        if (baselinePath != nullptr) {
            Result<std::vector<double>> base = run(*baselinePath);
            if (!base) {
                state.SkipWithError(base.error().text.c_str());
                return;
            }
            baseline.push_back(*base);
        }
    }
    for (const auto& [prefix, runs] :
         {std::pair{std::string(), &current}, std::pair{std::string("base_"), &baseline}}) {
        if (runs->empty())
            continue;
        const std::vector<double> medians = medianFigures(*runs);
        for (std::size_t f = 0; f < names.size(); ++f)
            state.counters[prefix + names[f]] = medians[f];
    }
}

}  // namespace qv::testing
