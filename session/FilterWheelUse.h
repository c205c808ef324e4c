#pragma once

#include "accessories/FilterWheel.h"
#include "capture/IndiOption.h"
#include "platform/Status.h"

#include <functional>
#include <memory>
#include <string>

namespace orbicap {

class AppContext;

// The filter wheel of a session, when one was asked for: the wheel, the slot
// it was last sent to, and how long a recording start waits for it.
struct FilterWheelUse {
    std::unique_ptr<FilterWheel> Wheel;
    int Target = 0; // slot last asked for; 0: none, the wheel stays where it is
    int ArrivalLimitMs = 30000;
    // Ends a wait for the wheel early (the headless recorder's Ctrl+C).
    std::function<bool()> StopWaiting;
};

// Connects the INDI filter wheel at target and hands it to UseFilterWheel.
Status ConnectFilterWheel(AppContext& context, const WheelTarget& target);

// Makes wheel the session's: from now on every recording start waits until
// the wheel stands at its slot and has the frames taken before that dropped,
// and names its files, capture log and FITS header after the filter.
void UseFilterWheel(AppContext& context, std::unique_ptr<FilterWheel> wheel);

// The slot of a filter given as the wheel names it (exactly, else ignoring
// letter case) or by its slot number; the failure lists the filters.
Result<int> FindFilter(const FilterWheel& wheel, const std::string& nameOrSlot);

// The name a slot carries ("Red"), or "slot N" for one the wheel has not.
std::string FilterLabel(const FilterWheel& wheel, int slot);

// Sends the wheel to slot (the window's Filter menu, the recorder's --filter).
Status MoveFilterWheel(AppContext& context, int slot);

// Waits, with the thread's events handled, until the wheel stands at its
// slot and a frame taken after that has come in. Fails with a message that
// names the wheel and the slot when the wheel does not get there within
// ArrivalLimitMs, reports a fault, or the wait is stopped. Sets the
// recorder's filter name when it succeeds.
Status WaitForFilterWheel(AppContext& context);

} // namespace orbicap
