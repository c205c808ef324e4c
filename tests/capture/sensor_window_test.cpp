// What a driver's optional answers become, and the windows the program may
// ask of it: these values come from outside (a driver, a camera server, a
// settings file, a user's drag or typing) and are checked here.
#include "capture/SensorWindow.h"
#include "capture/WindowSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace orbicap {
namespace {

// A 1936 x 1096 sensor at 12 native bits, with placed windows allowed; the tests below share it as
// their reference camera.
const CameraCapabilities kLarge = CapabilitiesFrom(std::pair{1936, 1096}, 12, true);

TEST(CameraCapabilities, DriverAnswersAreHeldToWhatTheProgramReadsOut) {
    struct Case {
        std::optional<std::pair<int, int>> sensor;
        int bits;
        int width, height, nativeBits;
    };
    const int huge = std::numeric_limits<int>::max();
    // Odd sides are rounded down to even (1937 becomes 1936), and sides past the largest are cut
    // to 8192. Each row that gives zeros pairs a bad side with a bad depth or has no sensor at
    // all, so these rows do not show which fault alone clears the answer.
    for (const Case& c : {Case{std::pair{1936, 1096}, 12, 1936, 1096, 12},
                          Case{std::pair{1937, 1097}, 16, 1936, 1096, 16}, // even sides only
                          Case{std::pair{huge, 100000}, 8, 8192, 8192, 8}, // cut to the largest
                          Case{std::pair{-5, 480}, 17, 0, 0, 0},           // nonsense dropped
                          Case{std::pair{15, 480}, 7, 0, 0, 0}, Case{std::nullopt, 0, 0, 0, 0}}) {
        const CameraCapabilities caps = CapabilitiesFrom(c.sensor, c.bits, true);
        EXPECT_EQ(caps.SensorWidth, c.width);
        EXPECT_EQ(caps.SensorHeight, c.height);
        EXPECT_EQ(caps.NativeBits, c.nativeBits);
    }
}

// The new items need both the flag and a sensor other than 752 x 480.
TEST(CameraCapabilities, OnlyAnotherSensorWithPlacedWindowsOffersTheNewItems) {
    EXPECT_TRUE(kLarge.OffersSensorWindows());
    EXPECT_TRUE(kLarge.OffersNativeDepth());
    EXPECT_FALSE(CapabilitiesFrom(std::pair{752, 480}, 10, true).OffersSensorWindows());
    EXPECT_FALSE(CapabilitiesFrom(std::pair{752, 480}, 10, true).OffersNativeDepth());
    EXPECT_FALSE(CapabilitiesFrom(std::pair{1936, 1096}, 12, false).OffersSensorWindows());
    EXPECT_FALSE(CapabilitiesFrom(std::nullopt, 0, false).OffersSensorWindows());
}

// A window fits only if all four values are even, it is at least the minimum size and it ends
// within the sensor. 1920 + 16 = 1936 ends exactly on the edge and fits. 1298 + 640 = 1938 runs
// two past it. The width 14 is even but too small. An X of 0x7FFFFFFE would overflow an int if
// added to 640.
TEST(SensorWindow, FitsOnlyEvenWindowsInsideTheSensor) {
    EXPECT_TRUE(WindowFits({100, 50, 640, 480}, kLarge));
    EXPECT_TRUE(WindowFits({0, 0, 1936, 1096}, kLarge));
    EXPECT_TRUE(WindowFits({1920, 1080, 16, 16}, kLarge));
    for (const SensorWindow& w : {SensorWindow{101, 50, 640, 480}, SensorWindow{100, 50, 641, 480},
                                  SensorWindow{1298, 50, 640, 480}, SensorWindow{0, 0, 14, 480},
                                  SensorWindow{-2, 0, 640, 480}, SensorWindow{0, 0, 1938, 1096},
                                  SensorWindow{0x7FFFFFFE, 0, 640, 480}})
        EXPECT_FALSE(WindowFits(w, kLarge)) << w.X << "," << w.Y << "," << w.Width;
    // Empty capabilities have no sensor, so no window fits.
    EXPECT_FALSE(WindowFits({0, 0, 640, 480}, CameraCapabilities{}));
}

// Odd values go down to even (101 becomes 100, 641 becomes 640). A window running off the sensor
// is moved back: 1936 - 640 = 1296 and 1096 - 480 = 616. Negative corners become 0, an oversized
// width is cut to the sensor, and a height of 2 or a zero size is raised to 16.
TEST(SensorWindow, SnapsToEvenCoordinatesInsideTheSensor) {
    struct Case {
        SensorWindow asked, snapped;
    };
    for (const Case& c :
         {Case{{101, 51, 641, 481}, {100, 50, 640, 480}},
          Case{{1900, 1000, 640, 480}, {1296, 616, 640, 480}},
          Case{{-40, -3, 5000, 2}, {0, 0, 1936, 16}}, Case{{7, 9, 0, 0}, {6, 8, 16, 16}}})
        EXPECT_EQ(SnapWindow(c.asked, kLarge), c.snapped);
}

TEST(SensorWindow, ADragCoversBothCornersInEitherDirection) {
    // Both corners are included: the start goes down to 100 and 740 - 100 + 1 = 641 rounds up to
    // 642; likewise 530 - 50 + 1 = 481 becomes 482.
    EXPECT_EQ(WindowBetween(101, 51, 740, 530, kLarge), (SensorWindow{100, 50, 642, 482}));
    EXPECT_EQ(WindowBetween(740, 530, 101, 51, kLarge), (SensorWindow{100, 50, 642, 482}));
    // A drag past the edges stays on the sensor.
    EXPECT_EQ(WindowBetween(-50, -50, 3000, 3000, kLarge), kLarge.WholeSensor());
    // A click without a drag still gives a window the camera can read out.
    EXPECT_EQ(WindowBetween(500, 500, 500, 500, kLarge), (SensorWindow{500, 500, 16, 16}));
}

TEST(SensorWindow, PackedAndStoredFormsComeBackUnchanged) {
    for (const SensorWindow& w : {SensorWindow{0, 0, 1936, 1096}, SensorWindow{8176, 8176, 16, 16},
                                  SensorWindow{100, 50, 640, 480}}) {
        // 8176 + 16 = 8192 reaches the largest sensor side, and the pack round trip must keep it.
        EXPECT_EQ(UnpackWindow(PackWindow(w)), w);
        EXPECT_EQ(ParseWindowText(WindowText(w)), w);
    }
    // A packed value of zero means no window.
    EXPECT_EQ(UnpackWindow(0), std::nullopt);
    // The text form rejects blanks, signs, missing or extra fields and numbers too large for an
    // int.
    for (const char* text : {"", "1,2,3", "1,2,3,4,5", "1,2,3,x", " 1,2,3,4", "1,2,3,4 ",
                             "-1,2,3,4", "1,,3,4", "99999999999,2,3,4"})
        EXPECT_EQ(ParseWindowText(text), std::nullopt) << text;
}

TEST(SensorWindow, OffersAreNamedForTheMessageOfARefusal) {
    EXPECT_EQ(OfferedWindowsText(kLarge),
              "752x480, 376x240, 400x400, the whole sensor (1936 x 1096) or a region of interest "
              "inside it on even coordinates");
    EXPECT_EQ(OfferedDepthsText(kLarge), "8, 10 or 16 bits (16-bit words of the camera's 12 bits)");
    EXPECT_EQ(OfferedDepthsText(CameraCapabilities{}), "8 or 10 bits");
}

// A stored choice comes back only for the camera it was made for, and only
// while it still fits; a settings file edited by hand is input like any other.
TEST(WindowSettings, ComeBackOnlyForTheSameCameraAndWhileTheyFit) {
    const SettingsStore store(QStringLiteral("OrbicapTest_WindowSettings"));
    // The identity combines the camera name with its capabilities, so another name or another
    // sensor size finds no stored choice.
    const std::string camera = CameraIdentity("simulated camera", kLarge);
    const WindowChoice chosen{SensorWindow{100, 50, 640, 480}, true};
    WriteWindowChoice(store, camera, chosen);
    EXPECT_EQ(ReadWindowChoice(store, camera, kLarge), chosen);

    const CameraCapabilities smaller = CapabilitiesFrom(std::pair{1280, 720}, 12, true);
    EXPECT_EQ(ReadWindowChoice(store, CameraIdentity("simulated camera", smaller), smaller),
              WindowChoice{});
    EXPECT_EQ(ReadWindowChoice(store, CameraIdentity("INDI: other", kLarge), kLarge),
              WindowChoice{});

    // A window that runs off the sensor (1900 + 640 > 1936), an odd corner, text that does not
    // parse and an empty value all read back as no window.
    for (const char* stored : {"1900,50,640,480", "101,50,640,480", "garbage", ""}) {
        store.WriteSetting(QStringLiteral("WINDOW"), QString::fromLatin1(stored));
        EXPECT_EQ(ReadWindowChoice(store, camera, kLarge).Window, std::nullopt) << stored;
    }
    // A depth text the reader does not recognise leaves native depth off.
    store.WriteSetting(QStringLiteral("DEPTH"), QStringLiteral("sixteen"));
    EXPECT_FALSE(ReadWindowChoice(store, camera, kLarge).NativeDepth);

    // Writing an empty choice replaces what was stored, so nothing comes back.
    WriteWindowChoice(store, camera, WindowChoice{});
    EXPECT_EQ(ReadWindowChoice(store, camera, kLarge), WindowChoice{});
}

} // namespace
} // namespace orbicap
