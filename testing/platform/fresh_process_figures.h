// A benchmark case run in a fresh process of the benchmark's own program, so that it meets a
// cold heap and cold code as a user's first use does: the child prints its figures on one
// line and the parent reads them.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace qv::testing {

// The child's side: the figures on one line of the standard output.
void printFigures(const std::vector<double>& figures);

// The parent's side: runs this program with arguments and reads the count figures it printed.
Result<std::vector<double>> freshProcessFigures(const std::vector<std::string>& arguments,
                                                std::size_t count);

// The median of each figure over the runs (all of one length, at least one).
std::vector<double> medianFigures(const std::vector<std::vector<double>>& runs);

}  // namespace qv::testing
