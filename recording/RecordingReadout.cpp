/*
 * Builds the status-bar line and the tooltip text of a running recording from the last disk
 * reading and the frame queue's fill against its budget. The disk part comes first and appears
 * only while the disk's free space is known.
 */
#include "recording/RecordingReadout.h"

namespace orbicap {

namespace {

// Whole mebibytes, rounded down: 3,500,000 bytes shifts right by 20 to give 3.
QString Megabytes(std::uint64_t bytes) {
    return QString::number(static_cast<qulonglong>(bytes >> 20));
}

} // namespace

RecordingReadout DescribeRecording(const DiskWatch::Reading& disk, std::size_t queuedFrames,
                                   std::uint64_t queuedBytes, std::uint64_t queueBudgetBytes,
                                   std::uint64_t freeMemoryBytes) {
    // A zero budget reads as 100 %, so there is no division by zero. For example, 50 MB queued of
    // a 200 MB budget gives 25.
    const auto percent =
        static_cast<qulonglong>(queueBudgetBytes ? queuedBytes * 100 / queueBudgetBytes : 100);
    const auto frames = static_cast<qulonglong>(queuedFrames);
    RecordingReadout readout;
    // The disk comes first: of the two it is what a long recording runs out of.
    if (disk.FreeBytes) {
        readout.Short =
            DiskSpaceShortText(*disk.FreeBytes, disk.SecondsLeft) + QStringLiteral(" \u00b7 ");
        readout.Full = disk.Text + QStringLiteral("; ");
    }
    readout.Short += QStringLiteral("Queue %1 (%2 %)").arg(frames).arg(percent);
    readout.Full += QStringLiteral("Queue: %1 frames, %2% of its %3 MB limit, free memory %4 MB")
                        .arg(frames)
                        .arg(percent)
                        .arg(Megabytes(queueBudgetBytes))
                        .arg(Megabytes(freeMemoryBytes));
    return readout;
}

} // namespace orbicap
