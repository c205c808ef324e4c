// orbicap-record on a simulated camera of its own size and depth: the whole
// sensor, a region of interest and the camera's own bits reach every file
// format, proved sample by sample with the simulator's ramp and read back by
// real readers where the machine has them.
#include "tests/support/DecodedPictures.h"
#include "tests/support/SimCamera.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace orbicap {
namespace {

// Exit stays -1 unless the process ended normally. Only standard error is kept, since these tests
// read the files rather than the summary.
struct RecordRun {
    int Exit = -1;
    QString Err;
};

// The two-minute wait leaves room for runs that write frames of 4096 x 4096.
RecordRun Record(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ORBICAP_BIN_DIR "/orbicap-record"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Standard output comes first, then standard error, since the tools checked here may report on
// either.
QString Tool(const QStringList& command) {
    QProcess p;
    p.start(command.first(), command.mid(1));
    p.waitForFinished(120000);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// The ramp's sample at sensor pixel (x, y) in a depth of bits.
int Ramp(int x, int y, int bits) {
    // For example, Ramp(100, 50, 12) = 200, and Ramp(4095, 4095, 16) = 12285. The mask keeps the
    // value within the depth, so it wraps on wide frames.
    return (x + 2 * y) & ((1 << bits) - 1);
}

// SetUp turns off the stamp, then sets environment variables for a 1936 x 1096 sensor with 12 bits
// and a ramp scene. TearDown removes them, because the environment is shared with every later test
// in this process.
class HeadlessSensor : public ::testing::Test {
protected:
    void SetUp() override {
        test::SimKnobs knobs;
        knobs.Stamp = false; // the stamp would overwrite the ramp's first samples
        knobs.Apply();
        setenv("ORBICAP_SIM_SENSOR", "1936x1096", 1);
        setenv("ORBICAP_SIM_BITS", "12", 1);
        setenv("ORBICAP_SIM_SCENE", "ramp", 1);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        for (const char* knob : {"ORBICAP_SIM_SENSOR", "ORBICAP_SIM_BITS", "ORBICAP_SIM_SCENE"})
            unsetenv(knob);
    }
    QString Base() const { return dir.path() + "/CAPTURE"; }
    // Lists only files matching the pattern, sorted by name, so the first entry is the lowest
    // number.
    QStringList Files(const char* pattern) const {
        return QDir(dir.path()).entryList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name);
    }
    // Returns an empty array when the file cannot be opened. The header readers below then see a
    // file that is too short.
    QByteArray Contents(const QString& name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The output base and a 1 ms exposure are fixed here. A failing ASSERT only returns from this
    // helper, and the test that called it goes on.
    void RecordOk(const QStringList& args) {
        const RecordRun r = Record(QStringList{"--out", Base(), "--exposure", "1"} + args);
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    }
    QTemporaryDir dir;
};

// Samples of frame f of a SER file that differ from expected(i, j).
int WrongSerSamples(const QByteArray& ser, int frame,
                    const std::function<int(int, int)>& expected) {
    // Copies four bytes in the machine's own byte order from offset at.
    auto i32 = [&](int at) {
        std::int32_t v;
        std::memcpy(&v, ser.constData() + at, 4);
        return v;
    };
    // Width, height and depth are read from header offsets 26, 30 and 34. A depth above 8 means
    // two bytes per sample.
    const int width = i32(26), height = i32(30), bytes = i32(34) > 8 ? 2 : 1;
    // Frames follow the 178-byte header back to back. For example, frame 1 of a 640 x 480 file at
    // two bytes a sample starts at 178 + 614400 = 614578.
    const qsizetype start = 178 + qsizetype(frame) * width * height * bytes;
    // Returns -1 for a file too short to hold the whole frame, so a check that expects 0 fails.
    if (ser.size() < start + qsizetype(width) * height * bytes)
        return -1;
    const auto* p = reinterpret_cast<const std::uint8_t*>(ser.constData() + start);
    int wrong = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const qsizetype k = qsizetype(j) * width + i;
            // Two-byte samples are read little-endian, low byte first.
            const int v = bytes == 2 ? p[2 * k] | p[2 * k + 1] << 8 : p[k];
            wrong += v != expected(i, j);
        }
    return wrong;
}

// Returns 0 when the array is too short to hold the field, for example for a file that could not
// be read at all.
std::int32_t HeaderField(const QByteArray& ser, int at) {
    std::int32_t v = 0;
    if (ser.size() >= at + 4)
        std::memcpy(&v, ser.constData() + at, 4);
    return v;
}

// The cases expect the requested depth to set both the header field and the ramp's mask. With 8
// bits, the field reads 8. With 10 bits, samples are kept in two-byte words with a field of 16.
// With 16 bits, the field reads the camera's own 12. The last region, 1296 + 640 by 616 + 480,
// ends exactly at the sensor's far corner.
TEST_F(HeadlessSensor, SerOfTheWholeSensorARegionAndTheCamerasDepth) {
    struct Case {
        QStringList args;
        int width, height, depthField, x, y, bits;
    };
    const Case cases[] = {
        {{"--resolution", "sensor"}, 1936, 1096, 8, 0, 0, 8},
        {{"--roi", "100,50,640,480"}, 640, 480, 8, 100, 50, 8},
        {{"--roi", "100,50,640,480", "--depth", "10"}, 640, 480, 16, 100, 50, 10},
        {{"--resolution", "sensor", "--depth", "16"}, 1936, 1096, 12, 0, 0, 12},
        {{"--roi", "1296,616,640,480", "--depth", "16"}, 640, 480, 12, 1296, 616, 12},
    };
    // Each run in the same folder takes the next number, so case n is read from CAPTURE_0000n.SER.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        RecordOk(QStringList{"--frames", "2"} + c.args);
        const QByteArray ser =
            Contents(QStringLiteral("CAPTURE_%1.SER").arg(number++, 5, 10, QChar('0')));
        EXPECT_EQ(HeaderField(ser, 26), c.width);
        EXPECT_EQ(HeaderField(ser, 30), c.height);
        EXPECT_EQ(HeaderField(ser, 34), c.depthField);
        // Offset 38 holds the SER frame count, 2 for these runs.
        EXPECT_EQ(HeaderField(ser, 38), 2);
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(WrongSerSamples(ser, frame,
                                      [&](int i, int j) { return Ramp(c.x + i, c.y + j, c.bits); }),
                      0);
    }
}

TEST_F(HeadlessSensor, FitsAtTheCamerasDepthPassFitsverifyAndReadAsTheRamp) {
    RecordOk({"--frames", "1", "--format", "fit", "--roi", "100,50,640,480", "--depth", "16"});
    ASSERT_EQ(Files("*.FIT"), QStringList{"CAPTURE_00000.FIT"});
    const QByteArray fits = Contents("CAPTURE_00000.FIT");
    // FITS header cards are 80 characters each: BITPIX is the second card and BZERO the sixth. The
    // data starts after the first 2880-byte block.
    EXPECT_EQ(fits.mid(80, 30), "BITPIX  =                   16");
    EXPECT_EQ(fits.mid(5 * 80, 30), "BZERO   =                    0"); // 12 bits fit signed words
    // The first samples, big-endian: (100 + 2 * 50), then one more each.
    EXPECT_EQ(static_cast<std::uint8_t>(fits[2880]) << 8 | static_cast<std::uint8_t>(fits[2881]),
              200);
    // The fitsverify check is optional and skipped when the tool is not on the PATH.
    const QString fitsverify = QStandardPaths::findExecutable("fitsverify");
    if (!fitsverify.isEmpty()) {
        const QString report = Tool({fitsverify, dir.filePath("CAPTURE_00000.FIT")});
        EXPECT_TRUE(report.contains("found 0 warning(s) and 0 error(s)")) << report.toStdString();
    }
    QString python;
    // Takes the first of the two interpreters that can import astropy. The check relies on the
    // printed text, not the exit code.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")})
        if (Tool({candidate, "-c", "import astropy; print('astropy here')"})
                .contains("astropy here")) {
            python = candidate;
            break;
        }
    if (python.isEmpty())
        GTEST_SKIP() << "astropy is not installed";
    // Rebuilds the ramp at 12 bits (mod 4096) over the 480 x 640 region at offset (100, 50), then
    // counts the samples that differ.
    const QString script =
        QStringLiteral("import numpy as np\n"
                       "from astropy.io import fits\n"
                       "d = fits.getdata('%1').astype('i8')\n"
                       "y, x = np.mgrid[0:480, 0:640]\n"
                       "e = ((100 + x) + 2 * (50 + y)) % 4096\n"
                       "print('shape', d.shape, 'wrong', int(np.count_nonzero(d != e)))\n")
            .arg(dir.filePath("CAPTURE_00000.FIT"));
    EXPECT_EQ(Tool({python, "-c", script}).trimmed(), "shape (480, 640) wrong 0");
}

// AVI and BMP hold the picture: the top 8 of the frame's bits, the first
// frame row at the bottom.
TEST_F(HeadlessSensor, AviAndBmpPicturesOfARegionInEightBitsAndTheCamerasOwn) {
    // The whole test is skipped when ffmpeg is not on the PATH.
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* format;
        const char* pattern;
        QStringList depth;
        int shift;
    };
    // The first two cases record 8 bits, unshifted. The third records the camera's 12 bits, so the
    // top 8 come from a shift by 4: at (100, 50) the sample is 200, and the picture shows 200 >> 4
    // = 12.
    for (const Case& c : {Case{"avi", "*.AVI", {}, 0}, Case{"bmp", "*.BMP", {}, 0},
                          Case{"bmp", "*.BMP", {"--depth", "16"}, 4}}) {
        SCOPED_TRACE(std::string(c.format) + " " + c.depth.join(' ').toStdString());
        QTemporaryDir out;
        const RecordRun r =
            Record(QStringList{"--out", out.path() + "/CAPTURE", "--exposure", "1", "--frames", "2",
                               "--format", c.format, "--roi", "100,50,640,480"} +
                   c.depth);
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
        const QStringList files = QDir(out.path()).entryList({c.pattern}, QDir::Files, QDir::Name);
        ASSERT_FALSE(files.isEmpty());
        const std::vector<QImage> pictures = test::DecodePictures(out.filePath(files[0]), 640, 480);
        ASSERT_FALSE(pictures.empty());
        const int bits = c.shift ? 12 : 8;
        int wrong = 0;
        // Frame row j is found in picture row 479 - j. Only the green channel is compared.
        for (int j = 0; j < 480; ++j)
            for (int i = 0; i < 640; ++i)
                wrong += qGreen(pictures[0].pixel(i, 479 - j)) !=
                         (Ramp(100 + i, 50 + j, bits) >> c.shift);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(HeadlessSensor, TheCaptureLogNamesTheRegionsSizeAndTheCamerasBits) {
    // --depth 16 is requested, yet the log names the 12 bits the camera gives.
    RecordOk({"--frames", "1", "--roi", "100,50,640,480", "--depth", "16"});
    const QString log = QString::fromUtf8(Contents("CAPTURE_00000.txt"));
    EXPECT_TRUE(log.contains("\nresolution=640x480\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("\ndepth=12\n")) << log.toStdString();
}

// What the camera cannot give ends the run with status 2 and says what it
// offers, before anything is recorded.
TEST_F(HeadlessSensor, AWindowOrDepthTheCameraCannotGiveIsRefusedWithItsOffer) {
    struct Case {
        bool largeSensor;
        QStringList args;
        const char* said;
    };
    // The first two cases use the large 12-bit sensor. The others remove its variables so the
    // recorder sees the simulator's default camera. Those stay removed for the remaining cases,
    // and TearDown removes them once more.
    const Case cases[] = {
        {true, {"--roi", "1900,50,640,480"}, "the whole sensor (1936 x 1096)"},
        {true, {"--roi", "101,50,640,480"}, "on even coordinates"},
        {false, {"--resolution", "sensor"}, "the camera places no other window"},
        {false, {"--roi", "0,0,640,480"}, "752x480, 376x240, 400x400"},
        {false, {"--depth", "16"}, "8 or 10 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        if (!c.largeSensor) {
            unsetenv("ORBICAP_SIM_SENSOR");
            unsetenv("ORBICAP_SIM_BITS");
        }
        const RecordRun r = Record(QStringList{"--out", Base(), "--frames", "1"} + c.args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_TRUE(r.Err.contains(QLatin1String(c.said))) << r.Err.toStdString();
    }
    // Checked once after all cases: no refused run may leave any file.
    EXPECT_TRUE(Files("*").isEmpty());
}

// The largest frames the program takes on: 4096 x 4096 at 16 bits (whose
// FITS need BZERO 32768) in each format, their sizes exact and their far
// corner where the ramp puts it.
TEST_F(HeadlessSensor, FramesOf4096By4096ReachEveryFormat) {
    // Overrides the fixture's sensor with 4096 x 4096 at 16 bits. Each of the four runs is read
    // back below as number 00000 with its own extension.
    setenv("ORBICAP_SIM_SENSOR", "4096x4096", 1);
    setenv("ORBICAP_SIM_BITS", "16", 1);
    for (const char* format : {"ser", "fit", "bmp", "avi"})
        RecordOk({"--frames", "1", "--format", format, "--resolution", "sensor", "--depth", "16"});
    // 4096 * 4096 = 16777216 samples of two bytes each.
    const qint64 samples = 4096LL * 4096;
    // SER: header + 33554432 data bytes + one 8-byte time = 33554618 bytes.
    EXPECT_EQ(QFileInfo(dir.filePath("CAPTURE_00000.SER")).size(), 178 + 2 * samples + 8);
    // FIT: one header block + 33554432 data bytes + 448 padding, bringing the total to a whole
    // number of 2880-byte blocks (33554432 = 11650 * 2880 + 2432).
    EXPECT_EQ(QFileInfo(dir.filePath("CAPTURE_00000.FIT")).size(), 2880 + 2 * samples + 448);
    // BMP: a 54-byte header and 3 bytes per pixel. A row of 4096 * 3 bytes is already a multiple
    // of 4, so no row padding is added.
    EXPECT_EQ(QFileInfo(dir.filePath("CAPTURE_00000.BMP")).size(), 54 + 3 * samples);
    const QByteArray ser = Contents("CAPTURE_00000.SER");
    EXPECT_EQ(HeaderField(ser, 34), 16);
    // Offset of the last two-byte sample, which is pixel (4095, 4095).
    const auto last = static_cast<qsizetype>(178 + 2 * samples - 2);
    EXPECT_EQ(static_cast<std::uint8_t>(ser[last]) | static_cast<std::uint8_t>(ser[last + 1]) << 8,
              Ramp(4095, 4095, 16));
    const QByteArray fits = Contents("CAPTURE_00000.FIT");
    // A 16-bit range exceeds signed words, so BZERO is 32768, unlike the 0 for 12 bits above.
    EXPECT_EQ(fits.mid(5 * 80, 30), "BZERO   =                32768");
    // The picture's top-left pixel is the frame's last row, first column.
    const QImage bmp(dir.filePath("CAPTURE_00000.BMP"));
    // The frame's last row gives Ramp(0, 4095, 16) = 8190, and its top 8 bits give 8190 >> 8 = 31.
    EXPECT_EQ(qGreen(bmp.pixel(0, 0)), Ramp(0, 4095, 16) >> 8);
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    const QStringList avi = Files("*.AVI");
    // ffprobe is only asked when it is installed and exactly one AVI was written.
    if (!ffprobe.isEmpty() && avi.size() == 1) {
        EXPECT_EQ(
            Tool({ffprobe, "-v", "error", "-count_frames", "-show_entries",
                  "stream=width,height,nb_read_frames", "-of", "csv=p=0", dir.filePath(avi[0])})
                .trimmed(),
            "4096,4096,1");
    }
}

} // namespace
} // namespace orbicap
