/*
 * Passes figures from a child process to its parent as one line of text. The child calls
 * printFigures(), and freshProcessFigures() starts this same program with the given arguments and
 * parses what it printed. medianFigures() then reduces several such runs to one value per
 * position.
 */
#include "testing/platform/fresh_process_figures.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/program_output.h"

namespace qv::testing {

void printFigures(const std::vector<double>& figures) {
    for (const double figure : figures)
        std::printf("%.3f ", figure);
    std::printf("\n");
}

Result<std::vector<double>> freshProcessFigures(const std::vector<std::string>& arguments,
                                                std::size_t count) {
    const Result<std::string> self = platform::ownProgramPath();
    if (!self)
        return self.error();
    const Result<std::string> printed = platform::programOutput(*self, arguments);
    if (!printed)
        return printed.error();
    std::istringstream in(*printed);
    std::vector<double> figures(count);
    for (double& figure : figures) {
        // Other text ahead of the figures stops the parse and gives the error, while output after
        // the last expected figure is ignored.
        if (!(in >> figure))
            return Error<>{
                0, "the child printed no " + std::to_string(count) + " figures: " + *printed};
    }
    return figures;
}

std::vector<double> medianFigures(const std::vector<std::vector<double>>& runs) {
    std::vector<double> medians;
    for (std::size_t f = 0; f < runs.front().size(); ++f) {
        std::vector<double> values;
        for (const std::vector<double>& run : runs)
            values.push_back(run[f]);
        // Only the middle element needs its sorted place. With an even number of runs this is the
        // upper middle: the third smallest of four.
        std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                         values.end());
        medians.push_back(values[values.size() / 2]);
    }
    return medians;
}

}  // namespace qv::testing
