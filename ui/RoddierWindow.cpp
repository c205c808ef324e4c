/*
 * Builds the floating Roddier tool window: a grid of reference circle settings (colour, pen width,
 * radius with its value, a show check box), rows for three picked points, a readout of the fitted
 * centre and radius, and a "Use as Ref" button. The window holds no data of its own beyond its
 * widgets; ShowPoints and ShowFit take points and fits worked out elsewhere and format them
 * through PointLabelTexts, CentreText and RadiusText. Show and hide events that are not
 * spontaneous call FormShow and FormHide, so whoever sets those callbacks hears when the tool
 * opens or closes, but not when it is minimised or restored.
 */
#include "ui/RoddierWindow.h"

#include "ui/PlacedLabel.h"
#include "widgets/ColorSelector.h"
#include "widgets/GlassButton.h"
#include "widgets/TrackBar.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QShowEvent>

namespace orbicap {

namespace {

const QColor kMaroon(128, 0, 0);

} // namespace

// No parent is passed, and the Qt::Tool and stay-on-top flags keep the window floating over the
// main window. The fixed 224 x 296 size holds every absolutely placed row below; the last, the
// button, ends at 248 + 36 = 284.
TForm2::TForm2() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Roddier Capture Aid"));
    setFixedSize(224, 296);

    // The reference circle's settings in a grid, so each caption keeps the
    // width its text needs in whatever font the desktop gives, and the size
    // value sits between its caption and its track bar.
    auto* settings = new QWidget(this);
    // The grid panel covers the top 114 pixels, so the absolutely placed "Size Check" caption at y
    // 118 starts just below it.
    settings->setGeometry(0, 0, width(), 114);
    auto* grid = new QGridLayout(settings);
    grid->setContentsMargins(8, 4, 8, 2);
    grid->setHorizontalSpacing(6);
    // Only column 2 takes spare width, so the size track bar stretches while the captions and the
    // value keep the width they need.
    grid->setColumnStretch(2, 1);
    grid->addWidget(
        PlacedLabel(QStringLiteral("Ref Circle  Color"), QStringLiteral("LabelColor"), 0, 0, this),
        0, 0);
    colour_ = new ColorSelector(this);
    colour_->setObjectName(QStringLiteral("AdvOfficeColorSelector1"));
    colour_->setToolTip(QStringLiteral("Indicator Color"));
    colour_->SetSelectedColor(kMaroon);
    colour_->OfferMoreColors();
    // Its list shows the names whole; the closed box need not fit the longest.
    colour_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    colour_->setMinimumContentsLength(6);
    // The colour box spans columns 1 and 2, as the width bar below does, because those rows have
    // no separate value label.
    grid->addWidget(colour_, 0, 1, 1, 2);
    grid->addWidget(
        PlacedLabel(QStringLiteral("Ref Circle Width"), QStringLiteral("LabelWidth"), 0, 0, this),
        1, 0);
    width_ = new TrackBar(1, 5, Qt::Horizontal, this);
    width_->setObjectName(QStringLiteral("SWidth"));
    grid->addWidget(width_, 1, 1, 1, 2);
    grid->addWidget(
        PlacedLabel(QStringLiteral("Ref Circle Size"), QStringLiteral("LabelSize"), 0, 0, this), 2,
        0);
    label9_ = PlacedLabel(QStringLiteral("50"), QStringLiteral("Label9"), 0, 0, this);
    label9_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the largest radius, so the track bar does not move with the value.
    label9_->setMinimumWidth(label9_->fontMetrics().horizontalAdvance(QStringLiteral("300")));
    grid->addWidget(label9_, 2, 1);
    size_ = new TrackBar(kRefRadiusMin, kRefRadiusMax, Qt::Horizontal, this);
    size_->setObjectName(QStringLiteral("size"));
    size_->SetPosition(100);
    grid->addWidget(size_, 2, 2);
    checkBox1_ = new QCheckBox(QStringLiteral("Show size ref"), this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(checkBox1_, 3, 0, 1, 3);

    PlacedLabel(QStringLiteral("Size Check"), QStringLiteral("LabelSizeCheck"), 8, 118, this, true);
    const char* names[6] = {"x1", "y1", "x2", "y2", "x3", "y3"};
    const char* points[3] = {"POINT A", "POINT B", "POINT C"};
    // The three point rows lie 24 pixels apart from y 142, so A is at 142, B at 166 and C at 190.
    // Each row's two values sit at x 90 and x 140, and coords_ takes index 2 * i + k: point B's y
    // value is coords_[3].
    for (int i = 0; i < 3; ++i) {
        const int y = 142 + 24 * i;
        PlacedLabel(QString::fromLatin1(points[i]), QStringLiteral("Point%1").arg(i), 8, y, this,
                    true);
        for (int k = 0; k < 2; ++k)
            coords_[2 * i + k] = PlacedLabel(
                QStringLiteral("000"), QString::fromLatin1(names[2 * i + k]), 90 + 50 * k, y, this);
    }
    cc_ = PlacedLabel(QStringLiteral("c=000,000"), QStringLiteral("cc"), 8, 218, this, true);
    rc_ = PlacedLabel(QStringLiteral("r=000"), QStringLiteral("rc"), 130, 218, this, true);
    // Both readouts get a fixed minimum width of 90 pixels and maroon text, the same colour as the
    // button below.
    for (QLabel* fitted : {cc_, rc_}) {
        fitted->setMinimumWidth(90);
        QPalette palette = fitted->palette();
        palette.setColor(QPalette::WindowText, kMaroon);
        fitted->setPalette(palette);
    }
    useAsRef_ = new GlassButton(QStringLiteral("Use as Ref"), this);
    useAsRef_->setObjectName(QStringLiteral("AdvGlassButton1"));
    useAsRef_->setGeometry(8, 248, 208, 36);
    QPalette palette = useAsRef_->palette();
    palette.setColor(QPalette::Button, kMaroon);
    useAsRef_->setPalette(palette);
    // The button stays disabled until ShowFit receives an actual fit.
    useAsRef_->setEnabled(false);
}

void TForm2::ShowPoints(const RoddierPoints& points) {
    // The six texts come in the same x1, y1, x2, y2, x3, y3 order that the constructor used to
    // fill coords_.
    const std::array<QString, 6> texts = PointLabelTexts(points);
    for (std::size_t i = 0; i < texts.size(); ++i)
        coords_[i]->setText(texts[i]);
}

void TForm2::ShowFit(const std::optional<CircleFit>& fit) {
    cc_->setText(CentreText(fit));
    rc_->setText(RadiusText(fit));
    // A missing fit disables the button again, so it can only act on a circle that really was
    // fitted.
    useAsRef_->setEnabled(fit.has_value());
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // restored from minimised: the tool never went away
    // The callback may be unset, so it is called only when present; the same holds for FormHide
    // below.
    if (FormShow)
        FormShow();
}

void TForm2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return; // minimised, not closed: the tool stays on
    if (FormHide)
        FormHide();
}

} // namespace orbicap
