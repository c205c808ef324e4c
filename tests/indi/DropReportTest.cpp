// What the terminal hears of dropped BLOBs: each kind of fault once with its
// reason, then only counts.
#include "DropReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbicap::indi {
namespace {

using std::chrono::seconds;
using Lines = std::vector<std::string>;

TEST(DropReport, SaysTheFirstOfAKindAndCountsTheRest) {
    DropReport report(seconds(10));
    const DropReport::Clock::time_point t0{};
    const BlobFault cut{"FITS image cut short", "a FITS image of 752 x 480 needs more"};
    const BlobFault huge{"FITS image larger than the sensor", "60000 x 60000"};

    EXPECT_EQ(report.Drop(cut, t0), Lines{"BLOB dropped: a FITS image of 752 x 480 needs more"});
    EXPECT_EQ(report.Drop(cut, t0 + seconds(1)), Lines{});
    EXPECT_EQ(report.Drop(huge, t0 + seconds(2)), Lines{"BLOB dropped: 60000 x 60000"});
    EXPECT_EQ(report.Drop(cut, t0 + seconds(9)), Lines{});
    // The interval is over: the count since the reason was shown.
    EXPECT_EQ(report.Drop(cut, t0 + seconds(10)),
              Lines{"3 more BLOBs dropped (FITS image cut short)"});
    EXPECT_EQ(report.Drop(cut, t0 + seconds(11)), Lines{});
    EXPECT_EQ(report.Drop(huge, t0 + seconds(11)), Lines{});
    // Closing tells what was not told yet, and starts afresh.
    EXPECT_EQ(report.Close(), (Lines{"1 more BLOB dropped (FITS image cut short)",
                                     "1 more BLOB dropped (FITS image larger than the sensor)"}));
    EXPECT_EQ(report.Close(), Lines{});
    EXPECT_EQ(report.Drop(cut, t0 + seconds(13)),
              Lines{"BLOB dropped: a FITS image of 752 x 480 needs more"});
}

} // namespace
} // namespace orbicap::indi
