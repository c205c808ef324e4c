/*
 * Starts the program. A help request is answered by a console-only application. Otherwise main
 * parses the options, turns night vision on before any window and refuses a second instance. It
 * then shows the splash, settles the camera driver (an INDI target overriding the driver path) and
 * the wheel target, runs the main window's event loop and saves on the way out. Bad command-line
 * values end with exit code 2, failures to start with 1.
 */
#include "ui/Main.h"
#include "capture/CMOSDLL32.h"
#include "capture/IndiOption.h"
#include "capture/Settings.h"
#include "platform/EventDispatcher.h"
#include "platform/SignalBridge.h"
#include "session/AppContext.h"
#include "ui/DoubleInst.h"
#include "ui/NightVision.h"
#include "ui/SplashScreen.h"
#include "ui/Version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Options and parser live together so that the same option objects are both registered and later
// queried with isSet and value.
struct CommandLine {
    QCommandLineOption Driver{QStringLiteral("driver"),
                              QStringLiteral("Camera driver library to load."),
                              QStringLiteral("PATH")};
    QCommandLineOption Indi{QStringLiteral("indi"),
                            QStringLiteral("Camera on an INDI server (port 7624 unless given; "
                                           "the first camera unless DEVICE is given)."),
                            QStringLiteral("HOST[:PORT][/DEVICE]")};
    QCommandLineOption Tools{
        QStringLiteral("tools"),
        QStringLiteral("Show the Tools menu: solar mode, Roddier tool, focus tool, measure mode.")};
    QCommandLineOption Wheel{
        QStringLiteral("wheel"),
        QStringLiteral("Filter wheel on an INDI server (or ORBICAP_INDI_WHEEL); without a server, "
                       "on the camera's, else on localhost."),
        QStringLiteral("[HOST[:PORT]/]DEVICE")};
    QCommandLineOption Night{QStringLiteral("night"),
                             QStringLiteral("Night vision: every window in dark reds on black.")};
    QCommandLineParser Parser;

    CommandLine() {
        Parser.setApplicationDescription(
            QStringLiteral("Capture program for astronomy video cameras"));
        Parser.addHelpOption();
        Parser.addOption(Driver);
        Parser.addOption(Indi);
        Parser.addOption(Tools);
        Parser.addOption(Wheel);
        Parser.addOption(Night);
    }
};

// "--help" is answered before any window system is asked for, so that it
// works on a machine without a display too.
bool AsksOnlyForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Any argument counts, including one given as another option's value.
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (AsksOnlyForHelp(argc, argv)) {
        // A QCoreApplication needs no display, unlike QApplication.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(orbicap::kApplicationTitle);
        CommandLine line;
        line.Parser.process(app); // prints the help and ends the program
        return 0;
    }
    orbicap::PreferQtEventDispatcher();
    QApplication app(argc, argv);
    QApplication::setApplicationName(orbicap::kApplicationTitle);
    CommandLine line;
    // An unknown option ends the program here with the parser's message.
    line.Parser.process(app);

    // On before the first window, so that none is ever shown by day.
    orbicap::NightVision night;
    // Either the flag or the saved setting turns it on; the flag cannot turn a saved setting off.
    night.SetOn(line.Parser.isSet(line.Night) ||
                orbicap::ReadNightSetting(orbicap::SettingsStore(orbicap::kProgramSettings)));

    orbicap::InstanceLock instance;
    if (!instance.Acquire()) {
        orbicap::MultiInstance1ForceClose();
        return 1;
    }

    orbicap::SplashScreen splash;
    splash.show();
    // Lets the splash paint before the work below holds up the event loop.
    QApplication::processEvents();

    orbicap::AppContext context;
    orbicap::StartupOptions options;
    // Without --driver, the first argument is an empty string.
    options.DriverPath =
        orbicap::ChooseDriverPath(line.Parser.value(line.Driver).toStdString(),
                                  QApplication::applicationDirPath().toStdString());
    if (line.Parser.isSet(line.Indi)) {
        const auto target = orbicap::ParseIndiTarget(line.Parser.value(line.Indi).toStdString());
        if (!target) {
            std::fprintf(stderr, "orbicap: --indi takes HOST[:PORT][/DEVICE]\n");
            return 2;
        }
        // An --indi target replaces the path chosen above.
        options.DriverPath =
            orbicap::UseIndiTarget(*target, QApplication::applicationDirPath().toStdString());
    }
    options.ShowTools = line.Parser.isSet(line.Tools);
    options.Night = &night;
    // The command line wins over ORBICAP_INDI_WHEEL.
    const QString wheel = line.Parser.isSet(line.Wheel)
                              ? line.Parser.value(line.Wheel)
                              : QString::fromLocal8Bit(qgetenv("ORBICAP_INDI_WHEEL"));
    if (!wheel.isEmpty()) {
        // Passed to ParseWheelTarget with the wheel text; empty when unset.
        const char* cameraServer = std::getenv("ORBICAP_INDI_SERVER");
        options.Wheel =
            orbicap::ParseWheelTarget(wheel.toStdString(), cameraServer ? cameraServer : "");
        if (!options.Wheel) {
            std::fprintf(stderr, "orbicap: --wheel takes [HOST[:PORT]/]DEVICE\n");
            return 2;
        }
    }
    orbicap::TForm1 window(context, options, &splash);
    // Its callback closes the window, after which exec can return and SaveAndStop still runs; the
    // bridge lives until main returns.
    const orbicap::SignalBridge signalBridge([&window] { window.close(); });
    if (window.Startup() != orbicap::TForm1::StartResult::Running)
        return 1;
    const int result = QApplication::exec();
    // Runs after the loop ends, whatever result it gives.
    window.SaveAndStop();
    return result;
}
