#pragma once

#include "pipeline/QualityHistory.h"
#include "widgets/XYChart.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace orbicap {

// "FOCUS AID": the magnified focus area and its peak in large digits, and
// below them the quality of the whole picture with its strip chart of the
// last minute. Created hidden, placed at the left edge of the screen 30
// pixels above its bottom.
class TFocusForm : public QWidget {
public:
    TFocusForm();

    // Told when the window is shown or hidden (the frame intake and the
    // capture pacing follow its visibility).
    std::function<void(bool visible)> VisibilityChanged;

    void ShowFocus(const QImage& preview, const QString& peak);
    // The quality of the displayed frame and the minute up to now.
    void ShowQuality(double score, const QualityHistory& history, Tick now);
    QLabel* FocusPreview() const { return focusPreview_; }
    QLabel* MaxBright() const { return maxBright_; }
    QLabel* Quality() const { return quality_; }
    XYChart* QualityChart() const { return qualityChart_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int kScreenBottomGap = 30;
    void PlaceAboveScreenBottom();

    QLabel* focusPreview_;
    QLabel* maxBright_;
    bool placedWithFrame_ = false;
    QLabel* quality_;
    XYChart* qualityChart_;
};

} // namespace orbicap
