#pragma once

#include "recording/DiskSpace.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace orbicap {

// The disk and queue readout of a running recording: one short line that
// stays whole in the status bar of the smallest main window, and the whole
// text for its tooltip.
struct RecordingReadout {
    QString Short; // "Disk 79.1 GB, 293 min · Queue 0 (0 %)"
    QString Full;  // "Disk: 79.1 GB free, 293 min; Queue: 0 frames, 0% of its ..."
};

// disk: the last reading of the output folder, empty while its free space is
// unknown. The queue is given as frames and bytes against its budget.
RecordingReadout DescribeRecording(const DiskWatch::Reading& disk, std::size_t queuedFrames,
                                   std::uint64_t queuedBytes, std::uint64_t queueBudgetBytes,
                                   std::uint64_t freeMemoryBytes);

} // namespace orbicap
