/*
 * Reduces a filter name to ASCII letters, digits, '-' and '_', and appends a filter to a capture
 * file name after an underscore, leaving the name unchanged without one.
 */
#include "FilterName.h"

namespace orbicap {

std::string FileFilterName(std::string_view name) {
    std::string kept;
    for (const char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_')
            kept += c;
    return kept;
}

std::string FilteredCaptureName(std::string_view captureFileName, std::string_view filter) {
    std::string name(captureFileName);
    if (!filter.empty()) {
        name += '_';
        name += filter;
    }
    return name;
}

} // namespace orbicap
