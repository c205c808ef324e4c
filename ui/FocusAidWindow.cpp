#include "ui/FocusAidWindow.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>

namespace orbicap {

namespace {

// A readout in red bold Tahoma of the given pixel height.
QLabel* RedReadout(const QString& text, const QString& name, int pixels, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

} // namespace

TFocusForm::TFocusForm()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FocusForm"));
    setWindowTitle(QStringLiteral("FOCUS AID"));
    // The peak's area as it always was, and the quality below it.
    setFixedSize(289, 481);
    focusPreview_ = new QLabel(this);
    focusPreview_->setObjectName(QStringLiteral("FocusPreview"));
    focusPreview_->setGeometry(8, 8, 272, 268);
    QImage blank(272, 268, QImage::Format_RGB32);
    blank.fill(Qt::black);
    focusPreview_->setPixmap(QPixmap::fromImage(blank));
    maxBright_ = RedReadout(QStringLiteral("000"), QStringLiteral("MaxBright"), 37, this);
    maxBright_->move(104, 286);
    maxBright_->resize(120, 45);
    quality_ = RedReadout(QStringLiteral("QUALITY -"), QStringLiteral("Quality"), 18, this);
    quality_->setAlignment(Qt::AlignCenter);
    quality_->setGeometry(8, 337, 272, 24);
    qualityChart_ = new XYChart(this);
    qualityChart_->setObjectName(QStringLiteral("QualityChart"));
    qualityChart_->setGeometry(8, 363, 272, 110);
    qualityChart_->SetMargins(26, 4, 6, 12);
    qualityChart_->SetScaleNumbers(true);
    qualityChart_->SetDataColor(Qt::red);
    qualityChart_->SetXRange(-static_cast<double>(QualityHistory::kSpanMs) / 1000.0, 0.0);
    qualityChart_->SetYRange(0.0, ChartTop(0.0));
    PlaceAboveScreenBottom();
}

void TFocusForm::PlaceAboveScreenBottom() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Until a window manager frames the window its frame is its client
    // area; the title bar and borders count once they are known.
    const int frameHeight = frameGeometry().height();
    move(0, screen->geometry().bottom() + 1 - frameHeight - kScreenBottomGap);
    placedWithFrame_ = frameHeight > height();
}

bool TFocusForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The frame arrives after the window is shown; placed again once, then
    // the window stays where the user puts it.
    if (!placedWithFrame_ && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        PlaceAboveScreenBottom();
    return handled;
}

void TFocusForm::ShowFocus(const QImage& preview, const QString& peak) {
    maxBright_->setText(peak);
    focusPreview_->setPixmap(QPixmap::fromImage(preview));
}

void TFocusForm::ShowQuality(double score, const QualityHistory& history, Tick now) {
    quality_->setText(QStringLiteral("QUALITY %1").arg(score, 0, 'f', 2));
    qualityChart_->Clear();
    bool first = true;
    for (const QualityHistory::Sample& s : history.Samples()) {
        // Seconds before now: the newest point is on the right edge.
        const double x = -static_cast<double>(static_cast<Tick>(now - s.At)) / 1000.0;
        if (first)
            qualityChart_->MoveTo(x, s.Score);
        else
            qualityChart_->LineTo(x, s.Score);
        first = false;
    }
    qualityChart_->SetYRange(0.0, ChartTop(history.Highest()));
    qualityChart_->Redraw();
}

void TFocusForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // restored from minimised: the tool never went away
    if (VisibilityChanged)
        VisibilityChanged(true);
}

void TFocusForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return; // minimised, not closed: the tool stays on
    if (VisibilityChanged)
        VisibilityChanged(false);
}

} // namespace orbicap
