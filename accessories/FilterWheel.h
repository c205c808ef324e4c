#pragma once

#include "platform/Status.h"

#include <string>
#include <vector>

namespace orbicap {

// A filter wheel the program turns itself. Slots count from 1, as wheels
// number them. Every call comes from the window thread; an implementation
// that hears from a device on another thread keeps what it heard under a lock.
class FilterWheel {
public:
    virtual ~FilterWheel() = default;

    // The wheel as messages name it ("Filter Simulator").
    virtual std::string Name() const = 0;
    // The filters by slot, slot 1 first, as checked and kept by the wheel:
    // printable text, never empty (a slot without a name is "Filter N").
    virtual std::vector<std::string> Names() const = 0;
    // The slot the wheel reports, 0 while it reports none of Names().
    virtual int CurrentSlot() const = 0;
    // Turns the wheel to slot; refused for a slot the wheel does not have.
    virtual Status Move(int slot) = 0;
    // The wheel stands still at the slot last asked for (or, with nothing
    // asked, at the slot it reports): the device said so after the request.
    virtual bool Arrived() const = 0;
    // Why the wheel cannot arrive (it refused the slot, the device or its
    // server went away); empty while nothing is wrong.
    virtual std::string Fault() const = 0;
};

} // namespace orbicap
