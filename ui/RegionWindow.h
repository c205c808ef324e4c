#pragma once

#include "capture/SensorWindow.h"

#include <QDialog>
#include <QSpinBox>

#include <functional>

namespace orbicap {

// "Region of Interest": the corner and size of a window on the sensor, typed
// here or dragged on the live image while the window is open. Values snap to
// even coordinates inside the sensor. OK takes the region; Cancel, Escape or
// closing the window leaves everything as it was.
class TRegionWindow : public QDialog {
public:
    explicit TRegionWindow(QWidget* parent = nullptr);

    // Opens on the given sensor with the given region.
    void Begin(const CameraCapabilities& caps, const SensorWindow& region);
    // The region as it stands, snapped.
    SensorWindow Region() const;
    // Shows a region (a drag's) without raising Changed.
    void Show(const SensorWindow& region);

    std::function<void(const SensorWindow&)> Changed;
    std::function<void(const SensorWindow&)> Accepted;
    std::function<void()> Rejected;

    QSpinBox* X = nullptr;
    QSpinBox* Y = nullptr;
    QSpinBox* W = nullptr;
    QSpinBox* H = nullptr;

protected:
    void done(int result) override;

private:
    void Edited();
    void Snap();

    CameraCapabilities caps_;
};

} // namespace orbicap
