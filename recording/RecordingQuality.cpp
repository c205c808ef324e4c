#include "recording/RecordingQuality.h"

#include "recording/UtcTime.h"

#include <algorithm>
#include <cstdio>

namespace orbicap {

void RecordingQuality::Start(int trackSize) {
    tracker_.Reset(trackSize);
    entries_.clear();
}

ImageLst& RecordingQuality::Prepare(ImageLst& frame, bool colourMosaic) {
    const FrameView view{frame.Data.get(), frame.Width, frame.Height, frame.Is16Bit};
    const FrameObject object = FindObject(view);
    pending_ = {0, static_cast<float>(QualityScore(view, object, colourMosaic)), 0, 0};
    const int size = tracker_.Size();
    if (size <= 0 || !TrackSizeFits(size, frame.Width, frame.Height))
        return frame;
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
