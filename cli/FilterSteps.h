#pragma once

#include "cli/RecordOptions.h"
#include "platform/Status.h"
#include "session/AppContext.h"

#include <string>
#include <vector>

namespace orbicap {

// The recordings orbicap-record makes, by filter: one per --filters entry,
// the --filter, or one with the wheel (if any) left where it is (an empty
// name).
std::vector<std::string> FilterSteps(const RecordOptions& options);

// Connects the wheel the options name, on the camera's INDI server unless
// they name one. Nothing to do without --wheel.
Status ConnectOptionWheel(AppContext& context, const RecordOptions& options);

// Turns the wheel to the filter given by name or slot; the recording start
// then waits for it. Nothing to do for an empty name.
Status TurnToFilter(AppContext& context, const std::string& nameOrSlot);

} // namespace orbicap
