/*
 * A non-modal tool window for editing a sensor region as X, Y, width and height. Begin must run
 * first: it takes the camera's capabilities, sets the field ranges and shows a region. Region and
 * Show both go through SnapWindow with those capabilities. Each value change reports the snapped
 * region through Changed, finishing a field snaps the fields to it, and done ends with Accepted or
 * Rejected.
 */
#include "ui/RegionWindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orbicap {

namespace {

QSpinBox* Field(QWidget* parent, const char* name) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Arrows step by 2 and speed up while held.
    field->setSingleStep(2);
    field->setAccelerated(true);
    return field;
}

} // namespace

TRegionWindow::TRegionWindow(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("RegionWindow"));
    setWindowTitle(QStringLiteral("Region of Interest"));
    setModal(false);
    auto* column = new QVBoxLayout(this);
    auto* hint = new QLabel(
        QStringLiteral("Drag a rectangle on the live image, or type the corner and the size "
                       "in sensor pixels."),
        this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto* form = new QFormLayout;
    X = Field(this, "RegionX");
    Y = Field(this, "RegionY");
    W = Field(this, "RegionWidth");
    H = Field(this, "RegionHeight");
    form->addRow(QStringLiteral("X"), X);
    form->addRow(QStringLiteral("Y"), Y);
    form->addRow(QStringLiteral("Width"), W);
    form->addRow(QStringLiteral("Height"), H);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("RegionButtons"));
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QSpinBox* field : {X, Y, W, H}) {
        // valueChanged fires on each arrow step or typed change; Begin and Show block signals, so
        // their own setValue calls report nothing.
        connect(field, &QSpinBox::valueChanged, this, [this] { Edited(); });
        connect(field, &QSpinBox::editingFinished, this, [this] { Snap(); });
    }
    setFixedWidth(260);
}

void TRegionWindow::Begin(const CameraCapabilities& caps, const SensorWindow& region) {
    caps_ = caps;
    // Blocked because setRange can clamp a value, which would otherwise call Changed mid-setup;
    // the blockers lift at the end of the function.
    const QSignalBlocker bx(X), by(Y), bw(W), bh(H);
    // X stops at the sensor width less kMinWindowSide, the least width W allows; Y likewise with
    // the height.
    X->setRange(0, caps.SensorWidth - kMinWindowSide);
    Y->setRange(0, caps.SensorHeight - kMinWindowSide);
    W->setRange(kMinWindowSide, caps.SensorWidth);
    H->setRange(kMinWindowSide, caps.SensorHeight);
    Show(region);
}

SensorWindow TRegionWindow::Region() const {
    return SnapWindow({X->value(), Y->value(), W->value(), H->value()}, caps_);
}

void TRegionWindow::Show(const SensorWindow& region) {
    // The incoming region is snapped first, so the fields show exactly what Region will give back.
    const SensorWindow snapped = SnapWindow(region, caps_);
    const QSignalBlocker bx(X), by(Y), bw(W), bh(H);
    X->setValue(snapped.X);
    Y->setValue(snapped.Y);
    W->setValue(snapped.Width);
    H->setValue(snapped.Height);
}

void TRegionWindow::Edited() {
    if (Changed)
        Changed(Region());
}

void TRegionWindow::Snap() {
    Show(Region());
}

void TRegionWindow::done(int result) {
    // The typed value of a field still being edited counts.
    const SensorWindow region = Region();
    // Accepted or Rejected runs after the dialog has closed; an empty callback is skipped.
    QDialog::done(result);
    if (result == QDialog::Accepted) {
        if (Accepted)
            Accepted(region);
    } else if (Rejected) {
        Rejected();
    }
}

} // namespace orbicap
