/*
 * Limits the messages about dropped BLOBs, keyed by fault kind. The first BLOB of a kind shows its
 * reason, later ones are counted, and a count is shown once interval_ has passed since that kind's
 * last line. Close flushes every pending count and forgets every kind.
 */
#include "DropReport.h"

namespace orbicap::indi {

std::string DropReport::CountLine(const std::string& kind, int count) {
    return std::to_string(count) + (count == 1 ? " more BLOB" : " more BLOBs") + " dropped (" +
           kind + ")";
}

std::vector<std::string> DropReport::Drop(const BlobFault& fault, Clock::time_point now) {
    // try_emplace adds an empty Kind only for an unseen kind, and first says whether this call
    // added it.
    const auto [at, first] = kinds_.try_emplace(fault.kind);
    Kind& kind = at->second;
    if (first) {
        kind.shownAt = now;
        return {"BLOB dropped: " + fault.reason};
    }
    ++kind.unshown;
    // With a 10 s interval, drops at 0, 3 and 12 s show the reason, then nothing, then "2 more
    // BLOBs dropped".
    if (now - kind.shownAt < interval_)
        return {};
    kind.shownAt = now;
    const int count = kind.unshown;
    kind.unshown = 0;
    return {CountLine(fault.kind, count)};
}

std::vector<std::string> DropReport::Close() {
    std::vector<std::string> lines;
    for (const auto& [name, kind] : kinds_)
        if (kind.unshown > 0)
            lines.push_back(CountLine(name, kind.unshown));
    kinds_.clear();
    return lines;
}

} // namespace orbicap::indi
