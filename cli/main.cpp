/*
 * Entry point of orbicap-record: parses the arguments, prints the usage and exits with 2 on any
 * argument or wheel error (0 for --help), creates the Qt application the options need, then
 * returns the status of RunHeadlessRecording as the exit code.
 */
#include "capture/IndiOption.h"
#include "cli/HeadlessRecorder.h"
#include "cli/RecordOptions.h"
#include "platform/EventDispatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    QStringList arguments;
    // Arguments are decoded from the local 8-bit encoding, matching the QFile::encodeName that
    // turns --out back into bytes.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const orbicap::ParseResult parsed = orbicap::ParseRecordOptions(arguments);
    if (parsed.HelpRequested) {
        std::fputs(orbicap::RecordUsage(), stdout);
        return 0;
    }
    if (!parsed.Options) {
        std::fprintf(stderr, "orbicap-record: %s\n\n%s", parsed.Error.c_str(),
                     orbicap::RecordUsage());
        return 2;
    }
    orbicap::RecordOptions options = *parsed.Options;
    if (const std::string why = orbicap::TakeWheelFromEnvironment(options); !why.empty()) {
        std::fprintf(stderr, "orbicap-record: %s\n\n%s", why.c_str(), orbicap::RecordUsage());
        return 2;
    }

    orbicap::PreferQtEventDispatcher();
    std::unique_ptr<QCoreApplication> app;
    if (options.Overlay) {
        // The overlay measures and draws text, which needs a QGuiApplication;
        // the offscreen platform gives it one without a display. A platform
        // the user chose is left alone.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QT_QPA_PLATFORM must be set before this constructor runs, because the platform is chosen
        // when the QGuiApplication is built.
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // applicationDirPath needs the application object, so it is read only after one exists.
    const std::string executableDir = QCoreApplication::applicationDirPath().toStdString();
    // With --indi the driver path comes from UseIndiTarget and replaces any --driver;
    // dereferencing the parse result relies on the parser having accepted the same text.
    if (!options.Indi.empty())
        options.Driver =
            orbicap::UseIndiTarget(*orbicap::ParseIndiTarget(options.Indi), executableDir);
    return orbicap::RunHeadlessRecording(options, executableDir);
}
