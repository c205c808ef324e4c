// Checking and reading the image of a FITS transfer from memory. The
// fixtures are written card by card here, independent of the library that
// reads them, and each lies in a buffer of exactly its size, so that a read
// beyond it shows under the address sanitizer.
#include "FitsFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace orbicap::indi {
namespace {

// Builds a FITS file in memory: each card is padded with spaces to 80 characters, an END card
// follows, and the header is padded with spaces to a whole number of 2880-byte blocks. The data is
// then appended and the whole file padded with zero bytes to a block boundary. For example, seven
// cards plus END take 640 bytes, so the header becomes 2880 bytes, and 12 data bytes make the file
// 5760.
std::vector<std::uint8_t> Fits(const std::vector<std::string>& cards,
                               const std::vector<std::uint8_t>& data) {
    std::string header;
    for (const std::string& card : cards) {
        std::string padded = card;
        padded.resize(80, ' ');
        header += padded;
    }
    // The END card is the three letters followed by 77 spaces, one full 80-character card.
    header += std::string("END").append(77, ' ');
    // Rounds up to the next multiple of 2880: (640 + 2879) / 2880 = 1 block, so 2880 bytes. A
    // header of exactly 2880 bytes stays one block.
    header.resize((header.size() + 2879) / 2880 * 2880, ' ');
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), data.begin(), data.end());
    // The zero padding means a test that wants the data to end the buffer has to cut it off again,
    // as Cut and the resize below do.
    file.resize((file.size() + 2879) / 2880 * 2880, 0);
    return file;
}

// The keyword is left-justified in eight columns, followed by "= " and the value right-justified
// in 20 columns, giving 30 characters for values of up to 20. A longer value, such as the 23-digit
// one below, widens the card instead of being cut. snprintf stops at 80 characters.
std::string Card(const char* key, const std::string& value) {
    char card[81];
    std::snprintf(card, sizeof card, "%-8s= %20s", key, value.c_str());
    return card;
}

TEST(FitsFrame, ReadsUnsignedWordsAndBytesInFileOrder) {
    // Unsigned 16-bit samples are stored as signed words offset by BZERO.
    const std::vector<std::uint16_t> values{0, 1, 1023, 32768, 65000, 65535};
    std::vector<std::uint8_t> words;
    for (const std::uint16_t v : values) {
        // The subtraction wraps in 16 bits: 0 is stored as 0x8000 and 65535 as 0x7FFF. These are
        // the signed words that BZERO 32768 turns back into the original values.
        const auto stored = static_cast<std::uint16_t>(v - 32768);
        words.push_back(static_cast<std::uint8_t>(stored >> 8)); // big-endian
        words.push_back(static_cast<std::uint8_t>(stored & 0xff));
    }
    const auto file16 =
        Fits({Card("SIMPLE", "T"), Card("BITPIX", "16"), Card("NAXIS", "2"), Card("NAXIS1", "3"),
              Card("NAXIS2", "2"), Card("BZERO", "32768"), Card("BSCALE", "1")},
             words);
    FitsFrame frame;
    BlobFault fault;
    // The bounds are left at their default here. The cases below show that the default accepts up
    // to 16384 x 16384.
    ASSERT_TRUE(DecodeFits(file16.data(), file16.size(), {}, frame, fault)) << fault.reason;
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.bitpix, 16);
    // The samples come back as the unsigned values, in the order they were written, row after row.
    EXPECT_EQ(frame.samples, values);

    // A transfer that ends with the data, without filling its last block.
    auto file8 = Fits({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                       Card("NAXIS1", "2"), Card("NAXIS2", "2")},
                      {9, 0, 255, 128});
    // Keeps the 2880-byte header and the four data bytes and drops the zero padding, so the data
    // runs right up to the end of the buffer.
    file8.resize(2880 + 4);
    file8.shrink_to_fit();
    ASSERT_TRUE(DecodeFits(file8.data(), file8.size(), {}, frame, fault)) << fault.reason;
    EXPECT_EQ(frame.bitpix, 8);
    // 8-bit samples widen to 16 bits unchanged, including 255 and 128.
    EXPECT_EQ(frame.samples, (std::vector<std::uint16_t>{9, 0, 255, 128}));
}

// A two-axis image whose data bytes are all 7. With dataBytes 0 the file is its 2880-byte header
// alone.
std::vector<std::uint8_t> Image(const std::string& width, const std::string& height,
                                const std::string& bitpix = "8", std::size_t dataBytes = 0) {
    return Fits({Card("SIMPLE", "T"), Card("BITPIX", bitpix), Card("NAXIS", "2"),
                 Card("NAXIS1", width), Card("NAXIS2", height)},
                std::vector<std::uint8_t>(dataBytes, 7));
}

// Takes its own copy of the file and truncates it to the given size. Asking the vector to give up
// its spare capacity lets the sanitizer catch reads past the cut.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> file, std::size_t bytes) {
    file.resize(bytes);
    file.shrink_to_fit();
    return file;
}

struct FitsCase {
    const char* name;
    std::vector<std::uint8_t> file;
    // Either the default bounds or a declared sensor.
    FrameBounds bounds;
    const char* kind;   // nullptr: a frame to read
    const char* reason; // a part of what is said about it
};

std::vector<FitsCase> FitsCases() {
    // Five cards plus 40 HISTORY cards plus END is 46 × 80 = 3680 bytes, so the header spans two
    // blocks (5760 bytes) before the 12 data bytes.
    std::vector<std::string> manyCards{Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                                       Card("NAXIS1", "4"), Card("NAXIS2", "3")};
    for (int i = 0; i < 40; ++i)
        manyCards.push_back(Card("HISTORY", "'a card'"));
    // Thirty-six cards fill one 2880-byte block exactly. Because this is built without Fits, no
    // END card is added.
    std::vector<std::string> noEnd;
    for (int i = 0; i < 36; ++i)
        noEnd.push_back(i == 0 ? Card("SIMPLE", "T") : Card("COMMENT", "'x'"));
    std::string noEndText;
    // The card is taken by value, so the padding to 80 characters does not change noEnd.
    for (std::string card : noEnd)
        noEndText += card.append(80 - card.size(), ' ');
    const FrameBounds sensor{640, 480};
    // The kind must match exactly, while the reason only has to contain the given text. For
    // example, "data cut short" needs 752 × 480 = 360960 data bytes after the header but keeps
    // 1000 of them. "Words cut one byte short" needs 4 × 3 × 2 = 24 bytes and has 23. With default
    // bounds, 60000 and 2e9 exceed 16384 on a side. The case with two NAXIS1 cards reads, because
    // the first card's 4 × 3 is used.
    return {
        {"good", Image("4", "3", "8", 12), {}, nullptr, ""},
        {"words at the sensor's size", Image("4", "3", "16", 24), {4, 3}, nullptr, ""},
        {"header over two blocks",
         Fits(manyCards, std::vector<std::uint8_t>(12, 1)),
         {},
         nullptr,
         ""},
        {"the first of two NAXIS1 cards counts",
         Fits({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "4"),
               Card("NAXIS2", "3"), Card("NAXIS1", "100000")},
              std::vector<std::uint8_t>(12, 1)),
         {},
         nullptr,
         ""},
        {"data cut short",
         Cut(Image("752", "480", "8", 752 * 480), 2880 + 1000),
         {},
         "FITS image cut short",
         "needs 360960 bytes of data after its 2880-byte header; the "
         "BLOB holds 1000"},
        {"header and no data",
         Cut(Image("752", "480"), 2880),
         {},
         "FITS image cut short",
         "the BLOB holds 0"},
        {"words cut one byte short",
         Cut(Image("4", "3", "16", 24), 2880 + 23),
         {},
         "FITS image cut short",
         "needs 24 bytes"},
        {"no END card",
         std::vector<std::uint8_t>(noEndText.begin(), noEndText.end()),
         {},
         "FITS header cut short",
         "no END card in the 2880 bytes"},
        {"shorter than a block",
         Cut(Image("4", "3", "8", 12), 100),
         {},
         "FITS header cut short",
         "100 bytes"},
        {"not FITS", std::vector<std::uint8_t>(3000, 'x'), {}, "not FITS", "SIMPLE = T"},
        {"2e9 x 2e9",
         Image("2000000000", "2000000000"),
         {},
         "FITS image larger than the sensor",
         "2000000000 x 2000000000 is larger than 16384 x 16384"},
        {"60000 x 60000",
         Image("60000", "60000"),
         {},
         "FITS image larger than the sensor",
         "60000 x 60000"},
        {"100000 x 100000 at 16 bits",
         Image("100000", "100000", "16"),
         {},
         "FITS image larger than the sensor",
         "100000 x 100000"},
        {"larger than the declared sensor", Image("752", "480", "8", 752 * 480), sensor,
         "FITS image larger than the sensor", "larger than the sensor's 640 x 480"},
        {"float samples",
         Image("4", "3", "-32", 48),
         {},
         "FITS image not of 8 or 16-bit samples",
         "BITPIX -32"},
        {"12-bit samples",
         Image("4", "3", "12", 18),
         {},
         "FITS image not of 8 or 16-bit samples",
         "BITPIX 12"},
        {"a cube",
         Fits({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "3"), Card("NAXIS1", "2"),
               Card("NAXIS2", "2"), Card("NAXIS3", "3")},
              std::vector<std::uint8_t>(12, 1)),
         {},
         "FITS image not a plane",
         "3 axes"},
        {"a line",
         Fits({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "1"), Card("NAXIS1", "2")},
              std::vector<std::uint8_t>(2, 1)),
         {},
         "FITS image not a plane",
         "1 axis"},
        {"no width", Image("0", "3"), {}, "broken FITS header", "0 x 3 has no pixels"},
        {"negative height", Image("4", "-3"), {}, "broken FITS header", "has no pixels"},
        {"a fraction", Image("752.5", "480"), {}, "broken FITS header", "NAXIS1"},
        {"too many digits",
         Image("99999999999999999999999", "3"),
         {},
         "broken FITS header",
         "NAXIS1"},
        {"a text", Image("'752'", "480"), {}, "broken FITS header", "NAXIS1"},
        {"no NAXIS2",
         Fits({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "4")},
              std::vector<std::uint8_t>(12, 1)),
         {},
         "broken FITS header",
         "NAXIS2"},
        {"no BITPIX",
         Fits({Card("SIMPLE", "T"), Card("NAXIS", "2"), Card("NAXIS1", "4"), Card("NAXIS2", "3")},
              std::vector<std::uint8_t>(12, 1)),
         {},
         "broken FITS header",
         "BITPIX"},
    };
}

// Every fault is found from the header alone, before the library reads a
// byte or a sample is allocated; what passes, the library reads as checked.
TEST(FitsFrame, ChecksTheHeaderAgainstTheBytesThereAndTheBounds) {
    // Each case goes through both CheckFits and DecodeFits with the same buffer and bounds, so the
    // two calls must agree on whether the file is accepted.
    for (const FitsCase& c : FitsCases()) {
        SCOPED_TRACE(c.name);
        BlobFault fault;
        // The result is empty on a fault, and the fault then carries its kind and reason.
        const auto layout = CheckFits(c.file.data(), c.file.size(), c.bounds, fault);
        FitsFrame frame;
        BlobFault decodeFault;
        const bool decoded = DecodeFits(c.file.data(), c.file.size(), c.bounds, frame, decodeFault);
        if (!c.kind) {
            ASSERT_TRUE(layout) << fault.reason;
            ASSERT_TRUE(decoded) << decodeFault.reason;
            EXPECT_EQ(frame.width, layout->width);
            EXPECT_EQ(frame.height, layout->height);
            // The sample count is the data bytes divided by the bytes per sample. For "words at
            // the sensor's size" that is 24 / (16 / 8) = 12, which is 4 × 3.
            EXPECT_EQ(frame.samples.size(), layout->dataBytes / (layout->bitpix / 8));
            // The header plus the data that the layout names must lie within the bytes supplied.
            EXPECT_LE(layout->End(), c.file.size());
            continue;
        }
        EXPECT_FALSE(layout);
        EXPECT_EQ(fault.kind, c.kind);
        EXPECT_NE(fault.reason.find(c.reason), std::string::npos) << fault.reason;
        EXPECT_FALSE(decoded);
        EXPECT_EQ(decodeFault.kind, c.kind);
        // Zero capacity shows that the decoder rejected the file before reserving any space for
        // samples.
        EXPECT_EQ(frame.samples.capacity(), 0u);
    }
}

// On the cases shown, a sensor is accepted with each side from 1 up to 16384 inclusive. It is
// rejected when a side is missing, zero, negative, 16385, NaN or infinite.
TEST(BlobCheck, TakesADeclaredSensorOnlyWhereItIsOneACameraCanHave) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(DeclaredSensor(752.0, 480.0)->width, 752);
    EXPECT_EQ(DeclaredSensor(752.0, 480.0)->height, 480);
    EXPECT_EQ(DeclaredSensor(16384.0, 1.0)->width, 16384);
    for (const auto& [width, height] :
         std::vector<std::pair<std::optional<double>, std::optional<double>>>{{std::nullopt, 480.0},
                                                                              {752.0, std::nullopt},
                                                                              {0.0, 480.0},
                                                                              {752.0, -1.0},
                                                                              {16385.0, 480.0},
                                                                              {2e9, 2e9},
                                                                              {nan, 480.0},
                                                                              {752.0, INFINITY}})
        EXPECT_FALSE(DeclaredSensor(width, height));
}

// On the cases shown, the result is 1 when the byte count equals width × height (752 × 480 =
// 360960) and 2 when it is twice that. Any other count, such as one byte more, three times as much
// or a single row, gives 0, as do zero or negative dimensions.
TEST(BlobCheck, TakesStreamFramesOfOneOrTwoBytesPerSampleWithinTheSensor) {
    EXPECT_EQ(StreamSampleBytes(752 * 480, 752, 480), 1);
    EXPECT_EQ(StreamSampleBytes(2 * 752 * 480, 752, 480), 2);
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{752 * 480 + 1}, std::size_t{3 * 752 * 480}, std::size_t{752}})
        EXPECT_EQ(StreamSampleBytes(bytes, 752, 480), 0) << bytes;
    EXPECT_EQ(StreamSampleBytes(0, 0, 0), 0);
    EXPECT_EQ(StreamSampleBytes(100, -10, -10), 0);

    // CheckStreamSize returns a fault or nothing. With a 752 × 480 sensor, 721920 bytes (two per
    // pixel) passes and 721921 fails.
    const FrameBounds sensor{752, 480};
    EXPECT_FALSE(CheckStreamSize(2 * 752 * 480, sensor));
    EXPECT_EQ(CheckStreamSize(2 * 752 * 480 + 1, sensor)->kind,
              "stream frame larger than the sensor");
    // An empty frame is also reported as a fault.
    EXPECT_TRUE(CheckStreamSize(0, sensor));
    // With default bounds the ceiling is two bytes per pixel of 16384 × 16384, which is 536870912
    // bytes.
    EXPECT_FALSE(CheckStreamSize(std::size_t{2} * 16384 * 16384, FrameBounds{}));
    EXPECT_TRUE(CheckStreamSize(std::size_t{2} * 16384 * 16384 + 1, FrameBounds{}));
}

} // namespace
} // namespace orbicap::indi
