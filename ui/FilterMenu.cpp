/*
 * Builds the "Filter" submenu under the camera setup menu and keeps the status panel in step with
 * the filter wheel. Items are rebuilt from the wheel's names whenever those names differ from the
 * last list shown, and each item calls FilterClick with its 1-based slot. A pending target slot
 * wins over the wheel's reported slot, both for the check mark and for the status text. While the
 * wheel moves, a 100 ms timer keeps calling ShowStatus until the wheel reports arrival or a fault,
 * and either one stops the timer.
 */
#include "ui/FilterMenu.h"

#include "session/FilterWheelUse.h"

#include <QAction>

namespace orbicap {

namespace {

// Poll period of ShowStatus while the wheel is still moving.
constexpr int kWatchMs = 100;

// A menu caption shows "&" as a mnemonic mark unless it is doubled.
QString Caption(const std::string& name) {
    // For example "R&G" becomes "R&&G", which the menu displays as "R&G".
    return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

FilterMenu::FilterMenu(AppContext& context, QMenu* cameraSetup, QLabel* statusPanel,
                       std::function<void(const QString&)> showMessage)
    : QObject(cameraSetup), ctx_(context), status_(statusPanel),
      showMessage_(std::move(showMessage)) {
    cameraSetup->addSeparator();
    menu_ = cameraSetup->addMenu(QStringLiteral("Filter"));
    menu_->setObjectName(QStringLiteral("Filter1"));
    group_ = new QActionGroup(menu_);
    // Refreshing just before each opening makes the names, the check mark and the lock match the
    // state at that moment.
    connect(menu_, &QMenu::aboutToShow, this, [this] { Refresh(); });
    connect(&watch_, &QTimer::timeout, this, [this] { ShowStatus(); });
    Rebuild();
    ShowStatus();
}

void FilterMenu::Rebuild() {
    const FilterWheel& wheel = *ctx_.Filter.Wheel;
    shownNames_ = wheel.Names();
    // Old items leave both the group and the menu before deletion, so group_->actions() holds only
    // the new items, in slot order, which Refresh relies on.
    for (QAction* item : group_->actions()) {
        group_->removeAction(item);
        menu_->removeAction(item);
        delete item;
    }
    for (std::size_t i = 0; i < shownNames_.size(); ++i) {
        // Slots are 1-based: index 0 is slot 1 and item "Filter1".
        const int slot = static_cast<int>(i + 1);
        QAction* item = menu_->addAction(Caption(shownNames_[i]));
        item->setObjectName(QStringLiteral("Filter%1").arg(slot));
        item->setCheckable(true);
        group_->addAction(item);
        connect(item, &QAction::triggered, this, [this, slot] { FilterClick(slot); });
    }
}

void FilterMenu::Refresh() {
    if (ctx_.Filter.Wheel->Names() != shownNames_)
        Rebuild();
    // A nonzero Target is a requested move and is checked at once; with Target 3 while the wheel
    // still reports 1, item 3 is checked.
    const int at = ctx_.Filter.Target != 0 ? ctx_.Filter.Target : ctx_.Filter.Wheel->CurrentSlot();
    const bool locked = ctx_.Control.Recording();
    const QList<QAction*> items = group_->actions();
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setChecked(i + 1 == at);
        items[i]->setEnabled(!locked);
    }
}

void FilterMenu::FilterClick(int slot) {
    // A click has already moved the check mark inside the exclusive group, so Refresh has to move
    // it back.
    if (ctx_.Control.Recording()) {
        Refresh(); // the check mark goes back where the wheel is
        return;
    }
    // A failed move is reported through the message callback, and the menu and status are
    // refreshed in either case.
    if (const Status moved = MoveFilterWheel(ctx_, slot); moved.Failed())
        showMessage_(QString::fromStdString(moved.Message()));
    Refresh();
    ShowStatus();
}

void FilterMenu::ShowStatus() {
    const FilterWheel& wheel = *ctx_.Filter.Wheel;
    const int slot = ctx_.Filter.Target != 0 ? ctx_.Filter.Target : wheel.CurrentSlot();
    const QString name = QString::fromStdString(FilterLabel(wheel, slot));
    const std::string fault = wheel.Fault();
    // A fault takes precedence over arrival, and both end the polling.
    if (!fault.empty()) {
        status_->setText(
            QStringLiteral("Filter: %1 (%2)").arg(name, QString::fromStdString(fault)));
        watch_.stop();
    } else if (wheel.Arrived()) {
        status_->setText(QStringLiteral("Filter: %1").arg(name));
        watch_.stop();
    } else {
        status_->setText(QStringLiteral("Filter: %1 (moving)").arg(name));
        // The timer starts only if it is idle, so repeated calls during a move keep the running
        // interval.
        if (!watch_.isActive())
            watch_.start(kWatchMs);
    }
}

} // namespace orbicap
