#pragma once

#include "session/AppContext.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace orbicap {

// "Camera Setup" ▸ "Filter", while a filter wheel is in use: the wheel's
// filters by name, the one it stands at checked. Choosing one turns the
// wheel; the status bar's second panel says "Filter: NAME (moving)" until the
// wheel reports the slot reached, then "Filter: NAME". The items are locked
// while a recording runs, so that no frame of it is taken through a moving
// wheel.
class FilterMenu : public QObject {
public:
    FilterMenu(AppContext& context, QMenu* cameraSetup, QLabel* statusPanel,
               std::function<void(const QString&)> showMessage);

    QMenu* Menu() const { return menu_; }
    // The item of slot `slot` chosen (items "Filter1", "Filter2", ...).
    void FilterClick(int slot);

private:
    void Rebuild(); // the names may change while the program runs
    void Refresh(); // checks, locks and the status text
    void ShowStatus();

    AppContext& ctx_;
    QMenu* menu_;
    QLabel* status_;
    std::function<void(const QString&)> showMessage_;
    QActionGroup* group_;
    std::vector<std::string> shownNames_;
    QTimer watch_; // follows the wheel while it moves
};

} // namespace orbicap
