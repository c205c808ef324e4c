#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbicap {

// What a wheel device says of itself is input from the network: names of any
// length and bytes, slot numbers of any value. These keep what is usable.

// More slots than any wheel has; a device that lists more is cut off here.
inline constexpr std::size_t kMaxFilters = 64;
// Characters of a filter name kept for menus, messages and file names.
inline constexpr std::size_t kMaxFilterNameChars = 32;

// The name of slot `slot` as shown: the device's text decoded as UTF-8, with
// control and unassigned characters dropped, blanks folded and trimmed, cut
// to kMaxFilterNameChars; "Filter N" when nothing is left.
std::string CleanFilterName(std::string_view raw, int slot);

// The names of the first kMaxFilters slots, cleaned.
std::vector<std::string> CleanFilterNames(const std::vector<std::string>& raw);

// The slot a reported value stands for: a whole number from 1 to filters
// (allowing for the rounding of a number format), else 0.
int CheckedSlot(double value, std::size_t filters);

// A device or server name in a message: cleaned like a filter name, longer.
std::string CleanDeviceName(std::string_view raw);

enum class SlotState { Idle, Ok, Busy, Alert };

// The wheel as its device last described it.
struct WheelState {
    bool Connected = false;
    bool HasNames = false;
    bool HasSlot = false;
    std::vector<std::string> Names; // cleaned, slot 1 first
    double SlotValue = 0;           // as reported; CheckedSlot makes it a slot
    SlotState State = SlotState::Idle;
    std::uint64_t SlotUpdates = 0; // rises with every FILTER_SLOT the device sends
    std::string Gone;              // why the device or its server went away

    int Slot() const { return CheckedSlot(SlotValue, Names.size()); }
};

} // namespace orbicap
