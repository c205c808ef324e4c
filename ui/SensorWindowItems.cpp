/*
 * Adds sensor window and native depth items to the main window for cameras that offer them, and
 * runs the interactive choice of a region. Offer builds and connects the items, Restore applies
 * the stored choice, and every choice goes through Choose, which asks the capture thread for the
 * window and records it in placed_, and then through Store, which writes placed_ and the depth
 * flag under the camera's key. For a region, RegionOfInterestClick saves the current request in
 * before_, switches the capture to the whole sensor and opens TRegionWindow. While it is open, an
 * application event filter turns left drags on the image into regions in sensor pixels, and a
 * timer keeps the red outline in line with the picture. Accepting commits the region through
 * RegionChosen; rejecting brings back before_. The drag and the outline convert between sensor and
 * display pixels using the shown frame's offset and the zoom percent, and do nothing while that
 * offset is negative.
 */
#include "ui/SensorWindowItems.h"

#include "pipeline/View.h"
#include "ui/ImageView.h"
#include "ui/RegionWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace orbicap {

namespace {

// The standard items by the size they ask for.
const char* StandardItemName(int width) {
    // Widths 376 and 400 map to their own items, and any other width maps to the full-frame item,
    // so a width of 752 picks "N752x480full1".
    switch (width) {
    case 376:
        return "N376x2401";
    case 400:
        return "N400x400custom1";
    default:
        return "N752x480full1";
    }
}

// While a region is chosen its outline follows the picture (zoom, the switch
// to the whole sensor) this often.
constexpr int kOutlineFollowMs = 100;

} // namespace

// ctx_ is held by reference, so the context must outlive this object, while the controls struct of
// pointers is copied into c_.
SensorWindowItems::SensorWindowItems(AppContext& context, const SensorWindowControls& controls,
                                     QObject* parent)
    : QObject(parent), ctx_(context), c_(controls) {}

SensorWindowItems::~SensorWindowItems() {
    // qApp is checked because this object may be destroyed after the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

void SensorWindowItems::Offer() {
    const CameraCapabilities& caps = ctx_.Camera.Capabilities();
    // For such a camera camera_ stays empty, so Restore returns at once and nothing is stored.
    if (!caps.OffersSensorWindows() && !caps.OffersNativeDepth())
        return;
    camera_ = CameraIdentity(ctx_.Camera.Description(), caps);
    if (caps.OffersSensorWindows()) {
        // The radio group is taken from the menu's first item, so the menu must already have an
        // item, and that item must belong to the group.
        QActionGroup* group = c_.Resolution->actions().first()->actionGroup();
        // The standard items are listed before the new ones join the group, so only they get the
        // handler that resets placed_ below.
        const QList<QAction*> standard = group->actions();
        c_.Resolution->addSeparator();
        WholeSensor = c_.Resolution->addAction(
            QStringLiteral("Whole Sensor (%1)")
                .arg(QString::fromStdString(SizeText(caps.SensorWidth, caps.SensorHeight))));
        WholeSensor->setObjectName(QStringLiteral("WholeSensor1"));
        RegionOfInterest = c_.Resolution->addAction(QStringLiteral("Region of Interest..."));
        RegionOfInterest->setObjectName(QStringLiteral("RegionOfInterest1"));
        for (QAction* item : {WholeSensor, RegionOfInterest}) {
            item->setCheckable(true);
            group->addAction(item);
        }
        connect(WholeSensor, &QAction::triggered, this, [this] { WholeSensorClick(); });
        connect(RegionOfInterest, &QAction::triggered, this, [this] { RegionOfInterestClick(); });
        // The three sizes of the QHY5V are centred again, and so stored.
        for (QAction* item : standard)
            connect(item, &QAction::triggered, this, [this] {
                // Clearing placed_ makes Store write no window, so a later Restore leaves the
                // standard size to the capture's own default.
                placed_.reset();
                Store();
            });

        region_ = new TRegionWindow(qobject_cast<QWidget*>(parent()));
        region_->Changed = [this](const SensorWindow& region) { ShowOutline(region); };
        region_->Accepted = [this](const SensorWindow& region) { RegionChosen(region); };
        region_->Rejected = [this] { RegionRejected(); };
        outline_ =
            new OutlineShape(OutlineShape::Kind::Rectangle, Qt::red, 2, Qt::SolidLine, c_.Canvas);
        outline_->setObjectName(QStringLiteral("REGIONFRAME"));
        // The timer is parented to this object, so it stops when the object is destroyed.
        auto* follow = new QTimer(this);
        connect(follow, &QTimer::timeout, this, [this] {
            // While a drag is under way, each mouse move already shows the dragged region, so the
            // timer leaves the outline alone.
            if (region_->isVisible() && !Dragging())
                ShowOutline(region_->Region());
        });
        follow->start(kOutlineFollowMs);
        // An application filter sees the image's mouse before the pointer
        // tools' filter on the image does, and takes it while a region is
        // chosen; it also sees Escape wherever the focus is.
        qApp->installEventFilter(this);
    }
    if (caps.OffersNativeDepth()) {
        NativeDepth = new QAction(QStringLiteral("16-bit (camera's %1 bits)").arg(caps.NativeBits),
                                  c_.CameraSetup);
        NativeDepth->setObjectName(QStringLiteral("NativeDepth1"));
        NativeDepth->setCheckable(true);
        const QList<QAction*> items = c_.CameraSetup->actions();
        // NativeDepth is inserted just after "10 bit capture". If that item is missing or is the
        // menu's last, the before-pointer is null and insertAction appends it at the end.
        const qsizetype at = items.indexOf(c_.TenBit);
        c_.CameraSetup->insertAction(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr,
                                     NativeDepth);
        connect(NativeDepth, &QAction::triggered, this, [this](bool on) { NativeDepthClick(on); });
        // "10 bit capture" and the camera's own depth exclude each other.
        connect(c_.TenBit, &QAction::triggered, this, [this](bool on) {
            // Only checking "10 bit capture" clears native depth; unchecking it leaves native
            // depth as it is.
            if (on && NativeDepth->isChecked()) {
                NativeDepth->setChecked(false);
                ctx_.CaptureThread.NativeDepthRequested = false;
                Store();
            }
        });
    }
}

void SensorWindowItems::Restore() {
    // camera_ is set only by Offer, and only for a camera with at least one of the two features.
    if (camera_.empty())
        return;
    const CameraCapabilities& caps = ctx_.Camera.Capabilities();
    const WindowChoice choice = ReadWindowChoice(ctx_.Settings, camera_, caps);
    if (choice.Window) {
        Choose(choice.Window);
        (*choice.Window == caps.WholeSensor() ? WholeSensor : RegionOfInterest)->setChecked(true);
    }
    // NativeDepth is null when the camera offers no depth of its own; a stored depth flag is then
    // ignored.
    if (choice.NativeDepth && NativeDepth) {
        NativeDepth->setChecked(true);
        c_.TenBit->setChecked(false);
        ctx_.CaptureThread.TenBitRequested = false;
        ctx_.CaptureThread.NativeDepthRequested = true;
    }
}

QString SensorWindowItems::FrameSizeNote() const {
    // No note is given for a camera without sensor windows, even when its frame is not 752 x 480.
    if (!WholeSensor)
        return {};
    const int width = ctx_.CaptureThread.CaptureWidth, height = ctx_.CaptureThread.CaptureHeight;
    // A 752 x 480 frame gets no note. Any other size, for example 1936 x 1096, gives two spaces
    // followed by SizeText of that size.
    if (width == kQhy5vSensorWidth && height == kQhy5vSensorHeight)
        return {};
    return QStringLiteral("  ") + QString::fromStdString(SizeText(width, height));
}

void SensorWindowItems::WholeSensorClick() {
    Choose(ctx_.Camera.Capabilities().WholeSensor());
    Store();
}

void SensorWindowItems::NativeDepthClick(bool on) {
    // Turning native depth on turns 10-bit off, but turning it off does not turn 10-bit back on.
    if (on) {
        c_.TenBit->setChecked(false);
        ctx_.CaptureThread.TenBitRequested = false;
    }
    ctx_.CaptureThread.NativeDepthRequested = on;
    Store();
}

void SensorWindowItems::RegionOfInterestClick() {
    // A second click while the window is open only brings it to the front; the request saved at
    // the first click is kept.
    if (region_->isVisible()) {
        region_->raise();
        return;
    }
    TVideoCapture& capture = ctx_.CaptureThread;
    const CameraCapabilities& caps = ctx_.Camera.Capabilities();
    // The current request is copied so that RegionRejected can bring it back exactly.
    before_.At = capture.RequestedWindowAt;
    before_.Width = capture.RequestedWidth;
    before_.Height = capture.RequestedHeight;
    const auto at = UnpackWindow(before_.At);
    // A placed window maps to WholeSensor when it equals the whole sensor and to RegionOfInterest
    // otherwise. A centred size maps to the standard item named for its width; for example, width
    // 400 finds "N400x400custom1".
    before_.Checked = at ? (*at == caps.WholeSensor() ? WholeSensor : RegionOfInterest) : nullptr;
    for (QAction* item : c_.Resolution->actions())
        if (!at && item->objectName() == QLatin1String(StandardItemName(before_.Width)))
            before_.Checked = item;
    // The region is drawn on the whole sensor, which the camera shows while
    // the window is open.
    const SensorWindow start =
        at ? *at
           : SnapWindow({(caps.SensorWidth - before_.Width) / 2,
                         (caps.SensorHeight - before_.Height) / 2, before_.Width, before_.Height},
                        caps);
    // When no window was placed, the start region is the current size centred on the sensor: 752 x
    // 480 on a 1936 x 1096 sensor gives the corner (592, 308), which SnapWindow then keeps even
    // and inside the sensor.
    capture.RequestWindowAt(caps.WholeSensor());
    region_->Begin(caps, start);
    if (QWidget* window = qobject_cast<QWidget*>(parent())) {
        // Beside the main window where the screen has room, so that it
        // covers none of the picture the region is drawn on.
        const QRect frame = window->frameGeometry();
        QPoint at(frame.right() + 8, frame.top() + 80);
        // If the window would pass the screen's right edge, it goes inside the main window's frame
        // instead, 8 pixels right of and 80 pixels below its top-left corner.
        if (const QScreen* screen = window->screen();
            screen && at.x() + region_->sizeHint().width() > screen->availableGeometry().right())
            at = frame.topLeft() + QPoint(8, 80);
        region_->move(at);
    }
    region_->show();
    // The outline is shown at once rather than at the next timer tick; it stays hidden while the
    // shown frame's offset is unknown.
    ShowOutline(start);
}

void SensorWindowItems::RegionChosen(const SensorWindow& region) {
    // Ending the choice first drops any drag and hides the outline before the chosen window is
    // requested.
    EndChoosing();
    Choose(region);
    RegionOfInterest->setChecked(true);
    Store();
}

void SensorWindowItems::RegionRejected() {
    EndChoosing();
    TVideoCapture& capture = ctx_.CaptureThread;
    // A window that had been placed is requested again by its corner; otherwise the earlier size
    // is requested centred, as it was before the click.
    if (const auto at = UnpackWindow(before_.At))
        capture.RequestWindowAt(*at);
    else
        capture.RequestCentredWindow(before_.Width, before_.Height);
    if (before_.Checked)
        before_.Checked->setChecked(true);
}

void SensorWindowItems::EndChoosing() {
    // Clearing dragStart_ ends any drag, so later mouse moves no longer change the region.
    dragStart_.reset();
    outline_->hide();
}

void SensorWindowItems::Choose(const std::optional<SensorWindow>& window) {
    placed_ = window;
    if (window) {
        ctx_.CaptureThread.RequestWindowAt(*window);
        // The subframe preview works only on 752 x 480 frames, so it is disabled once a window is
        // placed. With no window, placed_ is cleared and neither the capture nor the button is
        // touched.
        c_.SubframeButton->setEnabled(false);
    }
}

void SensorWindowItems::Store() {
    WriteWindowChoice(ctx_.Settings, camera_,
                      WindowChoice{placed_, NativeDepth && NativeDepth->isChecked()});
}

std::optional<std::pair<int, int>> SensorWindowItems::SensorPoint(const QPoint& onImage) const {
    const FrameIntake& intake = ctx_.Flow->Intake;
    // A negative offset means the driver centres the window itself, so no sensor pixel can be
    // worked out.
    if (intake.FrameX < 0 || intake.FrameY < 0)
        return std::nullopt; // a centred window: its place is the driver's
    const int zoom = ctx_.Display->ZoomPercent;
    // DisplayToFrame turns a display position at the given zoom into frame pixels, and adding the
    // frame's offset on the sensor gives the sensor pixel.
    return std::pair{intake.FrameX + DisplayToFrame(onImage.x(), zoom),
                     intake.FrameY + DisplayToFrame(onImage.y(), zoom)};
}

void SensorWindowItems::ShowOutline(const SensorWindow& region) {
    const FrameIntake& intake = ctx_.Flow->Intake;
    if (intake.FrameX < 0 || intake.FrameY < 0) {
        outline_->hide();
        return;
    }
    const int zoom = ctx_.Display->ZoomPercent;
    const QPoint origin = c_.Image->pos();
    // This is the reverse mapping. At 50 % zoom with FrameX 0 and the image at x 10, a region at X
    // 800 and 752 wide is drawn at x 410 and is 376 pixels wide.
    outline_->setGeometry(origin.x() + (region.X - intake.FrameX) * zoom / 100,
                          origin.y() + (region.Y - intake.FrameY) * zoom / 100,
                          region.Width * zoom / 100, region.Height * zoom / 100);
    outline_->show();
    outline_->raise();
}

bool SensorWindowItems::ImageMouse(QEvent* event) {
    const QEvent::Type type = event->type();
    // Anything other than these four mouse kinds passes through untouched.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press where no sensor pixel can be found starts no drag. beforeDrag_ keeps the region
        // so that Escape can return to it.
        if (mouse->button() == Qt::LeftButton)
            if (const auto point = SensorPoint(at)) {
                dragStart_ = point;
                beforeDrag_ = region_->Region();
            }
        // Every press on the image is consumed while the window is open, including right and
        // middle presses, so the pointer tools never see them.
        return true;
    case QEvent::MouseMove:
        if (dragStart_)
            if (const auto point = SensorPoint(at)) {
                // WindowBetween spans the two corners within the sensor. The dialog's Show does
                // not raise Changed, so the outline is moved here directly.
                const SensorWindow region =
                    WindowBetween(dragStart_->first, dragStart_->second, point->first,
                                  point->second, ctx_.Camera.Capabilities());
                region_->Show(region);
                ShowOutline(region);
            }
        return true;
    case QEvent::MouseButtonRelease:
        dragStart_.reset();
        return true;
    default:
        return false;
    }
}

bool SensorWindowItems::eventFilter(QObject* watched, QEvent* event) {
    // Before Offer creates the window, and whenever it is closed, every event passes through
    // untouched.
    if (!region_ || !region_->isVisible())
        return QObject::eventFilter(watched, event);
    if (watched == c_.Image)
        return ImageMouse(event) || QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (Dragging()) {
            // Escape gives back the region as it was before the drag.
            dragStart_.reset();
            region_->Show(beforeDrag_);
            ShowOutline(beforeDrag_);
            return true;
        }
        // While the region window itself is active, Escape is left to the dialog. From any other
        // window, Escape rejects the region.
        if (!region_->isActiveWindow()) {
            region_->reject();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orbicap
