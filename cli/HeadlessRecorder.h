#pragma once

#include "cli/RecordOptions.h"

#include <string>

namespace orbicap {

// Runs one recording as orbicap-record does and returns the exit status:
// 0 when the recording completed, 1 on any failure, 2 when the camera cannot
// give the window or depth asked for (the message names what it offers).
int RunHeadlessRecording(const RecordOptions& options, const std::string& executableDir);

} // namespace orbicap
