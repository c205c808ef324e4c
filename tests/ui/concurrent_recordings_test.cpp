// Several programs recording into one folder under one base name at once: the
// window and headless recorders, in every format. Every frame must be in a file
// of its own recording, no file may hold another recording's frames, and
// nothing may be lost. Each program's simulated camera stamps its frames from a
// number of its own, so the frames in a file tell whose they are.
#include "tests/support/DecodedPictures.h"
#include "tests/support/SerFile.h"
#include "tests/support/WindowFixture.h"

#include "widgets/GlassButton.h"
#include "widgets/UnitEdit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>

namespace orbicap {
namespace {

constexpr std::uint32_t kStampsApart = 1'000'000; // program k stamps from k * this
constexpr int kHeadless = 3;
constexpr int kWindowFrames = 40;

struct Format {
    const char* name;   // --format
    const char* action; // the window's format item
    const char* button; // the window's start button
    const char* firstFileEnd;
    int frames;   // per headless recording
    bool unpaced; // headless cameras as fast as they go: a new file every few microseconds
};

void PrintTo(const Format& f, std::ostream* os) {
    *os << f.name;
}

std::vector<std::uint32_t> StampsIn(const QString& path, const QString& format) {
    std::vector<std::uint32_t> stamps;
    if (format == "ser") {
        stamps = test::SerFile(path.toStdString()).Stamps;
    } else if (format == "avi") {
        for (const QImage& p : test::DecodePictures(path, 752, 480))
            stamps.push_back(test::PictureStamp(p));
    } else if (format == "fit") {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.size() > 2884) {
            const QByteArray b = f.readAll();
            stamps.push_back(test::FrameStamp(
                reinterpret_cast<const std::uint8_t*>(b.constData()) + 2880, false));
        }
    } else {
        const QImage picture(path);
        if (!picture.isNull())
            stamps.push_back(test::PictureStamp(picture));
    }
    return stamps;
}

class ConcurrentRecordings : public test::WindowFixture,
                             public ::testing::WithParamInterface<Format> {
protected:
    // A headless recorder with a camera of its own. delayMs > 0 holds the
    // create of the first name it tries for that long (a slow file server),
    // so that another program takes the name meanwhile.
    std::unique_ptr<QProcess> StartHeadless(int k, const QString& base, int delayMs) {
        const Format& f = GetParam();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORBICAP_SIM_STAMP", "1");
        env.insert("ORBICAP_SIM_STAMP_FROM", QString::number(k * kStampsApart));
        env.insert("ORBICAP_SIM_UNPACED", f.unpaced ? "1" : "0");
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        QStringList args{
            ORBICAP_BIN_DIR "/orbicap-record", "--out",      base, "--format", f.name, "--frames",
            QString::number(f.frames),         "--exposure", "5"};
        if (delayMs > 0)
            args =
                QStringList{
                    strace,      "-f",
                    "-qq",       "-o",
                    "/dev/null", "--seccomp-bpf",
                    "-e",        "trace=openat",
                    "-P",        base + "_00000" + f.firstFileEnd,
                    "-e",        QStringLiteral("inject=openat:delay_enter=%1ms").arg(delayMs)} +
                args;
        p->start(args.first(), args.mid(1));
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    QString strace = QStandardPaths::findExecutable("strace");
};

TEST_P(ConcurrentRecordings, EveryFrameInAFileOfItsOwnRecording) {
    const Format& f = GetParam();
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QTemporaryDir dir;
    chosenFolder = dir.path();
    knobs.Apply();
    setenv("ORBICAP_SIM_STAMP_FROM", "0", 1);
    ASSERT_EQ(Launch(), TForm1::StartResult::Running);
    unsetenv("ORBICAP_SIM_STAMP_FROM");
    context->CaptureThread.ExposureMs = 5;
    NameCaptures("R");
    Action(f.action)->trigger();
    Find<UnitEdit>("expos")->SetText(QString::number(kWindowFrames));
    const QString base = dir.path() + "/R";

    // Two recorders start together and both choose the first number; each
    // is held at its create, the first past the time the second takes the
    // name. The third and the window join while they record.
    std::vector<std::unique_ptr<QProcess>> headless;
    headless.push_back(StartHeadless(1, base, 2500));
    headless.push_back(StartHeadless(2, base, 800));
    RunUntil([] { return false; }, 1500);
    headless.push_back(StartHeadless(3, base, 0));
    Find<GlassButton>(f.button)->click();
    ASSERT_TRUE(RunUntil(
        [&] {
            if (context->Recorder.IsRecording())
                return false;
            for (const auto& p : headless)
                if (p->state() != QProcess::NotRunning)
                    return false;
            return true;
        },
        60000));
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();

    // What each program says it wrote.
    std::map<int, QStringList> reported;
    for (const std::string& file : context->Recorder.FilesWritten())
        reported[0] << QFileInfo(QString::fromStdString(file)).fileName();
    for (int k = 1; k <= kHeadless; ++k) {
        QProcess& p = *headless[std::size_t(k - 1)];
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n'))
            if (line.startsWith(base))
                reported[k] << QFileInfo(line).fileName();
    }

    // What the folder holds, read back file by file.
    const QStringList files =
        QDir(dir.path()).entryList({"*." + QString(f.name).toUpper()}, QDir::Files, QDir::Name);
    std::map<int, std::vector<std::uint32_t>> stampsOf;
    std::map<int, QStringList> filesOf;
    for (const QString& name : files) {
        const std::vector<std::uint32_t> stamps = StampsIn(dir.filePath(name), f.name);
        ASSERT_FALSE(stamps.empty()) << name.toStdString() << " holds no frame";
        const int owner = int(stamps.front() / kStampsApart);
        for (const std::uint32_t s : stamps)
            ASSERT_EQ(int(s / kStampsApart), owner) << name.toStdString() << " mixes recordings";
        filesOf[owner] << name;
        stampsOf[owner].insert(stampsOf[owner].end(), stamps.begin(), stamps.end());
    }
    ASSERT_EQ(filesOf.size(), std::size_t(kHeadless + 1));
    std::set<QString> everyName;
    for (int k = 0; k <= kHeadless; ++k) {
        SCOPED_TRACE(k);
        QStringList mine = filesOf[k];
        QStringList said = reported[k];
        mine.sort();
        said.sort();
        EXPECT_EQ(mine, said);
        for (const QString& name : said)
            EXPECT_TRUE(everyName.insert(name).second) << name.toStdString() << " reported twice";
        // Every frame of the recording once, in order.
        std::vector<std::uint32_t>& stamps = stampsOf[k];
        std::sort(stamps.begin(), stamps.end());
        ASSERT_EQ(int(stamps.size()), k == 0 ? kWindowFrames : f.frames);
        for (std::size_t i = 1; i < stamps.size(); ++i)
            ASSERT_EQ(stamps[i], stamps[i - 1] + 1) << "frame " << i;
    }
}

const Format kFormats[] = {
    {"ser", "SER1", "butCapture", ".SER", 40, false},
    {"avi", "AVI1", "butCapture", "-PART1.AVI", 40, false},
    {"fit", "FIT2", "Button3", ".FIT", 800, true},
    {"bmp", "BMP2", "Button3", ".BMP", 300, true},
};

INSTANTIATE_TEST_SUITE_P(Formats, ConcurrentRecordings, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace orbicap
