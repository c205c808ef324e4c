#pragma once

#include <string>
#include <string_view>

namespace orbicap {

// A filter's name as file names, capture logs and FITS headers carry it:
// ASCII letters, digits, "-" and "_" are kept, everything else is dropped
// ("H-alpha 7nm" gives "H-alpha7nm").
std::string FileFilterName(std::string_view name);

// Where recordings through a filter go: the capture file name, "_" and the
// filter ("/obs/CAPTURE" and "Red" give "/obs/CAPTURE_Red", so the files are
// CAPTURE_Red_00000.SER, ... numbered apart from those of other filters).
// Without a filter, the capture file name itself.
std::string FilteredCaptureName(std::string_view captureFileName, std::string_view filter);

} // namespace orbicap
