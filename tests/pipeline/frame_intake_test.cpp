/*
 * Drives FrameIntake, which takes each delivered frame of bytes or 16-bit words and reduces the
 * words to 8 bits. It writes the result into FrameBitmap and hands it to the histogram and the
 * focus buffer when those are shown, then marks a paint as pending. The sink receives each frame
 * as a "drop" or, while recording, a "store". A frame that arrives while a paint is still pending
 * skips the bitmap, and Paint() clears that state. During recording the picture refreshes only
 * once the ManualClock tick is strictly past NextPreviewTick, which lies 2000 after the last
 * refresh and is compared across the 32-bit wrap. The reduction routines are tested directly at
 * every length and variant.
 */
#include "IntakeFixture.h"

#include "pipeline/FrameIntake.h"
#include "pipeline/SampleReduce.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orbicap {
namespace {

using test::Pattern;
using test::RecordingSink;
using test::Words;
using Events = std::vector<std::string>;

// Copies the bitmap's bytes so they can be compared as a vector.
std::vector<std::uint8_t> Bits(const FrameBitmap& bitmap) {
    return {bitmap.Bits(), bitmap.Bits() + bitmap.ByteCount()};
}

class FrameIntakeTest : public ::testing::Test {
protected:
    // Every test starts at tick 1000, so the first frame sets the next preview to 3000.
    ManualClock clock{1000};
    RecordingSink sink;
    // Copies through the driver-like copy function. WithoutDriverCopyFallsBackToMemcpy covers the
    // null case.
    FrameIntake intake{clock, &test::CopyLikeTheDriver, sink};
    IntakeInputs idle; // not recording, histogram on, focus aid hidden

    void Feed(const std::vector<std::uint8_t>& pixels, int w, int h, const IntakeInputs& in,
              bool is16Bit = false) {
        intake.ProcessFrame({pixels.data(), w, h, is16Bit}, in);
    }
    // What the WM_FRAMEPAINT handler does to the intake's state.
    void Paint() { intake.PaintPending = -1; }
};

// The output is the low eight bits of the value shifted right by 2. For example, 1024 >> 2 = 256
// becomes 0, 2047 gives 511, which becomes 255, and 4 gives 1.
TEST(ReduceTenBit, KeepsTheLowEightBitsOfTheQuarter) {
    const std::vector<std::uint16_t> values{0, 3, 4, 1023, 1024, 2047};
    const std::vector<std::uint8_t> expected{0, 0, 1, 255, 0, 255};
    // Long enough to run every variant's wide loop and its tail.
    std::vector<std::uint16_t> many;
    // Because 1003 is odd, a loop of any power-of-two width leaves a tail. The multiplier 977
    // makes the values wrap through the full 16-bit range.
    for (int k = 0; k < 1003; ++k)
        many.push_back(static_cast<std::uint16_t>(k * 977u));
    const auto manyBytes = Words(many);
    for (ReduceTenBitFn reduce : ReduceTenBitVariants()) {
        std::vector<std::uint8_t> out(values.size(), 0xAA);
        reduce(Words(values).data(), out.data(), values.size());
        EXPECT_EQ(out, expected);

        // One byte beyond the output, still 0xAA after the call if nothing wrote past the end.
        std::vector<std::uint8_t> wide(many.size() + 1, 0xAA);
        reduce(manyBytes.data(), wide.data(), many.size());
        for (std::size_t k = 0; k < many.size(); ++k)
            ASSERT_EQ(wide[k], static_cast<std::uint8_t>(many[k] >> 2)) << k;
        EXPECT_EQ(wide.back(), 0xAA) << "wrote past the end";
    }
}

#if defined(__aarch64__)
// The test above runs every variant; a 64-bit ARM build has a vector one.
TEST(ReduceTenBit, ArmBuildsTestTheirVectorVariant) {
    // Exactly two variants, the portable one and the vector one.
    EXPECT_EQ(ReduceTenBitVariants().size(), 2u);
}
#endif

// 512 and 8 reduce to 128 and 2. The bitmap, the histogram and the focus buffer all receive the
// same reduced bytes.
TEST_F(FrameIntakeTest, TenBitFrameIsReducedIntoTheBitmapAndAnalysed) {
    const std::vector<std::uint16_t> values{0, 3, 4, 1023, 1024, 2047, 512, 8};
    const auto input = Words(values);
    const auto untouched = input;
    IntakeInputs in = idle;
    in.FocusAidVisible = true;
    Feed(input, 4, 2, in, true);

    const std::vector<std::uint8_t> expected{0, 0, 1, 255, 0, 255, 128, 2};
    EXPECT_EQ(Bits(intake.FrameBitmap), expected);
    EXPECT_EQ(sink.HistogramPixels, expected);
    EXPECT_EQ(std::vector<std::uint8_t>(intake.FocusBuffer.begin(), intake.FocusBuffer.begin() + 8),
              expected);
    // The reduction writes into the bitmap and leaves the caller's frame untouched.
    EXPECT_EQ(input, untouched);
    EXPECT_EQ(sink.Events, (Events{"histogram", "paint", "drop"}));
}

TEST_F(FrameIntakeTest, EightBitFrameIsCopiedAndAnnounced) {
    const auto frame = Pattern(752, 480, 3);
    IntakeInputs in = idle;
    in.FocusAidVisible = true;
    Feed(frame, 752, 480, in);

    EXPECT_EQ(Bits(intake.FrameBitmap), frame);
    EXPECT_EQ(intake.FrameBitmap.Format, PixelFormat::Indexed8);
    EXPECT_EQ(intake.FocusBuffer, frame);
    EXPECT_EQ(sink.HistogramPixels, frame);
    EXPECT_EQ(sink.HistogramWidth, 752);
    EXPECT_EQ(sink.HistogramHeight, 480);
    // A paint is now pending, so the next frame will not touch the bitmap until Paint() is called.
    EXPECT_EQ(intake.PaintPending, 1);
    EXPECT_EQ(intake.FrameWidth, 752);
    EXPECT_EQ(intake.FrameHeight, 480);
    // 1000 at intake plus the 2000 interval.
    EXPECT_EQ(intake.NextPreviewTick, 3000u);
    EXPECT_EQ(sink.Events, (Events{"histogram", "paint", "drop"}));
}

TEST_F(FrameIntakeTest, HiddenAidsGetNothing) {
    IntakeInputs in = idle;
    in.HistogramChecked = false;
    Feed(Pattern(8, 2, 5), 8, 2, in);
    EXPECT_EQ(sink.Events, (Events{"paint", "drop"}));
    // The buffer's first byte is still 0 because nothing has been written to it.
    EXPECT_EQ(intake.FocusBuffer[0], 0) << "focus buffer written while the aid is hidden";
}

// No Paint() follows the first frame, so the second and third frames find a paint still pending.
// The bitmap keeps the first frame, and the aids get nothing, even with the focus aid shown.
TEST_F(FrameIntakeTest, FrameArrivingBeforeThePaintIsOnlyHandedOn) {
    const auto first = Pattern(16, 4, 1);
    Feed(first, 16, 4, idle);
    sink.Events.clear();
    sink.HistogramPixels.clear();

    IntakeInputs in = idle;
    in.FocusAidVisible = true;
    Feed(Pattern(16, 4, 2), 16, 4, in);
    EXPECT_EQ(sink.Events, (Events{"drop"}));
    EXPECT_EQ(Bits(intake.FrameBitmap), first);
    EXPECT_TRUE(sink.HistogramPixels.empty());
    EXPECT_EQ(intake.FocusBuffer[0], 0);

    in.Recording = true;
    Feed(Pattern(16, 4, 3), 16, 4, in);
    // While recording, the frame reaches the sink as "store" instead of "drop", and it still does
    // not reach the bitmap.
    EXPECT_EQ(sink.Events, (Events{"drop", "store"}));
    EXPECT_EQ(Bits(intake.FrameBitmap), first);
}

// The first frame sets the next preview to 3000. Frames at 2500 and at exactly 3000 are only
// stored. At 3001 the frame is painted and stored, and the next preview moves to 3001 + 2000 =
// 5001. No histogram event appears while recording.
TEST_F(FrameIntakeTest, RecordingRefreshesEveryTwoSecondsWithoutHistogram) {
    Feed(Pattern(8, 2, 1), 8, 2, idle); // t = 1000: next preview after 3000
    Paint();
    sink.Events.clear();

    IntakeInputs rec = idle;
    rec.Recording = true;
    clock.Set(2500);
    Feed(Pattern(8, 2, 2), 8, 2, rec);
    clock.Set(3000); // due only once the counter is strictly past it
    Feed(Pattern(8, 2, 3), 8, 2, rec);
    EXPECT_EQ(sink.Events, (Events{"store", "store"}));
    EXPECT_EQ(Bits(intake.FrameBitmap), Pattern(8, 2, 1));

    clock.Set(3001);
    Feed(Pattern(8, 2, 4), 8, 2, rec);
    EXPECT_EQ(sink.Events, (Events{"store", "store", "paint", "store"}));
    EXPECT_EQ(Bits(intake.FrameBitmap), Pattern(8, 2, 4));
    EXPECT_EQ(intake.NextPreviewTick, 5001u);
}

// With preview during capture, every frame is painted before it is stored, with no interval.
// Paint() clears the pending state each time so that the next frame can be drawn.
TEST_F(FrameIntakeTest, PreviewDuringCaptureShowsEveryFrameButNoHistogram) {
    IntakeInputs rec = idle;
    rec.Recording = true;
    rec.PreviewDuringCapture = true;
    for (int k = 0; k < 3; ++k) {
        clock.Advance(10);
        Feed(Pattern(8, 2, k), 8, 2, rec);
        EXPECT_EQ(Bits(intake.FrameBitmap), Pattern(8, 2, k));
        Paint();
    }
    EXPECT_EQ(sink.Events, (Events{"paint", "store", "paint", "store", "paint", "store"}));
}

// 0xFFFFFF00 is 2^32 − 256, so adding 2000 wraps to 1744. A plain numeric comparison would find
// 0xFFFFFF10 past 1744 and paint too early. 0x100 = 256 is still before 1744, and 1745 is the
// first tick that is due.
TEST_F(FrameIntakeTest, PreviewIntervalHoldsAcrossTheCounterWrap) {
    clock.Set(0xFFFFFF00u);
    Feed(Pattern(8, 2, 1), 8, 2, idle);
    Paint();
    EXPECT_EQ(intake.NextPreviewTick, 0xFFFFFF00u + 2000u); // wrapped to a small number
    sink.Events.clear();

    IntakeInputs rec = idle;
    rec.Recording = true;
    clock.Set(0xFFFFFF10u); // 16 ms later, numerically far above the wrapped tick
    Feed(Pattern(8, 2, 2), 8, 2, rec);
    clock.Set(0x00000100u); // 512 ms later, past the wrap
    Feed(Pattern(8, 2, 3), 8, 2, rec);
    EXPECT_EQ(sink.Events, (Events{"store", "store"}));

    clock.Set(0xFFFFFF00u + 2001u);
    Feed(Pattern(8, 2, 4), 8, 2, rec);
    EXPECT_EQ(sink.Events, (Events{"store", "store", "paint", "store"}));
}

TEST_F(FrameIntakeTest, RecordingRightAfterStartShowsTheFirstFrame) {
    // Before any refresh the preview tick means nothing, even with the counter
    // in the upper half of its range, where 0 reads as "in the future".
    clock.Set(0x90000000u);
    IntakeInputs rec = idle;
    rec.Recording = true;
    Feed(Pattern(8, 2), 8, 2, rec);
    // The first recorded frame is painted before it is stored.
    EXPECT_EQ(sink.Events, (Events{"paint", "store"}));
}

// Paint() clears the pending paint, so the 400 × 400 frame reaches the bitmap and both the bitmap
// and the frame dimensions change to its size.
TEST_F(FrameIntakeTest, NewFrameSizeReshapesTheBitmap) {
    Feed(Pattern(752, 480, 1), 752, 480, idle);
    Paint();
    const auto small = Pattern(400, 400, 9);
    Feed(small, 400, 400, idle);
    EXPECT_EQ(intake.FrameBitmap.Width, 400);
    EXPECT_EQ(intake.FrameBitmap.Height, 400);
    EXPECT_EQ(intake.FrameWidth, 400);
    EXPECT_EQ(intake.FrameHeight, 400);
    EXPECT_EQ(Bits(intake.FrameBitmap), small);
}

// After the display leaves a colour bitmap filled with 0x55 behind, the next frame must restore
// the 8-bit format and overwrite every byte.
TEST_F(FrameIntakeTest, ColourPictureBecomesEightBitAgain) {
    Feed(Pattern(16, 4, 1), 16, 4, idle);
    Paint();
    // What the display leaves behind after demosaicing a colour frame.
    intake.FrameBitmap.Reshape(16, 4, PixelFormat::Bgr24);
    std::memset(intake.FrameBitmap.Bits(), 0x55, intake.FrameBitmap.ByteCount());

    const auto next = Pattern(16, 4, 2);
    Feed(next, 16, 4, idle);
    EXPECT_EQ(intake.FrameBitmap.Format, PixelFormat::Indexed8);
    EXPECT_EQ(Bits(intake.FrameBitmap), next);
}

TEST_F(FrameIntakeTest, WithoutDriverCopyFallsBackToMemcpy) {
    // A null copy function makes the intake copy the frame with memcpy.
    FrameIntake plain{clock, nullptr, sink};
    const auto frame = Pattern(8, 2, 5);
    plain.ProcessFrame({frame.data(), 8, 2}, idle);
    EXPECT_EQ(Bits(plain.FrameBitmap), frame);
}

// The camera's own bits: the picture, the histogram and the focus aid get
// the top 8 of them, at every length the wide loops and their tails see.
TEST(ReduceWords, KeepsTheTopEightOfTheCamerasBits) {
    // Each sample keeps its top eight significant bits, many[k] >> (bits − 8). The counts 31, 32
    // and 33 fall on both sides of a 32-sample boundary, and 1 and 1003 give a tail alone and a
    // long run with a tail.
    std::vector<std::uint16_t> many;
    for (int k = 0; k < 1003; ++k)
        many.push_back(static_cast<std::uint16_t>(k * 977u));
    const auto bytes = Words(many);
    for (const int bits : {8, 10, 12, 14, 16}) {
        for (const std::size_t count : {1u, 31u, 32u, 33u, 1003u}) {
            std::vector<std::uint8_t> out(count + 1, 0xAA);
            ReduceWords(bytes.data(), out.data(), count, bits);
            for (std::size_t k = 0; k < count; ++k)
                ASSERT_EQ(out[k], static_cast<std::uint8_t>(many[k] >> (bits - 8)))
                    << bits << " bits, sample " << k;
            EXPECT_EQ(out.back(), 0xAA) << "wrote past the end";
        }
    }
}

// The fifth field gives 12 significant bits, so each value is shifted right by 4. For example, 16
// gives 1, 1000 gives 62, 4080 gives 255 and 31 gives 1.
TEST_F(FrameIntakeTest, TwelveBitFrameShowsItsTopEightBits) {
    const std::vector<std::uint16_t> values{0, 15, 16, 4095, 2048, 1000, 4080, 31};
    const auto input = Words(values);
    IntakeInputs in = idle;
    in.FocusAidVisible = true;
    intake.ProcessFrame({input.data(), 4, 2, true, 12}, in);
    const std::vector<std::uint8_t> expected{0, 0, 1, 255, 128, 62, 255, 1};
    EXPECT_EQ(Bits(intake.FrameBitmap), expected);
    EXPECT_EQ(sink.HistogramPixels, expected);
    EXPECT_EQ(std::vector<std::uint8_t>(intake.FocusBuffer.begin(), intake.FocusBuffer.begin() + 8),
              expected);
}

} // namespace
} // namespace orbicap
