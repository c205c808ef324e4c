#pragma once

#include "platform/TickCounter.h"

#include <deque>

namespace orbicap {

// The quality scores of the last minute of displayed frames, for the focus
// aid's strip chart.
class QualityHistory {
public:
    static constexpr Tick kSpanMs = 60000;

    struct Sample {
        Tick At;
        double Score;
    };

    // Adds a score and forgets those older than the span.
    void Add(Tick now, double score);
    void Clear() { samples_.clear(); }
    const std::deque<Sample>& Samples() const { return samples_; }
    double Highest() const;

private:
    std::deque<Sample> samples_;
};

// The top of a chart's scale for values up to highest: the next of 1, 2, 5,
// 10, 20, 50, ... that leaves a little room above it.
double ChartTop(double highest);

} // namespace orbicap
