/*
 * Estimates the disk a recording uses and watches the remaining space while it runs. FrameBytes
 * sizes one frame by format from its geometry, and FirstFrameBytes adds the headers and reserve of
 * the first file. FolderTakesFiles and DiskRoomForFirstFrame vet the folder before anything is
 * created. DiskWatch turns each free-space sample, with the elapsed time and stored-frame count,
 * into a status text, an estimate of seconds left and at most one warning per recording.
 */
#include "DiskSpace.h"

#include "avi/AviLayer.h"
#include "recording/RecordFormat.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orbicap {

namespace {

// The SER file header, written once; each SER frame adds an 8-byte time stamp.
constexpr std::uint64_t kSerHeaderBytes = 178;
constexpr std::uint64_t kSerStampBytes = 8;
// FITS files grow in 2880-byte blocks; one whole block is counted for the header.
constexpr std::uint64_t kFitsBlockBytes = 2880;
constexpr std::uint64_t kBmpHeaderBytes = 54;
// An AVI frame is a chunk (8 bytes) and an index entry (16 bytes); the file
// headers the AVI layer writes stay below this.
constexpr std::uint64_t kAviChunkBytes = 24;
// Allowance for the AVI headers written before the first frame; FirstFrameBytes adds it once.
constexpr std::uint64_t kAviHeaderBytes = 64 * 1024;
// A rate from less than this is too unsteady to warn on.
constexpr double kSteadyRateSeconds = 1.0;

// Next multiple of step, e.g. RoundUp(1917, 4) = 1920; step must not be zero.
std::uint64_t RoundUp(std::uint64_t value, std::uint64_t step) {
    return (value + step - 1) / step * step;
}

} // namespace

std::uint64_t FrameBytes(int format, int width, int height, bool is16Bit, bool colour,
                         bool greyAvi) {
    // Negative sizes count as zero, so the result is only the fixed overheads instead of a wrapped
    // huge number.
    const std::uint64_t w = width > 0 ? static_cast<std::uint64_t>(width) : 0;
    const std::uint64_t h = height > 0 ? static_cast<std::uint64_t>(height) : 0;
    // AVI and BMP hold the rendered picture, a colour mosaic one pixel smaller.
    const std::uint64_t rw = colour && w > 0 ? w - 1 : w;
    const std::uint64_t rh = colour && h > 0 ? h - 1 : h;
    switch (format) {
    case kFormatSER:
        // E.g. 640x480 at 16 bits: 640*480*2 + 8 = 614408 bytes.
        return w * h * (is16Bit ? 2 : 1) + kSerStampBytes;
    case kFormatAVI:
        // Grey frames are stored unpadded, colour ones as DIB rows.
        return (greyAvi ? rw * rh : RoundUp(rw * 3, 4) * rh) + kAviChunkBytes;
    // The data takes w columns and rh rows, three planes for colour; e.g. grey 8-bit 100x100 is
    // 10000 bytes, rounded to 11520, plus 2880 gives 14400.
    case kFormatFIT:
        return kFitsBlockBytes +
               RoundUp(w * rh * (colour ? 3 : 1) * (is16Bit ? 2 : 1), kFitsBlockBytes);
    case kFormatBMP:
        return kBmpHeaderBytes + RoundUp(rw * 3, 4) * rh;
    // An unknown format costs nothing, so DiskRoomForFirstFrame passes for it.
    default:
        return 0;
    }
}

std::uint64_t FirstFrameBytes(int format, int width, int height, bool is16Bit, bool colour,
                              bool greyAvi) {
    const std::uint64_t frame = FrameBytes(format, width, height, is16Bit, colour, greyAvi);
    switch (format) {
    case kFormatSER:
        return kSerHeaderBytes + frame;
    case kFormatAVI:
        // The AVI layer refuses a frame that leaves less than its closing
        // reserve free.
        return kAviHeaderBytes + AviLayer::kCloseReserveBytes + frame;
    default:
        return frame; // per-frame files carry their headers already
    }
}

std::string CaptureFolder(const std::string& captureFileName) {
    // "A/B" gives "A", "/B" the root "/", and "B" the current folder ".".
    const auto slash = captureFileName.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : captureFileName.substr(0, slash);
}

namespace {

// "41.2 GB" from a gigabyte on, else "850 MB".
QString FreeSpaceAmount(std::uint64_t freeBytes) {
    // Decimal units; below a gigabyte the megabytes are truncated, e.g. 850,400,000 bytes show as
    // "850 MB".
    const double gb = freeBytes / 1e9;
    return gb >= 1.0 ? QStringLiteral("%1 GB").arg(gb, 0, 'f', 1)
                     : QStringLiteral("%1 MB").arg(freeBytes / 1'000'000);
}

// ", 38 min", ", under 1 min", or nothing without a rate.
QString MinutesLeft(std::optional<double> secondsLeft) {
    if (!secondsLeft)
        return {};
    // Rounded down: 59.9 s reads "under 1 min", 179 s reads "2 min".
    const double minutes = std::floor(*secondsLeft / 60.0);
    return minutes < 1.0 ? QStringLiteral(", under 1 min")
                         : QStringLiteral(", %1 min").arg(minutes, 0, 'f', 0);
}

} // namespace

QString DiskSpaceText(std::uint64_t freeBytes, std::optional<double> secondsLeft) {
    return QStringLiteral("Disk: ") + FreeSpaceAmount(freeBytes) + QStringLiteral(" free") +
           MinutesLeft(secondsLeft);
}

QString DiskSpaceShortText(std::uint64_t freeBytes, std::optional<double> secondsLeft) {
    return QStringLiteral("Disk ") + FreeSpaceAmount(freeBytes) + MinutesLeft(secondsLeft);
}

// A failed statvfs passes, leaving the create to name the cause. access checks the caller's write
// permission, ST_RDONLY reports a read-only mount as EROFS, and zero blocks marks a file system
// that holds no files.
Status FolderTakesFiles(const std::string& folder) {
    const std::string refused = "The folder " + folder + " cannot be written: ";
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        return Status();
    if (::access(folder.c_str(), W_OK) != 0)
        return Status::Failure(refused + std::strerror(errno) + ".");
    if ((fs.f_flag & ST_RDONLY) != 0)
        return Status::Failure(refused + std::strerror(EROFS) + ".");
    if (fs.f_blocks == 0)
        return Status::Failure(refused + "its file system stores no files.");
    return Status();
}

Status DiskRoomForFirstFrame(const std::string& folder, std::optional<std::uint64_t> freeBytes,
                             std::uint64_t neededBytes) {
    // Unknown free space never blocks, and exactly enough is enough.
    if (!freeBytes || *freeBytes >= neededBytes)
        return Status();
    return Status::Failure("Not enough free space in " + folder + ": " +
                           std::to_string(*freeBytes) + " bytes free, one frame needs " +
                           std::to_string(neededBytes) + " bytes.");
}

// Clears warned_ and last_, so each recording can warn once.
void DiskWatch::Start(const std::string& folder, std::uint64_t bytesPerFrame) {
    folder_ = folder;
    bytesPerFrame_ = bytesPerFrame;
    started_ = true;
    warned_ = false;
    last_ = {};
}

DiskWatch::Reading DiskWatch::Update(std::optional<std::uint64_t> freeBytes, double elapsedSeconds,
                                     std::int64_t storedFrames) {
    Reading reading;
    // Before Start or with unknown space the empty reading also replaces last_, so Last() never
    // shows stale space.
    if (!started_ || !freeBytes) {
        last_ = reading;
        return reading;
    }
    std::optional<double> secondsLeft;
    // The rate needs a second of recording and a stored frame. E.g. 100 frames of 614408 bytes in
    // 2 s is 30,720,400 bytes/s, so 30.72 GB free lasts about 1000 s.
    if (elapsedSeconds >= kSteadyRateSeconds && storedFrames > 0 && bytesPerFrame_ > 0) {
        const double bytesPerSecond =
            storedFrames * static_cast<double>(bytesPerFrame_) / elapsedSeconds;
        secondsLeft = *freeBytes / bytesPerSecond;
    }
    reading.Text = DiskSpaceText(*freeBytes, secondsLeft);
    reading.FreeBytes = freeBytes;
    reading.SecondsLeft = secondsLeft;
    if (secondsLeft && *secondsLeft < 60.0 && !warned_) {
        warned_ = true;
        // mid(6) drops the six characters of "Disk: ", leaving e.g. "41.2 GB free, under 1 min".
        reading.Warning = "Less than a minute of recording fits in " + folder_ + ": " +
                          reading.Text.mid(6).toStdString() + ".";
    }
    last_ = reading;
    // The warning is kept out of last_, so a reader of Last() cannot show it a second time.
    last_.Warning.reset();
    return reading;
}

} // namespace orbicap
