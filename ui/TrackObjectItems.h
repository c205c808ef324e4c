#pragma once

#include "capture/VideoCapture.h"
#include "recording/AVIExport.h"

#include <QMenu>
#include <QString>

#include <functional>

namespace orbicap {

// Adds "Track Object" to the "Camera Setup" menu: "Off" (checked at every
// start) and the square sizes. A size not smaller than the camera's frame is
// refused with a message, and the choice before it stays.
QMenu* AddTrackObjectMenu(QMenu* setup, TAVIExport& recorder, const TVideoCapture& capture,
                          std::function<void(const QString&)> showMessage);

} // namespace orbicap
