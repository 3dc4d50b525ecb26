#pragma once

// The line each benchmark prints per figure, for bench/run.sh to gather into one table:
//   @figure <TAB> name <TAB> value <TAB> unit <TAB> floor <TAB> what the floor is <TAB> goal
// The ratio is value / floor; `goal` is the ratio aimed at, written as "<= 1.2" or ">= 0.8".

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline void reportFigure(const char* name, double value, const char* unit, double floor,
                         const char* floorWhat, const char* goal) {
    std::printf("@figure\t%s\t%.3f\t%s\t%.3f\t%s\t%s\n", name, value, unit, floor, floorWhat, goal);
    std::fflush(stdout);
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace bench
