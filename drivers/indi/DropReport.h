#pragma once

#include "BlobCheck.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace orbicap::indi {

// What the terminal hears about dropped BLOBs: the reason of the first of
// each kind, and after that only how many more of that kind there were, at
// most once per interval and when the report is closed. A server that sends
// a broken frame for every exposure would otherwise fill the terminal.
class DropReport {
public:
    using Clock = std::chrono::steady_clock;

    explicit DropReport(Clock::duration interval = std::chrono::seconds(10))
        : interval_(interval) {}

    // The lines to show now for one more dropped BLOB.
    std::vector<std::string> Drop(const BlobFault& fault, Clock::time_point now);
    // The counts not shown yet; the report then starts afresh.
    std::vector<std::string> Close();

private:
    struct Kind {
        Clock::time_point shownAt;
        int unshown = 0;
    };
    static std::string CountLine(const std::string& kind, int count);

    Clock::duration interval_;
    std::map<std::string, Kind> kinds_;
};

} // namespace orbicap::indi
