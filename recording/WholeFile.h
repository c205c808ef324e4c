#pragma once

#include "platform/Status.h"

#include <string>

namespace orbicap {

// Writes text to a new file at path so that the file is either whole or
// absent: the text goes to a temporary file beside it, reaches the disk, and
// is renamed into place only while nothing has the name. A name that is
// taken by then (a file, a folder, a link) is never replaced: the answer
// says so (Status::IsNameTaken) and the temporary file is removed. what
// names the file in messages ("the capture log").
Status WriteWholeNewFile(const std::string& path, const std::string& text, const char* what);

} // namespace orbicap
