/*
 * Builds a "Track Object" submenu with one checkable item for "Off" (size 0) and one per entry of
 * kTrackSizes, each carrying its size as item data in an exclusive QActionGroup. The item equal to
 * recorder.TrackSize starts checked. On a trigger, a size that TrackSizeFits rejects for the
 * capture frame is refused and reported. Off, or any size that fits, is written to
 * recorder.TrackSize.
 */
#include "ui/TrackObjectItems.h"

#include "pipeline/TrackingCrop.h"

#include <QActionGroup>

namespace orbicap {

QMenu* AddTrackObjectMenu(QMenu* setup, TAVIExport& recorder, const TVideoCapture& capture,
                          std::function<void(const QString&)> showMessage) {
    QMenu* menu = setup->addMenu(QStringLiteral("Track Object"));
    menu->setObjectName(QStringLiteral("TrackObject1"));
    auto* group = new QActionGroup(menu);
    auto add = [&](const QString& caption, const QString& name, int size) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        item->setCheckable(true);
        item->setChecked(size == recorder.TrackSize);
        item->setData(size);
        group->addAction(item);
        return item;
    };
    add(QStringLiteral("Off"), QStringLiteral("TrackOff1"), 0);
    for (const int size : kTrackSizes)
        add(QStringLiteral("%1 x %1").arg(size), QStringLiteral("Track%1").arg(size), size);
    QObject::connect(
        group, &QActionGroup::triggered, menu,
        [&recorder, &capture, group, showMessage](QAction* item) {
            const int size = item->data().toInt();
            const int width = capture.CaptureWidth;
            const int height = capture.CaptureHeight;
            // Off (size 0) skips the fit check and is always accepted.
            if (size > 0 && !TrackSizeFits(size, width, height)) {
                // The exclusive group has already checked the clicked item, so checks are reset
                // from the unchanged TrackSize to show the choice still in use.
                for (QAction* other : group->actions())
                    other->setChecked(other->data().toInt() == recorder.TrackSize);
                if (showMessage)
                    showMessage(QStringLiteral("The tracking square of %1 x %1 does not fit in the "
                                               "camera frame of %2 x %3: choose a smaller one.")
                                    .arg(size)
                                    .arg(width)
                                    .arg(height));
                return;
            }
            recorder.TrackSize = size;
        });
    return menu;
}

} // namespace orbicap
