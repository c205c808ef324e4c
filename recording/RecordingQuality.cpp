#include "recording/RecordingQuality.h"

#include "recording/UtcTime.h"

#include <algorithm>
#include <cstdio>

namespace orbicap {

namespace {

// How long the object found in one frame serves to score those after it, in
// seconds of exposure time. Finding it reads the whole frame and costs five
// (752 x 480) to thirty (1936 x 1096) times the score itself; in a twentieth
// of a second a planet drifts far less than the cell it is grown by.
constexpr double kObjectSearchInterval = 0.05;
constexpr double kSecondsPerDay = 86400.0;

FrameView ViewOf(const ImageLst& frame) {
    return {frame.Data.get(), frame.Width, frame.Height, frame.Is16Bit};
}

} // namespace

void RecordingQuality::Start(int trackSize) {
    tracker_.Reset(trackSize);
    entries_.clear();
    unscored_ = nullptr;
    objectWidth_ = objectHeight_ = 0;
}

ImageLst& RecordingQuality::Prepare(ImageLst& frame, bool colourMosaic) {
    pending_ = {};
    unscored_ = nullptr;
    const int size = tracker_.Size();
    if (size <= 0 || !TrackSizeFits(size, frame.Width, frame.Height)) {
        unscored_ = &frame;
        colourMosaic_ = colourMosaic;
        return frame;
    }
    // The square follows the object, which is looked for in every frame.
    const FrameView view = ViewOf(frame);
    const FrameObject object = FindObject(view);
    pending_.Score = static_cast<float>(QualityScore(view, object, colourMosaic));
    const CropSquare square = tracker_.Follow(view, object);
    pending_.X = square.X;
    pending_.Y = square.Y;
    if (!square_.Data || square_.Width != size || square_.Is16Bit != frame.Is16Bit)
        square_.Reshape(size, size, frame.Is16Bit);
    CutSquare(frame.Data.get(), frame.Width, frame.Is16Bit, square, square_.Data.get());
    square_.TimeStamp = frame.TimeStamp;
    square_.Overlay = frame.Overlay;
    return square_;
}

void RecordingQuality::Score() {
    if (!unscored_)
        return;
    const ImageLst& frame = *unscored_;
    unscored_ = nullptr;
    const FrameView view = ViewOf(frame);
    const double since = (frame.TimeStamp - objectStamp_) * kSecondsPerDay;
    if (frame.Width != objectWidth_ || frame.Height != objectHeight_ || since < 0.0 ||
        since >= kObjectSearchInterval) {
        object_ = FindObject(view);
        objectWidth_ = frame.Width;
        objectHeight_ = frame.Height;
        objectStamp_ = frame.TimeStamp;
    }
    pending_.Score = static_cast<float>(QualityScore(view, object_, colourMosaic_));
}

void RecordingQuality::Stored(std::int64_t utcMs) {
    pending_.UtcMs = utcMs;
    entries_.push_back(pending_);
}

double RecordingQuality::LastScore() const {
    return entries_.empty() ? 0.0 : entries_.back().Score;
}

void RecordingQuality::Fill(CaptureLogRecord& record) const {
    if (tracker_.Size() > 0)
        record.Width = record.Height = tracker_.Size();
    if (entries_.empty())
        return;
    std::vector<float> scores;
    scores.reserve(entries_.size());
    for (const Entry& e : entries_)
        scores.push_back(e.Score);
    const auto middle = scores.begin() + static_cast<std::ptrdiff_t>(scores.size() / 2);
    std::nth_element(scores.begin(), middle, scores.end());
    QualityFigures figures;
    figures.Median = *middle;
    if (scores.size() % 2 == 0) // the mean of the two middle ones
        figures.Median = (figures.Median + *std::max_element(scores.begin(), middle)) / 2.0;
    const auto [low, high] = std::minmax_element(scores.begin(), scores.end());
    figures.Min = *low;
    figures.Max = *high;
    record.Quality = figures;
}

std::string RecordingQuality::FileText() const {
    std::string text;
    text.reserve(entries_.size() * 48);
    char line[96];
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const std::string utc = IsoUtc(e.UtcMs, true);
        if (tracker_.Size() > 0)
            std::snprintf(line, sizeof line, "%zu,%s,%.3f,%d,%d\n", i + 1, utc.c_str(),
                          static_cast<double>(e.Score), e.X, e.Y);
        else
            std::snprintf(line, sizeof line, "%zu,%s,%.3f\n", i + 1, utc.c_str(),
                          static_cast<double>(e.Score));
        text += line;
    }
    return text;
}

} // namespace orbicap
