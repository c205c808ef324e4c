/*
 * Feeds argument lists to ParseRecordOptions and checks either the RecordOptions fields it fills
 * or the exact error text it returns. A ParseResult holds an Options value that tests false on
 * refusal, plus an Error string; every refusal case checks both, so a parse can neither fail
 * silently nor succeed with an error. A value may follow its option as the next argument or come
 * after '='. ParseWheelTarget and TakeWheelFromEnvironment are checked on their own. The latter
 * reads ORBICAP_INDI_WHEEL, which its test sets and then unsets itself.
 */
#include "capture/IndiOption.h"
#include "cli/RecordOptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

namespace orbicap {
namespace {

TEST(RecordOptions, ReadsEveryOption) {
    // Every option at once. "FIT" is given in capitals to show that the format is stored
    // lowercased. The bare flags --ten-bit, --color and --overlay each set their own field.
    const ParseResult r = ParseRecordOptions(
        {"--out", "/tmp/x/CAPTURE", "--format", "FIT", "--seconds", "30", "--exposure", "20",
         "--gain", "40", "--resolution", "400x400", "--ten-bit", "--color", "--overlay", "--driver",
         "/opt/lib.so", "--queue-limit", "512"});
    ASSERT_TRUE(r.Options) << r.Error;
    const RecordOptions& o = *r.Options;
    EXPECT_EQ(o.Out, "/tmp/x/CAPTURE");
    EXPECT_EQ(o.Format, "fit");
    EXPECT_EQ(o.Seconds, 30);
    EXPECT_EQ(o.ExposureMs, 20);
    EXPECT_EQ(o.Gain, 40);
    EXPECT_EQ(o.Width, 400);
    EXPECT_EQ(o.Height, 400);
    EXPECT_TRUE(o.TenBit && o.Color && o.Overlay);
    EXPECT_EQ(o.Driver, "/opt/lib.so");
    EXPECT_EQ(o.QueueLimitMb, 512);
}

TEST(RecordOptions, DefaultsToOneSerFrame) {
    // With only --out given, one SER frame is recorded. Seconds and FramesAhead test false, NoLog
    // and FitsKeywords are off, and each of the later flags turns on alone.
    const ParseResult r = ParseRecordOptions({"--out", "A/B"});
    ASSERT_TRUE(r.Options);
    EXPECT_EQ(r.Options->Format, "ser");
    EXPECT_EQ(r.Options->Frames, 1);
    EXPECT_FALSE(r.Options->Seconds);
    EXPECT_FALSE(r.Options->FramesAhead);
    EXPECT_FALSE(r.Options->NoLog || r.Options->FitsKeywords);
    const ParseResult files = ParseRecordOptions({"--out", "A/B", "--no-log", "--fits-keywords"});
    ASSERT_TRUE(files.Options) << files.Error;
    EXPECT_TRUE(files.Options->NoLog && files.Options->FitsKeywords);
    const ParseResult ahead = ParseRecordOptions({"--out", "A/B", "--frames-ahead", "64"});
    ASSERT_TRUE(ahead.Options) << ahead.Error;
    EXPECT_EQ(ahead.Options->FramesAhead, 64);
}

TEST(RecordOptions, TrackingAndTheQualityFileAreOffUnlessAsked) {
    const ParseResult plain = ParseRecordOptions({"--out", "A/B"});
    ASSERT_TRUE(plain.Options);
    // A TrackSize of 0 stands for no tracking square. Each size accepted below is given in the '='
    // form.
    EXPECT_EQ(plain.Options->TrackSize, 0);
    EXPECT_FALSE(plain.Options->QualityFile);
    for (const char* size : {"256", "320", "400", "512", "640"}) {
        const ParseResult r =
            ParseRecordOptions({"--out", "A/B", QStringLiteral("--track=%1").arg(size)});
        ASSERT_TRUE(r.Options) << r.Error;
        EXPECT_EQ(r.Options->TrackSize, QString(size).toInt());
    }
    const ParseResult both =
        ParseRecordOptions({"--out", "A/B", "--track", "320", "--quality-file"});
    ASSERT_TRUE(both.Options) << both.Error;
    EXPECT_EQ(both.Options->TrackSize, 320);
    EXPECT_TRUE(both.Options->QualityFile);
    // Refused: a size outside the accepted list (300), zero, a negative size, a size with a unit
    // suffix, --track with no value, and a value given to the bare flag --quality-file.
    for (const QStringList& args : {QStringList{"--out", "A/B", "--track", "300"},
                                    {"--out", "A/B", "--track", "0"},
                                    {"--out", "A/B", "--track", "-320"},
                                    {"--out", "A/B", "--track", "320px"},
                                    {"--out", "A/B", "--track"},
                                    {"--out", "A/B", "--quality-file=yes"}}) {
        const ParseResult r = ParseRecordOptions(args);
        EXPECT_FALSE(r.Options) << args.join(' ').toStdString();
        EXPECT_FALSE(r.Error.empty()) << args.join(' ').toStdString();
    }
}

TEST(RecordOptions, RefusesBadArguments) {
    // Every entry must be refused. The list covers no arguments, a missing --out, an unknown
    // format, bad or negative frame counts, zero exposure, gain above 100, a resolution outside
    // the fixed list, --frames with --seconds, --out without a value, an unknown option, and zero
    // or non-numeric values for the queue limit, frames-ahead and seconds.
    const QStringList bad[] = {
        {},
        {"--frames", "5"},
        {"--out", "A/B", "--format", "tiff"},
        {"--out", "A/B", "--frames", "-1"},
        {"--out", "A/B", "--frames", "x"},
        {"--out", "A/B", "--exposure", "0"},
        {"--out", "A/B", "--gain", "101"},
        {"--out", "A/B", "--resolution", "640x480"},
        {"--out", "A/B", "--frames", "3", "--seconds", "2"},
        {"--out"},
        {"--out", "A/B", "--bogus"},
        {"--out", "A/B", "--queue-limit", "0"},
        {"--out", "A/B", "--queue-limit", "many"},
        {"--out", "A/B", "--frames-ahead", "0"},
        {"--out", "A/B", "--seconds", "0"},
    };
    for (const QStringList& args : bad) {
        const ParseResult r = ParseRecordOptions(args);
        EXPECT_FALSE(r.Options) << args.join(' ').toStdString();
        EXPECT_FALSE(r.Error.empty()) << args.join(' ').toStdString();
    }
}

// Each refusal names the option as it was typed, and what is wrong with it.
TEST(RecordOptions, ExplainsRefusalsInTheUsersOwnWords) {
    // An existing folder given alone is refused like "/" and a trailing slash, because the last
    // path component must be a base name.
    QTemporaryDir folder;
    // A single name of 300 characters exceeds the usual 255-byte limit for one path component on
    // Linux.
    const QString longName(300, 'a');
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {{"--out", "/tmp/x/CAPTURE", "extra"}, "unknown option 'extra'"},
        {{"--out", "/tmp/x/CAPTURE", "--gain=5=6"}, "--gain takes a number from 0 to 100"},
        {{"--out=", "x"}, "--out needs a value"},
        {{"--out", "A/B", "--bogus=3"}, "unknown option '--bogus=3'"},
        {{"--out", "/"}, "--out needs a base name after the folder: FOLDER/NAME"},
        {{"--out", "/tmp/x/"}, "--out needs a base name after the folder: FOLDER/NAME"},
        {{"--out", folder.path()}, "--out needs a base name after the folder: FOLDER/NAME"},
        {{"--out", "/tmp/x/.."}, "--out needs a base name after the folder: FOLDER/NAME"},
        {{"--out", "/tmp/x/CAP\nTURE"}, "--out: the base name must not contain control characters"},
        {{"--out", "/tmp/x/" + longName}, "--out: the name is longer than the system allows"},
        {{"--out", "/tmp/" + QStringList(400, "abcdefghij").join('/') + "/C"},
         "--out: the name is longer than the system allows"},
    };
    for (const auto& c : cases) {
        const ParseResult r = ParseRecordOptions(c.args);
        EXPECT_FALSE(r.Options) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.Error, c.error) << c.args.join(' ').toStdString();
    }
}

TEST(RecordOptions, ReadsTheWheelAndItsFilters) {
    // The filter list is split at commas and the spaces around each name are trimmed, so "Red,
    // Green,3" gives Red, Green and 3. The wheel text is kept whole, including its space.
    const ParseResult r = ParseRecordOptions(
        {"--out", "A/B", "--wheel", "scope:7625/Filter Wheel", "--filters", "Red, Green,3"});
    ASSERT_TRUE(r.Options) << r.Error;
    EXPECT_EQ(r.Options->Wheel, "scope:7625/Filter Wheel");
    EXPECT_EQ(r.Options->Filters, (std::vector<std::string>{"Red", "Green", "3"}));
    // --filter takes a single name, and its inner space is kept.
    const ParseResult one = ParseRecordOptions({"--out", "A/B", "--filter=H-alpha 7nm"});
    ASSERT_TRUE(one.Options) << one.Error;
    EXPECT_EQ(one.Options->Filters, std::vector<std::string>{"H-alpha 7nm"});

    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {{"--wheel", "scope:0/W"}, "--wheel takes [HOST[:PORT]/]DEVICE"},
        {{"--wheel", "scope/"}, "--wheel takes [HOST[:PORT]/]DEVICE"},
        {{"--wheel", ":7624/W"}, "--wheel takes [HOST[:PORT]/]DEVICE"},
        {{"--wheel", "W\x01heel"}, "--wheel takes [HOST[:PORT]/]DEVICE"},
        {{"--filters", "Red,,Blue"}, "--filters takes filter names or slot numbers"},
        {{"--filters", " "}, "--filters takes filter names or slot numbers"},
        {{"--filter", "Red", "--filters", "Red,Blue"}, "give --filter or --filters once"},
        {{"--filters", QString("R,").repeated(100) + "R"}, "--filters takes at most 99 filters"},
    };
    for (const auto& c : cases) {
        // Each case gets a valid --out first, so the only error left to report is the one under
        // test.
        const ParseResult bad = ParseRecordOptions(QStringList{"--out", "A/B"} + c.args);
        EXPECT_FALSE(bad.Options) << c.args.join(' ').toStdString();
        EXPECT_EQ(bad.Error, c.error) << c.args.join(' ').toStdString();
    }
}

// Without a server of its own the wheel is on the camera's, else on localhost.
TEST(RecordOptions, AWheelTargetFindsItsServer) {
    struct Case {
        const char* text;
        const char* cameraServer;
        const char* host;
        int port;
        const char* device;
    };
    // Without a host, the wheel takes the camera's server if one is given and otherwise
    // localhost:7624. A host given without a port gets 7624 even when the camera's server uses
    // 7625. The device is everything after the first slash, so "Wheel/2" keeps its own slash.
    const Case cases[] = {
        {"Filter Simulator", "", "localhost", 7624, "Filter Simulator"},
        {"Filter Simulator", "scope:7625", "scope", 7625, "Filter Simulator"},
        {"pi/Wheel", "scope:7625", "pi", 7624, "Wheel"},
        {"pi:7700/Wheel/2", "", "pi", 7700, "Wheel/2"},
    };
    for (const Case& c : cases) {
        const std::optional<WheelTarget> t = ParseWheelTarget(c.text, c.cameraServer);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(t->Host, c.host) << c.text;
        EXPECT_EQ(t->Port, c.port) << c.text;
        EXPECT_EQ(t->Device, c.device) << c.text;
    }
    // These calls pass no camera server. Refused inputs are empty text, an empty device, port 0,
    // an empty host, a bare leading slash and a trailing newline.
    for (const char* bad : {"", "pi/", "pi:0/W", ":1/W", "/W", "W\n"})
        EXPECT_FALSE(ParseWheelTarget(bad)) << bad;
}

TEST(RecordOptions, TheWheelMayComeFromTheEnvironmentButFiltersNeedOne) {
    // The variable is cleared first, so a value from the process environment cannot satisfy the
    // first check.
    unsetenv("ORBICAP_INDI_WHEEL");
    // The function returns error text, or an empty string on success. On success with no --wheel
    // given, it fills o.Wheel from the variable.
    RecordOptions o = *ParseRecordOptions({"--out", "A/B", "--filter", "Red"}).Options;
    EXPECT_EQ(TakeWheelFromEnvironment(o),
              "--filter and --filters need a filter wheel: --wheel or ORBICAP_INDI_WHEEL");
    setenv("ORBICAP_INDI_WHEEL", "Filter Simulator", 1);
    EXPECT_EQ(TakeWheelFromEnvironment(o), "");
    EXPECT_EQ(o.Wheel, "Filter Simulator");
    o = *ParseRecordOptions({"--out", "A/B", "--wheel", "W"}).Options;
    EXPECT_EQ(TakeWheelFromEnvironment(o), ""); // the option wins
    EXPECT_EQ(o.Wheel, "W");
    // The variable's text is checked like --wheel. Even with no filters asked for, a malformed
    // value is refused, and the message names the variable.
    setenv("ORBICAP_INDI_WHEEL", "host:99999/W", 1);
    o = *ParseRecordOptions({"--out", "A/B"}).Options;
    EXPECT_EQ(TakeWheelFromEnvironment(o), "ORBICAP_INDI_WHEEL takes [HOST[:PORT]/]DEVICE");
    unsetenv("ORBICAP_INDI_WHEEL");
}

TEST(RecordOptions, WindowsOnTheSensorAndDepths) {
    struct Case {
        QStringList args;
        bool wholeSensor;
        std::optional<SensorWindow> roi;
        int depth;
    };
    // The default depth is 8. "sensor" sets WholeSensor, a later --resolution replaces an earlier
    // one, and --ten-bit agrees with --depth 10.
    const Case cases[] = {
        {{"--resolution", "sensor"}, true, std::nullopt, 8},
        {{"--roi", "100,50,640,480", "--depth", "16"}, false, SensorWindow{100, 50, 640, 480}, 16},
        {{"--roi=0,0,16,16", "--depth=10"}, false, SensorWindow{0, 0, 16, 16}, 10},
        {{"--ten-bit", "--depth", "10"}, false, std::nullopt, 10},
        {{"--resolution", "sensor", "--resolution", "400x400"}, false, std::nullopt, 8},
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseRecordOptions(QStringList{"--out", "A/B"} + c.args);
        ASSERT_TRUE(r.Options) << r.Error;
        EXPECT_EQ(r.Options->WholeSensor, c.wholeSensor);
        EXPECT_EQ(r.Options->Roi, c.roi);
        EXPECT_EQ(r.Options->Depth, c.depth);
        // TenBit is set exactly when the depth is 10, whichever option gave it.
        EXPECT_EQ(r.Options->TenBit, c.depth == 10);
    }
    const struct {
        QStringList args;
        const char* error;
    } refused[] = {
        {{"--roi", "100,50,640"},
         "--roi takes X,Y,W,H: four whole numbers, the corner and the "
         "size in sensor pixels"},
        {{"--roi", "100,50,0,480"},
         "--roi takes X,Y,W,H: four whole numbers, the corner and the "
         "size in sensor pixels"},
        {{"--roi", "-2,50,640,480"},
         "--roi takes X,Y,W,H: four whole numbers, the corner and the "
         "size in sensor pixels"},
        {{"--depth", "12"}, "--depth is 8, 10 or 16"},
        {{"--depth", "sixteen"}, "--depth is 8, 10 or 16"},
        {{"--ten-bit", "--depth", "16"}, "--ten-bit is --depth 10: give one depth"},
        {{"--resolution", "sensor", "--roi", "0,0,64,64"},
         "give either --resolution or --roi, not both"},
        {{"--resolution", "Sensor"}, "--resolution is 752x480, 376x240, 400x400 or sensor"},
    };
    for (const auto& c : refused) {
        const ParseResult r = ParseRecordOptions(QStringList{"--out", "A/B"} + c.args);
        EXPECT_FALSE(r.Options) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.Error, c.error) << c.args.join(' ').toStdString();
    }
}

TEST(RecordOptions, TakesValuesAfterAnEqualsSign) {
    // Here the '=' form is used for both --out and a numeric option, with no separate value
    // arguments at all.
    const ParseResult r = ParseRecordOptions({"--out=/tmp/x/CAPTURE", "--frames=7"});
    ASSERT_TRUE(r.Options) << r.Error;
    EXPECT_EQ(r.Options->Out, "/tmp/x/CAPTURE");
    EXPECT_EQ(r.Options->Frames, 7);
}

} // namespace
} // namespace orbicap
