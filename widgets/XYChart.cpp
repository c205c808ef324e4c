#include "widgets/XYChart.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orbicap {

namespace {

constexpr int kTickLength = 3;
constexpr int kTargetTicks = 5;
// Between a tick and the number beside it.
constexpr int kLabelGap = 2;
constexpr int kScaleNumberPixels = 8;
// Far outside any widget, small enough that pixel arithmetic cannot overflow.
constexpr double kPixelLimit = 1.0e6;

double Span(double min, double max) {
    const double span = max - min;
    return (std::isfinite(span) && span != 0.0) ? span : 1.0;
}

int ToPixelInt(double v) {
    return static_cast<int>(std::lround(std::clamp(v, -kPixelLimit, kPixelLimit)));
}

// Tick spacing of 1, 2 or 5 times a power of ten giving about `target` ticks over `span`.
double NiceStep(double span, int target) {
    const double raw = std::fabs(span) / target;
    if (!(raw > 0.0) || !std::isfinite(raw)) {
        return 0.0;
    }
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    const double nice = fraction < 1.5 ? 1.0 : fraction < 3.5 ? 2.0 : fraction < 7.5 ? 5.0 : 10.0;
    return nice * power;
}

template <typename Emit> void ForEachTick(double min, double max, Emit emitTick) {
    const double lo = std::min(min, max);
    const double hi = std::max(min, max);
    const double step = NiceStep(hi - lo, kTargetTicks);
    if (step <= 0.0) {
        return;
    }
    // Counted, not accumulated: with huge values `v += step` might never move.
    const double first = std::ceil(lo / step);
    for (int k = 0; k <= 4 * kTargetTicks; ++k) {
        const double v = (first + k) * step;
        if (v > hi + step * 1e-9) {
            break;
        }
        emitTick(v);
    }
}

QString ScaleNumber(double v) {
    return QString::number(v, 'g', 4);
}

} // namespace

XYChart::XYChart(QWidget* parent) : QWidget(parent) {
    resize(sizeHint());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void XYChart::Clear() {
    segments_.clear();
    marks_.clear();
    pen_ = QPointF(0.0, 0.0);
    update(); // a chart cleared and left so must not go on showing the old strokes
}

void XYChart::MoveTo(double x, double y) {
    pen_ = QPointF(x, y);
}

void XYChart::LineTo(double x, double y) {
    const QPointF to(x, y);
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(pen_.x()) &&
        std::isfinite(pen_.y())) {
        segments_.push_back({pen_, to, dataColor_});
    }
    pen_ = to;
}

void XYChart::Mark(double x, double y, int style) {
    if ((style != MarkTriangleUpHollow && style != MarkTriangleUpFilled) || !std::isfinite(x) ||
        !std::isfinite(y)) {
        return;
    }
    marks_.push_back({QPointF(x, y), style, dataColor_});
}

void XYChart::SetXRange(double min, double max) {
    xMin_ = min;
    xMax_ = max;
}

void XYChart::SetYRange(double min, double max) {
    yMin_ = min;
    yMax_ = max;
}

void XYChart::SetMargins(int left, int top, int right, int bottom) {
    marginLeft_ = std::max(0, left);
    marginTop_ = std::max(0, top);
    marginRight_ = std::max(0, right);
    marginBottom_ = std::max(0, bottom);
    update();
}

void XYChart::SetAreaColor(const QColor& color) {
    areaColor_ = color;
    update();
}

void XYChart::SetScaleNumbers(bool on) {
    scaleNumbers_ = on;
    update();
}

QFont XYChart::ScaleFont() const {
    QFont scale = font();
    scale.setPixelSize(kScaleNumberPixels);
    return scale;
}

void XYChart::SetColourMap(ColourMap map) {
    colourMap_ = std::move(map);
    update();
}

QColor XYChart::Shown(const QColor& colour, bool background) const {
    return colourMap_ ? colourMap_(colour, background) : colour;
}

QRect XYChart::PlotArea() const {
    int left = marginLeft_;
    int bottom = marginBottom_;
    if (scaleNumbers_) {
        // The margins make room for the numbers in the font they are drawn in: left of the
        // y axis its ticks, a gap and the wider end of the y range; below the x axis its
        // ticks and a line of text.
        const QFontMetrics metrics(ScaleFont());
        const int widest = std::max(metrics.horizontalAdvance(ScaleNumber(yMin_)),
                                    metrics.horizontalAdvance(ScaleNumber(yMax_)));
        left = std::max(left, 1 + kTickLength + kLabelGap + widest);
        bottom = std::max(bottom, 1 + kTickLength + metrics.height());
    }
    return QRect(left, marginTop_, std::max(1, width() - left - marginRight_),
                 std::max(1, height() - marginTop_ - bottom));
}

QPointF XYChart::ToPixel(double x, double y) const {
    const QRect plot = PlotArea();
    const double px = plot.left() + (x - xMin_) / Span(xMin_, xMax_) * (plot.width() - 1);
    const double py = plot.bottom() - (y - yMin_) / Span(yMin_, yMax_) * (plot.height() - 1);
    return {px, py};
}

QPoint XYChart::PixelPoint(const QPointF& data) const {
    const QPointF p = ToPixel(data.x(), data.y());
    return {ToPixelInt(p.x()), ToPixelInt(p.y())};
}

QImage XYChart::Render() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    Paint(painter);
    return image;
}

void XYChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}

void XYChart::Paint(QPainter& painter) const {
    const QRect plot = PlotArea();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(plot, Shown(areaColor_, true));
    PaintAxes(painter, plot);

    painter.save();
    painter.setClipRect(plot);
    for (const Segment& s : segments_) {
        painter.setPen(QPen(Shown(s.color), 0));
        painter.drawLine(PixelPoint(s.from), PixelPoint(s.to));
    }
    painter.restore();

    for (const MarkItem& m : marks_) {
        PaintMark(painter, m);
    }
}

void XYChart::PaintMark(QPainter& painter, const MarkItem& mark) const {
    // Rasterised row by row so both triangles have the exact, symmetric pixel extent
    // whatever the paint engine does with polygon edges.
    const QPoint c = PixelPoint(mark.at);
    const QColor colour = Shown(mark.color);
    const int rows = MarkAbove + MarkBelow + 1;
    for (int i = 0; i < rows; ++i) {
        const int y = c.y() - MarkAbove + i;
        const int half = (i * MarkHalfWidth + (rows - 1) / 2) / (rows - 1);
        const bool solidRow = mark.style == MarkTriangleUpFilled || i == rows - 1;
        if (solidRow) {
            painter.fillRect(QRect(c.x() - half, y, 2 * half + 1, 1), colour);
        } else {
            painter.fillRect(QRect(c.x() - half, y, 1, 1), colour);
            painter.fillRect(QRect(c.x() + half, y, 1, 1), colour);
        }
    }
}

void XYChart::PaintAxes(QPainter& painter, const QRect& plot) const {
    // The axes lie just outside the plot area so data on its edges stays visible.
    const int axisX = plot.left() - 1;
    const int axisY = plot.bottom() + 1;
    painter.setPen(QPen(Shown(Qt::black), 0));
    painter.drawLine(axisX, plot.top(), axisX, axisY);
    painter.drawLine(axisX, axisY, plot.right(), axisY);

    ForEachTick(xMin_, xMax_, [&](double v) {
        const int px = ToPixelInt(ToPixel(v, yMin_).x());
        painter.drawLine(px, axisY, px, axisY + kTickLength);
    });
    ForEachTick(yMin_, yMax_, [&](double v) {
        const int py = ToPixelInt(ToPixel(xMin_, v).y());
        painter.drawLine(axisX - kTickLength, py, axisX, py);
    });

    if (!scaleNumbers_) {
        return;
    }
    painter.setFont(ScaleFont());
    const int textHeight = painter.fontMetrics().height();
    const int numbersRight = axisX - kTickLength - kLabelGap; // first column right of them
    painter.drawText(QRect(0, plot.top(), numbersRight, textHeight), Qt::AlignRight | Qt::AlignTop,
                     ScaleNumber(yMax_));
    painter.drawText(QRect(0, axisY - textHeight, numbersRight, textHeight),
                     Qt::AlignRight | Qt::AlignBottom, ScaleNumber(yMin_));
    const QRect below(plot.left(), axisY + kTickLength + 1, plot.width(), textHeight);
    painter.drawText(below, Qt::AlignLeft | Qt::AlignTop, ScaleNumber(xMin_));
    painter.drawText(below, Qt::AlignRight | Qt::AlignTop, ScaleNumber(xMax_));
}

} // namespace orbicap
