/*
 * Tests XYChart, a widget that keeps pen strokes (MoveTo, LineTo) and marks in data units. It
 * draws them scaled from the x and y ranges into the plot area inside the margins, with axes and
 * ticks beside that area. Render returns the picture as an image, so most tests read pixels
 * directly. The fixture sets the histogram chart's size and margins. Each test checks where
 * strokes and marks land, how ranges clip them, what Clear forgets, and where scale numbers go
 * once they are switched on.
 */
#include "widgets/XYChart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

using orbicap::XYChart;

namespace {

// The histogram's chart: 161 x 121 with a 10-pixel left and bottom margin, so the plot area is
// columns 10..155 and rows 5..110; the axes lie on column 9 and row 111.
class HistogramChart : public ::testing::Test {
protected:
    // The margins are left, top, right and bottom, which gives the plot columns and rows named
    // above: 161 - 1 - 5 = 155 and 121 - 1 - 10 = 110.
    void SetUp() override {
        chart.setFixedSize(161, 121);
        chart.SetMargins(10, 5, 5, 10);
    }

    // Compares RGB only; rgb() sets alpha to opaque on both sides, so alpha never matters.
    bool IsColor(const QImage& img, int x, int y, const QColor& c) const {
        return img.pixelColor(x, y).rgb() == c.rgb();
    }

    static constexpr int kLeft = 10;
    static constexpr int kRight = 155;
    static constexpr int kTop = 5;
    static constexpr int kBottom = 110;
    XYChart chart;
};

TEST_F(HistogramChart, VerticalLineLandsOnTheMappedColumn) {
    struct Case {
        double x;
        int column;
    };
    // column = 10 + (x + 1) / 259 * 145, rounded
    const Case cases[] = {{-1, kLeft}, {0, 11}, {127, 82}, {255, 153}, {258, kRight}};
    for (const Case& c : cases) {
        // Clear before each case keeps earlier lines out of the image; the ranges and the colour
        // are set again after it.
        chart.Clear();
        chart.SetXRange(-1, 258);
        chart.SetYRange(0, 100);
        chart.SetDataColor(Qt::red);
        chart.MoveTo(c.x, 0);
        chart.LineTo(c.x, 100);
        const QImage img = chart.Render();
        const int mid = (kTop + kBottom) / 2;
        EXPECT_TRUE(IsColor(img, c.column, mid, Qt::red)) << "x " << c.x;
        EXPECT_TRUE(IsColor(img, c.column, kTop, Qt::red)) << "x " << c.x;
        EXPECT_TRUE(IsColor(img, c.column, kBottom, Qt::red)) << "x " << c.x;
        // Both neighbouring columns stay unpainted, so the stroke is one column wide.
        EXPECT_FALSE(IsColor(img, c.column - 1, mid, Qt::red)) << "x " << c.x;
        EXPECT_FALSE(IsColor(img, c.column + 1, mid, Qt::red)) << "x " << c.x;
    }
}

TEST_F(HistogramChart, YRangeScalesHeightsAndClipsBarsAboveIt) {
    chart.SetXRange(0, 145);  // one data unit per column
    chart.SetYRange(10, 115); // one data unit per row, offset by 10
    chart.SetDataColor(Qt::red);
    // x 20 maps to column 30 and y 10 to the bottom row 110, one unit per pixel in both
    // directions.
    chart.MoveTo(20, 10);
    chart.LineTo(20, 40); // rows 110 up to 80
    chart.SetDataColor(Qt::blue);
    chart.MoveTo(60, 10);
    chart.LineTo(60, 1.0e9); // far above the range: cut at the top of the plot area

    const QImage img = chart.Render();
    // Column 30 is red from the bottom row up to row 80 and no higher, so the y offset of 10 is
    // applied.
    EXPECT_TRUE(IsColor(img, 30, kBottom, Qt::red));
    EXPECT_TRUE(IsColor(img, 30, 80, Qt::red));
    EXPECT_FALSE(IsColor(img, 30, 79, Qt::red));
    // The clipped bar fills column 70 from kTop to kBottom, but not the row above the plot or row
    // 112 below the axis.
    EXPECT_TRUE(IsColor(img, 70, kTop, Qt::blue));
    EXPECT_TRUE(IsColor(img, 70, kBottom, Qt::blue));
    EXPECT_FALSE(IsColor(img, 70, kTop - 1, Qt::blue));
    EXPECT_FALSE(IsColor(img, 70, kBottom + 2, Qt::blue));
}

TEST_F(HistogramChart, FilledAndHollowTrianglesHaveTheirSizeAndFill) {
    chart.SetXRange(0, 145);
    chart.SetYRange(0, 105);
    chart.SetDataColor(Qt::black);
    chart.Mark(40, 50, XYChart::MarkTriangleUpFilled);  // pixel (50, 60)
    chart.Mark(100, 50, XYChart::MarkTriangleUpHollow); // pixel (110, 60)
    const QImage img = chart.Render();

    // Both marks share one outline: the apex is 4 rows above the centre at 56, and the base is 3
    // rows below at 63, spanning 4 columns either side.
    for (int cx : {50, 110}) {
        EXPECT_TRUE(IsColor(img, cx, 56, Qt::black)) << "apex, mark at " << cx;
        EXPECT_FALSE(IsColor(img, cx, 55, Qt::black)) << "above apex, mark at " << cx;
        EXPECT_TRUE(IsColor(img, cx - 4, 63, Qt::black)) << "left corner, mark at " << cx;
        EXPECT_TRUE(IsColor(img, cx + 4, 63, Qt::black)) << "right corner, mark at " << cx;
        EXPECT_TRUE(IsColor(img, cx, 63, Qt::black)) << "base, mark at " << cx;
        EXPECT_FALSE(IsColor(img, cx - 5, 63, Qt::black)) << "left of base, mark at " << cx;
        EXPECT_FALSE(IsColor(img, cx + 5, 63, Qt::black)) << "right of base, mark at " << cx;
        EXPECT_FALSE(IsColor(img, cx, 64, Qt::black)) << "below base, mark at " << cx;
    }
    // Only the filled mark is black inside; the hollow one shows the area colour there.
    EXPECT_TRUE(IsColor(img, 50, 61, Qt::black)) << "filled inside";
    EXPECT_TRUE(IsColor(img, 50, 59, Qt::black)) << "filled inside";
    EXPECT_TRUE(IsColor(img, 110, 61, chart.AreaColor())) << "hollow inside";
    EXPECT_TRUE(IsColor(img, 110, 59, chart.AreaColor())) << "hollow inside";
}

TEST_F(HistogramChart, MarksOnTheAxisReachIntoTheMarginUnclipped) {
    chart.SetXRange(0, 145);
    chart.SetYRange(0, 105);
    chart.SetDataColor(Qt::black);
    chart.Mark(0, 0, XYChart::MarkTriangleUpFilled); // pixel (10, 110)
    const QImage img = chart.Render();
    // The base corners at columns 6 and 14 on row 113 lie left of column 10 and below row 110,
    // outside the plot area, yet they are drawn.
    EXPECT_TRUE(IsColor(img, 6, 113, Qt::black));
    EXPECT_TRUE(IsColor(img, 14, 113, Qt::black));
}

TEST_F(HistogramChart, EmptyChartIsPlainGreyAreaWithTickedAxesAndNoNumbers) {
    chart.SetXRange(-1, 258);
    chart.SetYRange(0, 300);
    const QImage img = chart.Render();

    // With no strokes or marks, every plot pixel is the area colour.
    for (int y = kTop; y <= kBottom; ++y) {
        for (int x = kLeft; x <= kRight; ++x) {
            ASSERT_TRUE(IsColor(img, x, y, chart.AreaColor())) << x << "," << y;
        }
    }
    // The area is light grey: not white, yet with a grey value above 180.
    EXPECT_NE(chart.AreaColor().rgb(), QColor(Qt::white).rgb());
    EXPECT_GT(qGray(chart.AreaColor().rgb()), 180);

    // The y axis runs down column 9 from kTop to row 111, where the x axis lies.
    for (int y = kTop; y <= kBottom + 1; ++y) {
        ASSERT_TRUE(IsColor(img, kLeft - 1, y, Qt::black)) << "y axis at row " << y;
    }
    for (int x = kLeft - 1; x <= kRight; ++x) {
        // kBottom + 2 - 1 is row 111, the x axis, drawn from column 9 to kRight.
        ASSERT_TRUE(IsColor(img, x, kBottom + 2 - 1, Qt::black)) << "x axis at column " << x;
    }
    int yTicks = 0;
    for (int y = 0; y < img.height(); ++y) {
        // Ticks are counted on column 7 and row 113, two pixels out from the axes, and there must
        // be at least three of each.
        yTicks += IsColor(img, kLeft - 3, y, Qt::black) ? 1 : 0;
    }
    int xTicks = 0;
    for (int x = 0; x < img.width(); ++x) {
        xTicks += IsColor(img, x, kBottom + 3, Qt::black) ? 1 : 0;
    }
    EXPECT_GE(yTicks, 3);
    EXPECT_GE(xTicks, 3);
    // Nothing but ticks in the margins: no scale numbers.
    for (int y = 0; y < img.height(); ++y) {
        // Columns 0 to 5 and every row from 115 down hold no black, so no numbers are drawn by
        // default.
        for (int x = 0; x < kLeft - 4; ++x) {
            ASSERT_FALSE(IsColor(img, x, y, Qt::black)) << x << "," << y;
        }
    }
    for (int y = kBottom + 5; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            ASSERT_FALSE(IsColor(img, x, y, Qt::black)) << x << "," << y;
        }
    }
}

TEST_F(HistogramChart, ClearForgetsStrokesAndMarks) {
    chart.SetXRange(-1, 258);
    chart.SetYRange(0, 50);
    // The empty image is taken after the ranges are set, so it is the baseline Clear has to return
    // to.
    const QImage empty = chart.Render();

    chart.SetDataColor(QColor(160, 160, 0));
    // 256 vertical bars with heights 1 to 40, plus a mark, make the image differ from the empty
    // one.
    for (int i = 0; i < 256; ++i) {
        chart.MoveTo(i, 0);
        chart.LineTo(i, i % 40 + 1);
    }
    chart.SetDataColor(Qt::black);
    chart.Mark(10, 1, XYChart::MarkTriangleUpFilled);
    ASSERT_NE(chart.Render(), empty);

    chart.Clear();
    // Clear empties both the stroke list and the mark list, and the image then matches the first
    // empty render exactly.
    EXPECT_EQ(chart.SegmentCount(), 0);
    EXPECT_EQ(chart.MarkCount(), 0);
    EXPECT_EQ(chart.Render(), empty);

    // The pen restarts at the origin after a clear.
    chart.LineTo(0, 50);
    // LineTo(0, 50) from the origin draws at column 11 (x 0 under -1..258) up to kTop (y 50 is the
    // range top), still in the black set before the clear.
    EXPECT_TRUE(IsColor(chart.Render(), 11, kTop, Qt::black));
}

TEST(XYChart, ScaleNumbersAppearOnlyWhenAskedFor) {
    XYChart chart;
    chart.setFixedSize(365, 137);
    // The strip counted below, columns 0 to 24, lies left of the y ticks under this 30-pixel left
    // margin.
    chart.SetMargins(30, 5, 5, 10);
    chart.SetXRange(0, 120);
    chart.SetYRange(35, 210);
    const auto darkPixelsLeftOfTicks = [&chart] {
        const QImage img = chart.Render();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < 25; ++x) {
                // A pixel counts as dark when its grey value is below 128.
                dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_EQ(darkPixelsLeftOfTicks(), 0);
    chart.SetScaleNumbers(true);
    // Switching numbers on puts more than 10 dark pixels into that strip.
    EXPECT_GT(darkPixelsLeftOfTicks(), 10);
}

// A chart that is cleared and then left alone (a press on the image without a move) must
// not go on showing the strokes it had.
TEST(XYChart, ClearRepaintsAShownChart) {
    struct PaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            Paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    XYChart chart;
    chart.resize(200, 100);
    chart.show();
    chart.MoveTo(0, 0);
    chart.LineTo(100, 100);
    chart.Redraw();
    QCoreApplication::processEvents();
    // The filter goes in only after the first paint has been processed, so it counts only paints
    // that follow Clear.
    chart.installEventFilter(&counter);
    chart.Clear();
    QCoreApplication::processEvents();
    // Clear must bring at least one repaint about by itself, since nothing else touches the widget
    // in between.
    EXPECT_GE(counter.Paints, 1);
}

// The range ends are drawn whole, inside the widget and clear of the axes and their ticks,
// whatever the margins leave: all the ink the four numbers have on their own lies in the
// margin left of the y ticks or below the x ticks. Ink, the darkening summed over pixels,
// hardly depends on where a glyph falls between pixels, so a small tolerance covers that.
TEST(XYChart, ScaleNumbersGetRoomForTheWidestOfThem) {
    struct Case {
        QSize size;
        int left, top, right, bottom;
        double xMin, xMax, yMin, yMax;
    };
    const Case cases[] = {
        {{365, 137}, 30, 5, 5, 10, 0, 150, 140, 260}, // the profile chart
        {{365, 137}, 30, 5, 5, 10, 0, 300, 0, 260},
        {{200, 100}, 2, 5, 5, 2, -1, 12345, -2048, 1000}, // margins far too small
    };
    for (const Case& c : cases) {
        XYChart chart;
        chart.setFixedSize(c.size);
        chart.SetMargins(c.left, c.top, c.right, c.bottom);
        chart.SetXRange(c.xMin, c.xMax);
        chart.SetYRange(c.yMin, c.yMax);
        chart.SetScaleNumbers(true);
        const QImage img = chart.Render();
        // Ink is measured against the window background's grey, and pixels lighter than that add
        // nothing.
        const int paper = qGray(chart.palette().color(QPalette::Window).rgb());
        const auto ink = [paper](const QImage& picture, const QRect& area) {
            long sum = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    sum += std::max(0, paper - qGray(picture.pixel(x, y)));
            return sum;
        };

        long alone = 0;
        // Each range end is drawn alone on a blank sheet, in the chart's scale font with 4
        // significant digits, to give the total ink the numbers should have.
        for (double v : {c.xMin, c.xMax, c.yMin, c.yMax}) {
            QImage sheet(200, 50, QImage::Format_RGB32);
            sheet.fill(chart.palette().color(QPalette::Window));
            QPainter painter(&sheet);
            painter.setFont(chart.ScaleFont());
            painter.setPen(Qt::black);
            painter.drawText(QRect(20, 10, 150, 30), Qt::AlignLeft | Qt::AlignTop,
                             QString::number(v, 'g', 4));
            painter.end();
            alone += ink(sheet, sheet.rect());
        }
        const QRect plot = chart.PlotArea();
        const int tick = 3;
        // The strip left of the y ticks ends before plot.left() - 1 - 3; with the plot starting at
        // column 30 it covers columns 0 to 25.
        const QRect leftOfTicks(0, 0, plot.left() - 1 - tick, c.size.height());
        // The strip below the x ticks starts at plot.bottom() + 5 and is clipped to the image.
        const QRect belowTicks = QRect(0, plot.bottom() + 2 + tick, c.size.width(), c.size.height())
                                     .intersected(img.rect());
        // The corner where both strips overlap is subtracted once, so its ink is not counted
        // twice.
        const long drawn = ink(img, leftOfTicks) + ink(img, belowTicks) -
                           ink(img, leftOfTicks.intersected(belowTicks));
        // The ink drawn must match the numbers' own ink within 3%, so no number may be cut off or
        // hidden under the axes.
        EXPECT_NEAR(static_cast<double>(drawn), static_cast<double>(alone), 0.03 * alone)
            << "x " << c.xMin << ".." << c.xMax << ", y " << c.yMin << ".." << c.yMax;
    }
}

} // namespace
