/*
 * Builds and searches output names. SplitExtension takes the last four characters as an
 * upper-cased extension, and RecordingFileName puts the padded number before it.
 * NextRecordingNumber and NextFrameFileName step the number upward until an lstat test finds the
 * name free, and for recordings every tested AVI part of it too. CaptureNaming holds the folder
 * and base name that are chosen separately and joins them back into a capture file name.
 */
#include "FileName.h"

#include <cstdio>
#include <sys/stat.h>

namespace orbicap {

namespace {

// Parts 0 to 99 are tested; a part numbered 100 or more does not block a number.
constexpr int kAviPartsTested = 100;

struct SplitName {
    std::string_view Base; // the name less its extension
    std::string Ext;       // the last four characters, upper case
};

SplitName SplitExtension(std::string_view name) {
    // A name shorter than four characters becomes all extension with an empty base.
    const std::size_t cut = name.size() >= 4 ? name.size() - 4 : 0;
    SplitName split{name.substr(0, cut), std::string(name.substr(cut))};
    for (char& c : split.Ext) {
        // ASCII-only and locale-free: "x.ser" gives ".SER".
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return split;
}

std::string_view Trim(std::string_view text) {
    // Every byte up to the space, control characters included, is trimmed; the unsigned compare
    // keeps bytes above 127, such as UTF-8.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Drops trailing "/" but keeps a lone "/" (the root).
std::string_view StripFolderSlashes(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    return folder;
}

} // namespace

std::string Pad5(int n) {
    char text[16];
    // E.g. 42 gives "00042" and 123456 gives "123456"; 16 bytes hold any int.
    std::snprintf(text, sizeof text, "%05d", n);
    return text;
}

bool FileExists(const std::string& path) {
    // lstat: a link takes its name even when it points nowhere.
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string RecordingFileName(std::string_view captureFileName, int n, std::string_view ext) {
    std::string name(captureFileName);
    name += '_';
    name += Pad5(n);
    name += ext;
    return name;
}

std::string AviPartFileName(std::string_view recordingFileName, int part) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-PART%d.AVI", part);
    // Cut by length, whatever the extension: "A_00003.AVI" part 2 gives "A_00003-PART2.AVI".
    return std::string(SplitExtension(recordingFileName).Base) + suffix;
}

bool AviPartsExist(std::string_view name) {
    for (int part = 0; part < kAviPartsTested; ++part) {
        if (FileExists(AviPartFileName(name, part))) {
            return true;
        }
    }
    return false;
}

int NextRecordingNumber(std::string_view name, int from) {
    const SplitName split = SplitExtension(name);
    int n = from;
    for (;;) {
        const std::string candidate = RecordingFileName(split.Base, n, split.Ext);
        // A SER candidate is also skipped when the same number has AVI parts, so a SER and an AVI
        // recording never share a number.
        if (!FileExists(candidate) && !AviPartsExist(candidate)) {
            return n;
        }
        ++n;
    }
}

std::string NextFrameFileName(std::string_view name, int& frameFileNumber) {
    const SplitName split = SplitExtension(name);
    std::string candidate = RecordingFileName(split.Base, frameFileNumber, split.Ext);
    // The caller's counter is advanced past every taken name, so FIT and BMP files share one
    // sequence.
    while (FileExists(candidate)) {
        candidate = RecordingFileName(split.Base, ++frameFileNumber, split.Ext);
    }
    return candidate;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder yields "/" + name.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

void CaptureNaming::PrepareNameWindow(std::string_view captureFileName) {
    const std::string_view name = Trim(captureFileName);
    if (name.empty()) {
        return;
    }
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) {
        CaptureFolder.clear();
        BaseName = std::string(name);
        return;
    }
    // slash + 1 keeps the slash, so "/x" gives the root "/" instead of an empty folder, and "a//b"
    // gives "a" after stripping.
    CaptureFolder = std::string(StripFolderSlashes(name.substr(0, slash + 1)));
    BaseName = std::string(name.substr(slash + 1));
}

std::optional<std::string> CaptureNaming::ApplyCaptureName() const {
    // A bare name from PrepareNameWindow leaves the folder empty, so nothing is applied until a
    // folder is chosen.
    if (BaseName.empty() || CaptureFolder.empty()) {
        return std::nullopt;
    }
    return JoinPath(CaptureFolder, BaseName);
}

std::optional<std::string> CaptureNaming::SetCaptureLocation(std::string_view path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // The folder is kept even without a base name; a capture file name is returned only once both
    // are set.
    CaptureFolder = std::string(StripFolderSlashes(path));
    if (BaseName.empty()) {
        return std::nullopt;
    }
    return JoinPath(CaptureFolder, BaseName);
}

} // namespace orbicap
