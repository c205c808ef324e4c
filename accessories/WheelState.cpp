/*
 * Turns what a wheel device sends into displayable text and slot numbers. Clean decodes a bounded
 * prefix as UTF-8, keeps only shown characters, folds and trims blanks and stops at a character
 * budget. The filter and device cleaners differ only in budget and fallback.
 */
#include "WheelState.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>

namespace orbicap {

namespace {

// Enough of a name to find kMaxFilterNameChars characters in, however many
// blanks and control bytes come first.
constexpr std::size_t kBytesLooked = 4096;

bool Shown(char32_t c) {
    // Invalid bytes decode to this character, so they vanish from the name, and so does a real
    // U+FFFD.
    if (c == 0xFFFD) // what an invalid UTF-8 sequence decodes to
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

std::string Clean(std::string_view raw, std::size_t maxChars) {
    const QString text =
        QString::fromUtf8(raw.data(), static_cast<qsizetype>(std::min(raw.size(), kBytesLooked)));
    QString kept;
    bool blankPending = false;
    std::size_t chars = 0;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c)) { // tabs and line breaks too
            // Set only after a kept character, so leading blanks drop; a blank is written only
            // before a following shown character, so trailing ones drop too.
            blankPending = !kept.isEmpty();
            continue;
        }
        if (!Shown(c))
            continue;
        // Counts characters, not bytes, with room for the pending blank: with maxChars 32 and 31
        // kept, a blank and a letter need 33, so the name ends there.
        if (chars + (blankPending ? 2 : 1) > maxChars)
            break;
        if (blankPending) {
            kept += QLatin1Char(' ');
            ++chars;
            blankPending = false;
        }
        kept += QString::fromUcs4(&c, 1);
        ++chars;
    }
    return kept.toStdString();
}

} // namespace

std::string CleanFilterName(std::string_view raw, int slot) {
    std::string name = Clean(raw, kMaxFilterNameChars);
    if (name.empty())
        name = "Filter " + std::to_string(slot);
    return name;
}

std::vector<std::string> CleanFilterNames(const std::vector<std::string>& raw) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < raw.size() && i < kMaxFilters; ++i)
        names.push_back(CleanFilterName(raw[i], static_cast<int>(i + 1)));
    return names;
}

int CheckedSlot(double value, std::size_t filters) {
    if (!std::isfinite(value))
        return 0;
    const double whole = std::round(value);
    // Example: 2.9999999 rounds to 3 within 1e-6 and gives 3, while 2.5, 0 and filters + 1 give 0,
    // as does any value when there are no filters.
    if (std::fabs(value - whole) > 1e-6 || whole < 1 || whole > static_cast<double>(filters))
        return 0;
    return static_cast<int>(whole);
}

std::string CleanDeviceName(std::string_view raw) {
    return Clean(raw, 64);
}

} // namespace orbicap
