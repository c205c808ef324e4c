/*
 * Turns the record options into filter steps and drives the wheel for them: one step per
 * recording, a wheel connected only when --wheel is given, and a move made before each recording
 * starts.
 */
#include "cli/FilterSteps.h"

#include "capture/IndiOption.h"
#include "session/FilterWheelUse.h"

#include <cstdio>
#include <cstdlib>

namespace orbicap {

std::vector<std::string> FilterSteps(const RecordOptions& options) {
    // A single step with an empty name, which TurnToFilter treats as leaving the wheel where it
    // is.
    if (options.Filters.empty())
        return {std::string()};
    return options.Filters;
}

Status ConnectOptionWheel(AppContext& context, const RecordOptions& options) {
    if (options.Wheel.empty())
        return Status();
    // When the variable is unset, an empty default server is passed and the wheel text must supply
    // its own.
    const char* cameraServer = std::getenv("ORBICAP_INDI_SERVER");
    const std::optional<WheelTarget> target =
        ParseWheelTarget(options.Wheel, cameraServer ? cameraServer : "");
    if (!target)
        return Status::Failure("The filter wheel \"" + options.Wheel +
                               "\" is not [HOST[:PORT]/]DEVICE");
    return ConnectFilterWheel(context, *target);
}

Status TurnToFilter(AppContext& context, const std::string& nameOrSlot) {
    // An empty name or no connected wheel is a success with no move.
    if (nameOrSlot.empty() || !context.Filter.Wheel)
        return Status();
    const Result<int> slot = FindFilter(*context.Filter.Wheel, nameOrSlot);
    if (slot.Failed())
        return slot.Outcome();
    std::fprintf(stderr, "Filter %s (slot %d)\n",
                 FilterLabel(*context.Filter.Wheel, slot.Value()).c_str(), slot.Value());
    return MoveFilterWheel(context, slot.Value());
}

} // namespace orbicap
