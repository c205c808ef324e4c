/*
 * Builds the capture log and frame-quality sidecar files written beside a recording.
 * CaptureLogTracker collects the first and last frame times and the peak queue length while
 * recording. Fill copies these into a CaptureLogRecord, and FormatCaptureLog turns the record into
 * key=value lines. SidecarPathsFor derives the .txt and .csv names from the recording's first
 * file, adding -2, -3 and so on while a wanted name already exists. Both files are written only as
 * new files through WriteWholeNewFile.
 */
#include "CaptureLog.h"

#include "recording/FileName.h"
#include "recording/RecordFormat.h"
#include "recording/UtcTime.h"
#include "recording/WholeFile.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace orbicap {

namespace {

const char* FormatName(int format) {
    switch (format) {
    case kFormatAVI:
        return "AVI";
    case kFormatFIT:
        return "FIT";
    case kFormatSER:
        return "SER";
    case kFormatBMP:
        return "BMP";
    default:
        return "unknown";
    }
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

// Keeps a value on its own line whatever the driver or an error says.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

// With frames, the start and end times come from the frames themselves (see Fill). For example,
// Frames=100 with durationMs=20000 gives duration_s=20.000, fps=5.00 and mid_utc at start plus
// 10000 ms. A zero or negative duration gives fps=0.00 instead of a division by zero.
std::string FormatCaptureLog(const CaptureLogRecord& r) {
    const std::int64_t durationMs = r.EndUtcMs - r.StartUtcMs;
    const double seconds = durationMs / 1000.0;
    char number[64];
    std::string text;
    auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += OneLine(value);
        text += '\n';
    };
    line("program", "Orbicap");
    line("version", ORBICAP_VERSION);
    line("driver", r.Driver);
    line("camera", r.Camera.Model);
    line("resolution", std::to_string(r.Width) + "x" + std::to_string(r.Height));
    line("depth", std::to_string(r.Depth));
    line("colour", YesNo(r.Colour));
    line("exposure_ms", std::to_string(r.ExposureMs));
    line("gain", std::to_string(r.Gain));
    line("digital_gain", r.Camera.DigitalGain);
    line("adc_reference", r.Camera.AdcReference);
    line("flip_horizontal", YesNo(r.Camera.HorizontalFlip));
    line("flip_vertical", YesNo(r.Camera.VerticalFlip));
    if (!r.Camera.Filter.empty())
        line("filter", r.Camera.Filter);
    line("format", FormatName(r.Format));
    line("frames", std::to_string(r.Frames));
    line("start_utc", IsoUtc(r.StartUtcMs, true));
    line("mid_utc", IsoUtc(r.StartUtcMs + durationMs / 2, true));
    line("end_utc", IsoUtc(r.EndUtcMs, true));
    std::snprintf(number, sizeof number, "%.3f", seconds);
    line("duration_s", number);
    std::snprintf(number, sizeof number, "%.2f", seconds > 0 ? r.Frames / seconds : 0.0);
    line("fps", number);
    line("queue_peak", std::to_string(r.QueuePeak));
    // Empty when no frame was stored.
    auto quality = [&](const char* key, double QualityFigures::*figure) {
        if (r.Quality)
            std::snprintf(number, sizeof number, "%.3f", (*r.Quality).*figure);
        line(key, r.Quality ? number : "");
    };
    quality("quality_min", &QualityFigures::Min);
    quality("quality_median", &QualityFigures::Median);
    quality("quality_max", &QualityFigures::Max);
    line("ended", r.Ending);
    return text;
}

namespace {

// The recording's name without its extension and, for AVI, without "-PARTn".
QString SidecarBase(const std::string& firstFile) {
    QString base = QString::fromStdString(firstFile);
    const qsizetype slash = base.lastIndexOf('/');
    const qsizetype dot = base.lastIndexOf('.');
    // Checking dot > slash ignores a dot in a folder name; lastIndexOf returns -1 when there is
    // none.
    if (dot > slash)
        base.truncate(dot);
    const qsizetype part = base.lastIndexOf(QStringLiteral("-PART"));
    // The suffix is stripped only when what follows "-PART" parses as a number. For example,
    // "m42-PART3" becomes "m42", but "m42-PARTY" stays as it is.
    if (part > slash) {
        bool digits = false;
        base.mid(part + 5).toInt(&digits);
        if (digits)
            base.truncate(part);
    }
    return base;
}

} // namespace

SidecarPaths SidecarPathsFor(const std::string& firstFile, bool log, bool quality) {
    const QString base = SidecarBase(firstFile);
    auto taken = [log, quality](const QString& name) {
        return (log && QFileInfo::exists(name + QStringLiteral(".txt"))) ||
               (quality && QFileInfo::exists(name + QStringLiteral(".csv")));
    };
    QString name = base;
    // A number is taken if either wanted file exists. For example, with both files wanted and only
    // m42.csv present, both become m42-2, so the pair keeps the same name.
    for (int n = 2; taken(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    SidecarPaths paths;
    if (log)
        paths.Log = (name + QStringLiteral(".txt")).toStdString();
    if (quality)
        paths.Quality = (name + QStringLiteral(".csv")).toStdString();
    return paths;
}

std::string CaptureLogPath(const std::string& firstFile) {
    return SidecarPathsFor(firstFile, true, false).Log;
}

Status WriteCaptureLogFile(const std::string& path, const std::string& text) {
    return WriteWholeNewFile(path, text, "the capture log");
}

Status WriteCaptureLogBeside(const std::string& firstFile, const std::string& text) {
    // Another recording's log may take the name between the search and the
    // rename; this one then takes the next.
    for (int tries = 0;; ++tries) {
        // The path is searched again on each try, so a name taken meanwhile is passed over. There
        // are at most kNameTakenRetries + 1 attempts before the last outcome is returned.
        Status written = WriteCaptureLogFile(CaptureLogPath(firstFile), text);
        if (!written.IsNameTaken() || tries == kNameTakenRetries)
            return written;
    }
}

Status WriteFrameQualityFile(const std::string& path, const std::string& text) {
    return WriteWholeNewFile(path, text, "the frame quality file");
}

void CaptureLogTracker::Start(std::int64_t nowUtcMs) {
    *this = CaptureLogTracker{};
    startUtcMs_ = nowUtcMs;
}

void CaptureLogTracker::FrameStored(std::int64_t frameUtcMs) {
    if (!anyFrame_)
        firstFrameUtcMs_ = frameUtcMs;
    lastFrameUtcMs_ = frameUtcMs;
    anyFrame_ = true;
}

void CaptureLogTracker::QueueSeen(std::size_t length) {
    queuePeak_ = std::max(queuePeak_, length);
}

void CaptureLogTracker::Fill(CaptureLogRecord& record, std::int64_t endUtcMs) const {
    // With frames, the span runs from the first frame's time to the last frame's time plus one
    // exposure. For example, frames at 1000 and 5000 with 100 ms exposure give 1000 to 5100.
    // Without frames, it runs from Start's time to endUtcMs. ExposureMs must already be set in the
    // record.
    record.StartUtcMs = anyFrame_ ? firstFrameUtcMs_ : startUtcMs_;
    record.EndUtcMs = anyFrame_ ? lastFrameUtcMs_ + record.ExposureMs : endUtcMs;
    record.QueuePeak = queuePeak_;
}

// Uses the same rule as Fill, but has no value when no frame was stored, so the caller can fall
// back to elapsed time.
std::optional<std::int64_t> CaptureLogTracker::FramesSpanMs(int exposureMs) const {
    if (!anyFrame_)
        return std::nullopt;
    return lastFrameUtcMs_ + exposureMs - firstFrameUtcMs_;
}

} // namespace orbicap
