#pragma once

#include "capture/WindowSettings.h"
#include "session/AppContext.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>

#include <optional>

namespace orbicap {

class ImageView;
class OutlineShape;
class TRegionWindow;

// The main window's controls the sensor's own items work with.
struct SensorWindowControls {
    QMenu* Resolution = nullptr;  // "Resolution", whose radio group the new items join
    QMenu* CameraSetup = nullptr; // "Camera Setup", with "10 bit capture"
    QAction* TenBit = nullptr;
    QWidget* SubframeButton = nullptr; // the subframe preview, for 752 x 480 frames only
    ImageView* Image = nullptr;
    QWidget* Canvas = nullptr; // holds the image; the region's outline is laid over it
};

// What a camera with a sensor and a depth of its own adds to the window:
// "Whole Sensor (W x H)" and "Region of Interest..." under the Resolution
// menu, "16-bit (camera's N bits)" beside "10 bit capture", the region's red
// outline while it is chosen, the frame size beside the frame rate, and the
// choices kept for the next start with the same camera. A camera without
// them (the QHY5V, the simulator at its defaults) gets none of this.
class SensorWindowItems : public QObject {
public:
    SensorWindowItems(AppContext& context, const SensorWindowControls& controls, QObject* parent);
    ~SensorWindowItems() override;

    // Adds the items the opened camera's driver offers. Once, after the
    // camera is open and the pointer tools are in place.
    void Offer();
    // Applies the choice stored for this camera. After the capture started.
    void Restore();

    // "  1936 x 1096" beside the frame rate, while the frame is not 752 x 480
    // on a camera that offers other windows; empty otherwise.
    QString FrameSizeNote() const;

    void WholeSensorClick();
    void RegionOfInterestClick();
    void NativeDepthClick(bool on);

    QAction* WholeSensor = nullptr;
    QAction* RegionOfInterest = nullptr;
    QAction* NativeDepth = nullptr;
    TRegionWindow* RegionWindow() const { return region_; }
    OutlineShape* RegionOutline() const { return outline_; }
    bool Dragging() const { return dragStart_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window as the capture thread was asked for it before choosing.
    struct Request {
        std::uint64_t At = 0;
        std::int32_t Width = 752;
        std::int32_t Height = 480;
        QAction* Checked = nullptr;
    };

    void Choose(const std::optional<SensorWindow>& window);
    void Store();
    void ShowOutline(const SensorWindow& region);
    void EndChoosing();
    void RegionChosen(const SensorWindow& region);
    void RegionRejected();
    // The sensor pixel under a point of the image, where the shown frame's
    // place on the sensor is known.
    std::optional<std::pair<int, int>> SensorPoint(const QPoint& onImage) const;
    bool ImageMouse(QEvent* event);

    AppContext& ctx_;
    SensorWindowControls c_;
    std::string camera_;
    TRegionWindow* region_ = nullptr;
    OutlineShape* outline_ = nullptr;
    std::optional<SensorWindow> placed_; // the window chosen, while one is
    Request before_;
    std::optional<std::pair<int, int>> dragStart_;
    SensorWindow beforeDrag_;
};

} // namespace orbicap
