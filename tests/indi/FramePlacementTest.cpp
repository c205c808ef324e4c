// Placing a delivered picture into the program's window: crop, pad, mosaic
// phase and depth, and never a byte beyond the window.
#include "FramePlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orbicap::indi {
namespace {

// Filler value for the bytes around a block. Any write that lands there changes it.
constexpr std::uint8_t kGuard = 0xA5;

// A window block with guard bytes after it, to catch any write beyond.
struct GuardedBlock {
    // block is declared before bytes, so it is built first, with a null data pointer, only so that
    // its Bytes() can size the vector. The data pointer is set afterwards. The block area and the
    // 64 trailing bytes all start as kGuard.
    GuardedBlock(int width, int height, bool tenBit)
        : block{nullptr, width, height, tenBit}, bytes(block.Bytes() + 64, kGuard) {
        block.data = bytes.data();
    }
    // Checks only the 64 bytes after the block.
    bool GuardIntact() const {
        for (std::size_t i = block.Bytes(); i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
    // In a ten-bit block each sample takes two bytes, low byte first. Otherwise each sample is one
    // byte.
    int At(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>(y) * block.width + x;
        return block.tenBit ? bytes[2 * i] | (bytes[2 * i + 1] << 8) : bytes[i];
    }
    // Must stay declared before bytes, because the constructor sizes bytes from it.
    WindowBlock block;
    std::vector<std::uint8_t> bytes;
};

// An 8-bit source whose every sample tells its own position: x + 16 y.
std::vector<std::uint8_t> PositionPicture(int width, int height) {
    // Values stay below 256 for the sizes used here, at most 9 + 16 × 7 = 121.
    std::vector<std::uint8_t> picture;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.push_back(static_cast<std::uint8_t>(x + 16 * y));
    return picture;
}

int Position(int x, int y) {
    return x + 16 * y;
}

TEST(FramePlacement, CropsPadsAndKeepsTheMosaicPhase) {
    struct Case {
        const char* what;
        int sourceWidth, sourceHeight, redColumn, redRow;
        int windowWidth, windowHeight;
        int offsetX, offsetY; // window pixel (x, y) shows source (x + offsetX, y + offsetY)
    };
    // For 10 × 8 into 4 × 4, the centre crop would start at column (10 − 4) / 2 = 3. With red on
    // column 0 it moves to 4, an even column, and with red on column 1 it stays at 3. Row (8 − 4)
    // / 2 = 2 is used directly. A 2 × 2 source centres at −2 in a 6-wide window, and red on odd
    // rows and columns pushes it to −3.
    const Case cases[] = {
        {"larger source: its centre, from an even column", 10, 8, 0, 0, 4, 4, 4, 2},
        {"smaller source: centred in black, on an even row", 2, 2, 0, 0, 6, 4, -2, -2},
        {"same size", 6, 4, 0, 0, 6, 4, 0, 0},
        {"red on an odd column: the crop starts on it", 10, 8, 1, 0, 4, 4, 3, 2},
        {"red on an odd row: the crop starts on it", 10, 8, 0, 1, 4, 4, 4, 3},
        {"an even centre stays", 9, 4, 0, 0, 4, 4, 2, 0},
        {"same size, red odd: shifted one column, black at the left", 6, 4, 1, 0, 6, 4, -1, 0},
        {"smaller, red odd: the border grows by one", 2, 2, 1, 1, 6, 6, -3, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> picture = PositionPicture(c.sourceWidth, c.sourceHeight);
        SourceFrame source;
        source.data = picture.data();
        source.width = c.sourceWidth;
        source.height = c.sourceHeight;
        source.redColumn = c.redColumn;
        source.redRow = c.redRow;
        GuardedBlock out(c.windowWidth, c.windowHeight, false);
        PlaceFrame(source, out.block);
        EXPECT_TRUE(out.GuardIntact());
        for (int y = 0; y < c.windowHeight; ++y)
            for (int x = 0; x < c.windowWidth; ++x) {
                const int sx = x + c.offsetX;
                const int sy = y + c.offsetY;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.sourceWidth && sy < c.sourceHeight;
                // Any window pixel with no source pixel behind it must be 0.
                ASSERT_EQ(out.At(x, y), inside ? Position(sx, sy) : 0) << x << "," << y;
            }
    }
}

TEST(FramePlacement, RescalesSamplesToTheWindowDepth) {
    struct Case {
        int bytesPerSample, significantBits;
        bool tenBit;
        int in, out;
    };
    // Each expected value equals the input shifted by the difference in bits. For example, 0xFFFF
    // from 16 bits to 10 gives 1023, 255 from 8 to 10 gives 1020, and 1023 from 10 to 8 gives 255.
    const Case cases[] = {
        {2, 16, true, 0xFFFF, 1023}, {2, 16, true, 0x8000, 512}, {2, 12, true, 4095, 1023},
        {2, 12, true, 2048, 512},    {1, 8, true, 255, 1020},    {2, 16, false, 0xFF00, 255},
        {2, 10, false, 1023, 255},   {1, 8, false, 77, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytesPerSample << " bytes, " << c.significantBits
                                        << " bits, in " << c.in);
        // Two-byte samples are laid out low byte first.
        const std::vector<std::uint8_t> sample =
            c.bytesPerSample == 1
                ? std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.in)}
                : std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.in & 0xff),
                                            static_cast<std::uint8_t>(c.in >> 8)};
        SourceFrame source{sample.data(), 1, 1, c.bytesPerSample, c.significantBits, 0, 0};
        GuardedBlock out(1, 1, c.tenBit);
        PlaceFrame(source, out.block);
        EXPECT_EQ(out.At(0, 0), c.out);
        EXPECT_TRUE(out.GuardIntact());
    }
}

// The 8-bit block holds 752 × 480 bytes, while the source holds 1280 × 1024 × 2. A copy sized by
// the source would run far past the guard.
TEST(FramePlacement, AWordPictureLargerThanTheWindowStaysInsideTheBlock) {
    // The program's largest window from a larger 16-bit sensor frame, in the
    // 8-bit mode whose block is half the size of the words delivered.
    std::vector<std::uint8_t> picture(1280 * 1024 * 2, 0xFF);
    SourceFrame source{picture.data(), 1280, 1024, 2, 16, 0, 0};
    for (const bool tenBit : {false, true}) {
        GuardedBlock out(752, 480, tenBit);
        PlaceFrame(source, out.block);
        EXPECT_TRUE(out.GuardIntact());
        // 0xFFFF at full scale comes out as 255 in the 8-bit block and 1023 in the ten-bit block.
        EXPECT_EQ(out.At(751, 479), tenBit ? 1023 : 255);
    }
}

// At the camera's own depth the block holds the sensor's samples as they
// are: 16-bit FITS samples of a 16-bit camera unchanged, of a 12-bit camera
// within 12 bits.
TEST(FramePlacement, TheCamerasOwnDepthKeepsItsSamples) {
    struct Case {
        int significantBits, blockBits, in, out;
    };
    for (const Case& c : {Case{16, 16, 0xFFFF, 0xFFFF}, Case{16, 16, 12345, 12345},
                          Case{12, 12, 4095, 4095}, Case{16, 12, 0xFFFF, 4095}}) {
        const std::vector<std::uint8_t> sample{static_cast<std::uint8_t>(c.in & 0xff),
                                               static_cast<std::uint8_t>(c.in >> 8)};
        SourceFrame source{sample.data(), 1, 1, 2, c.significantBits, 0, 0};
        // Two bytes for the single sample, followed by 64 guard bytes.
        std::vector<std::uint8_t> bytes(2 + 64, kGuard);
        // The fifth field sets the block's bit depth. A 16-bit sample into a 12-bit block drops to
        // 4095.
        const WindowBlock block{bytes.data(), 1, 1, true, c.blockBits};
        EXPECT_EQ(block.Bytes(), 2u);
        PlaceFrame(source, block);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, c.out) << c.significantBits << " into " << c.blockBits;
        EXPECT_TRUE(
            std::all_of(bytes.begin() + 2, bytes.end(), [](auto b) { return b == kGuard; }));
    }
}

} // namespace
} // namespace orbicap::indi
