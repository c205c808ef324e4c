/*
 * Checks a FITS BLOB's header, and the size of a raw stream frame, before anything is allocated
 * for them. CheckFits walks the BLOB in 80-character cards until END, and SizeCards keeps the
 * first BITPIX, NAXIS, NAXIS1 and NAXIS2 it meets. It then runs its tests in a fixed order,
 * reports the first one that fails as a BlobFault, and otherwise derives where the data starts and
 * how many bytes it needs. DeclaredSensor turns a server's sensor size into bounds.
 * CheckStreamSize measures a stream frame against 16-bit samples of those bounds, and
 * StreamSampleBytes infers the sample width from the byte count.
 */
#include "BlobCheck.h"

#include <string_view>

namespace orbicap::indi {

namespace {

// A header card is 80 characters, and the header and the data each fill whole 2880-byte blocks of
// 36 cards.
constexpr std::size_t kCard = 80;
constexpr std::size_t kBlock = 2880;
// More axes than FITS allows; nothing of ours reads past NAXIS2 anyway.
constexpr long long kMostAxes = 999;
// Far beyond any value the checks accept, and far from overflowing.
constexpr long long kLargestWhole = 1'000'000'000'000'000LL;

std::string Text(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The keyword of a card: its first eight characters without the trailing
// blanks.
std::string_view Keyword(std::string_view card) {
    // For "END" padded with blanks to eight characters, this yields "END".
    std::string_view key = card.substr(0, 8);
    while (!key.empty() && key.back() == ' ')
        key.remove_suffix(1);
    return key;
}

// The value of a "KEY     = value / comment" card where it is a whole number.
std::optional<long long> WholeValue(std::string_view card) {
    if (card.substr(8, 2) != "= ")
        return std::nullopt;
    std::string_view text = card.substr(10);
    // Everything from the first '/' on is comment, so "NAXIS1  =   640 / width" yields "640".
    if (const std::size_t comment = text.find('/'); comment != std::string_view::npos)
        text = text.substr(0, comment);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    // Only one sign is taken, and a sign with no digits after it leaves text empty, which gives no
    // value.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    // Any character that is not a digit rejects the value, so "16.0", "1 6" and "1E3" are not
    // whole numbers.
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Testing after each digit keeps value below ten times the limit, well inside long long,
        // so an over-long string of digits is rejected instead of wrapping.
        if (value > kLargestWhole)
            return std::nullopt;
    }
    return negative ? -value : value;
}

// True when the first non-blank character after "= " is 'T'.
bool IsLogicalTrue(std::string_view card) {
    if (card.substr(8, 2) != "= ")
        return false;
    const std::size_t start = card.find_first_not_of(' ', 10);
    return start != std::string_view::npos && card[start] == 'T';
}

// The first card of each keyword the size of the image depends on.
struct SizeCards {
    std::optional<long long> bitpix;
    std::optional<long long> axes;
    std::optional<long long> width;
    std::optional<long long> height;
    // A seen flag is set even when its value failed to parse, so a later card with the same
    // keyword cannot stand in for a broken first one.
    bool sawBitpix = false;
    bool sawAxes = false;
    bool sawWidth = false;
    bool sawHeight = false;

    void Take(std::string_view card) {
        const std::string_view key = Keyword(card);
        // key is a string_view, so it must equal name exactly: an "NAXIS" card does not match
        // "NAXIS1".
        auto take = [&](const char* name, bool& seen, std::optional<long long>& value) {
            if (key == name && !seen) {
                seen = true;
                value = WholeValue(card);
            }
        };
        take("BITPIX", sawBitpix, bitpix);
        take("NAXIS", sawAxes, axes);
        take("NAXIS1", sawWidth, width);
        take("NAXIS2", sawHeight, height);
    }
};

BlobFault Broken(const char* keyword) {
    return {"broken FITS header",
            std::string("the FITS header's ") + keyword + " is missing or not a whole number"};
}

} // namespace

std::optional<FrameBounds> DeclaredSensor(std::optional<double> sensorWidth,
                                          std::optional<double> sensorHeight) {
    auto usable = [](std::optional<double> side) {
        return side && *side >= 1 && *side <= kLargestFrameSide;
    };
    if (!usable(sensorWidth) || !usable(sensorHeight))
        return std::nullopt;
    return FrameBounds{static_cast<int>(*sensorWidth), static_cast<int>(*sensorHeight)};
}

std::optional<FitsLayout> CheckFits(const void* data, std::size_t bytes, const FrameBounds& bounds,
                                    BlobFault& fault) {
    // A null data pointer counts as zero bytes, so it fails the block-length test that comes next.
    const std::string_view file(static_cast<const char*>(data), data ? bytes : 0);
    if (file.size() < kBlock) {
        fault = {"FITS header cut short", "a FITS BLOB of " + std::to_string(file.size()) +
                                              " bytes is shorter than one 2880-byte header block"};
        return std::nullopt;
    }
    // SIMPLE must be the very first card.
    if (Keyword(file.substr(0, kCard)) != "SIMPLE" || !IsLogicalTrue(file.substr(0, kCard))) {
        fault = {"not FITS", "a BLOB sent as FITS does not begin with SIMPLE = T"};
        return std::nullopt;
    }
    SizeCards cards;
    std::size_t end = 0; // just past the END card
    // The scan runs through the whole BLOB and not just the first block, so a header spread over
    // several blocks is read. A card is read only while all 80 of its characters are there.
    for (std::size_t at = 0; at + kCard <= file.size(); at += kCard) {
        const std::string_view card = file.substr(at, kCard);
        if (Keyword(card) == "END") {
            end = at + kCard;
            break;
        }
        cards.Take(card);
    }
    // END can never be the first card, because that one was checked to be SIMPLE, so an end of 0
    // can only mean that no END was found.
    if (end == 0) {
        fault = {"FITS header cut short", "the FITS header has no END card in the " +
                                              std::to_string(file.size()) + " bytes of the BLOB"};
        return std::nullopt;
    }
    if (!cards.bitpix) {
        fault = Broken("BITPIX");
        return std::nullopt;
    }
    // NAXIS is range-checked before it is compared with 2, so the message built below prints no
    // absurd count.
    if (!cards.axes || *cards.axes < 0 || *cards.axes > kMostAxes) {
        fault = Broken("NAXIS");
        return std::nullopt;
    }
    if (*cards.bitpix != 8 && *cards.bitpix != 16) {
        fault = {"FITS image not of 8 or 16-bit samples", "a FITS image of BITPIX " +
                                                              std::to_string(*cards.bitpix) +
                                                              " is not a camera frame"};
        return std::nullopt;
    }
    if (*cards.axes != 2) {
        fault = {"FITS image not a plane", "a FITS image of " + std::to_string(*cards.axes) +
                                               (*cards.axes == 1 ? " axis" : " axes") +
                                               " is not a camera frame"};
        return std::nullopt;
    }
    if (!cards.width || !cards.height) {
        // Where both are missing, NAXIS1 is the one named.
        fault = Broken(cards.width ? "NAXIS2" : "NAXIS1");
        return std::nullopt;
    }
    const long long width = *cards.width;
    const long long height = *cards.height;
    if (width < 1 || height < 1) {
        fault = {"broken FITS header", "a FITS image of " + std::to_string(width) + " x " +
                                           std::to_string(height) + " has no pixels"};
        return std::nullopt;
    }
    if (width > bounds.width || height > bounds.height) {
        // Bounds equal to the ceiling on both sides get the driver-limit wording. This includes a
        // declared sensor of exactly that size.
        const bool ceiling =
            bounds.width == kLargestFrameSide && bounds.height == kLargestFrameSide;
        fault = {"FITS image larger than the sensor",
                 "a FITS image of " + std::to_string(width) + " x " + std::to_string(height) +
                     " is larger than " +
                     (ceiling ? Text(bounds.width, bounds.height) + ", the most this driver takes"
                              : "the sensor's " + Text(bounds.width, bounds.height))};
        return std::nullopt;
    }
    FitsLayout layout;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.bitpix = static_cast<int>(*cards.bitpix);
    // Rounded up to a whole block: with END as the 40th card, end is 3200 and dataOffset is 5760.
    layout.dataOffset = (end + kBlock - 1) / kBlock * kBlock;
    // For example, 640 x 480 at 16 bits needs 614400 bytes. Both sides are at most the bounds, so
    // the product stays small.
    layout.dataBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                       static_cast<std::size_t>(layout.bitpix / 8);
    // dataOffset is compared first, so the subtraction that follows cannot wrap below zero.
    if (layout.dataOffset > file.size() || file.size() - layout.dataOffset < layout.dataBytes) {
        const std::size_t held =
            file.size() > layout.dataOffset ? file.size() - layout.dataOffset : 0;
        fault = {"FITS image cut short",
                 "a FITS image of " + Text(layout.width, layout.height) + " at " +
                     std::to_string(layout.bitpix) + " bits needs " +
                     std::to_string(layout.dataBytes) + " bytes of data after its " +
                     std::to_string(layout.dataOffset) + "-byte header; the BLOB holds " +
                     std::to_string(held)};
        return std::nullopt;
    }
    return layout;
}

std::optional<BlobFault> CheckStreamSize(std::size_t bytes, const FrameBounds& bounds) {
    // This is the size of a full frame of 16-bit samples: 1280 x 960 bounds allow up to 2457600
    // bytes.
    const std::size_t largest =
        static_cast<std::size_t>(bounds.width) * static_cast<std::size_t>(bounds.height) * 2;
    if (bytes == 0)
        return BlobFault{"empty stream frame", "a stream frame of 0 bytes"};
    if (bytes > largest)
        return BlobFault{"stream frame larger than the sensor",
                         "a stream frame of " + std::to_string(bytes) + " bytes is larger than " +
                             Text(bounds.width, bounds.height) + " samples of 16 bits"};
    return std::nullopt;
}

// For a 640 x 480 window, 307200 bytes gives 1, 614400 gives 2, and any other size, or a window
// with a side below 1, gives 0.
int StreamSampleBytes(std::size_t bytes, int width, int height) {
    if (width < 1 || height < 1)
        return 0;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (bytes == pixels)
        return 1;
    if (bytes == 2 * pixels)
        return 2;
    return 0;
}

} // namespace orbicap::indi
