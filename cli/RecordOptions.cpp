/*
 * Turns the orbicap-record command line into a RecordOptions, one argument at a time, and answers
 * with the options, an error in words, or a request for help. Each argument starting with "--" is
 * first split at "=", then looked up as a flag (FlagOption, which sets a bool member through a
 * member pointer) or as an option with a value (TakesValue), and its value is range-checked before
 * it is stored. Checks that involve several options run only once all arguments are read.
 * TakeWheelFromEnvironment is a separate step the caller runs on the parsed options, because it
 * reads the environment.
 */
#include "RecordOptions.h"

#include "capture/IndiOption.h"
#include "pipeline/TrackingCrop.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <utility>

namespace orbicap {

namespace {

// Upper bound on the names one --filters list may hold; each name becomes its own recording.
constexpr int kMaxFilterSteps = 99;

// Accepts only a base-10 whole number within [min, max], both ends included; text that does not
// parse or overflows int leaves ok false, so "12abc", and "7" with min 8, both give nullopt.
std::optional<int> ParseInt(const QString& text, int min, int max) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

// The --out value as FOLDER/NAME: an error in words, or empty. The folder
// may be missing (the recording start reports that), but a name must follow
// it, and the longest file made from it must fit the system's limits.
QString CheckOut(const QString& out) {
    // isDir catches a path that names an existing folder without a trailing slash, such as
    // "captures" when that folder exists; a trailing "/" is refused even when the folder does not
    // exist yet.
    const QFileInfo info(out);
    if (out.endsWith('/') || info.isDir() || info.fileName().isEmpty() || info.fileName() == "." ||
        info.fileName() == "..")
        return QStringLiteral("--out needs a base name after the folder: FOLDER/NAME");
    // Only the base name is scanned, so the folder part may hold any characters the file system
    // accepts.
    for (const QChar c : info.fileName())
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("--out: the base name must not contain control characters");
    // The longest name a recording makes: NAME_00000-PART1.AVI, and six
    // digits or more past 99999 recordings.
    constexpr int kLongestSuffix = 20;
    // Lengths are counted in bytes of the local file-name encoding, not in QChars, because
    // NAME_MAX and PATH_MAX are byte limits; with NAME_MAX 255 a base name may take up to 235
    // bytes. The path test uses >= because PATH_MAX counts the terminating NUL.
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray path = QFile::encodeName(out);
    if (name.size() + kLongestSuffix > NAME_MAX || path.size() + kLongestSuffix >= PATH_MAX)
        return QStringLiteral("--out: the name is longer than the system allows");
    return {};
}

// Options that take a value, as --name VALUE or --name=VALUE.
bool TakesValue(const QString& option) {
    // This list must match the value branches in ParseRecordOptions: a name listed here with no
    // branch there has its value read and then dropped, and a branch whose name is missing here is
    // never reached. "--help" is absent, so "--help=x" counts as unknown.
    static const char* const kNames[] = {
        "--out",        "--format",  "--frames",      "--seconds", "--exposure",     "--gain",
        "--resolution", "--driver",  "--queue-limit", "--indi",    "--frames-ahead", "--wheel",
        "--filter",     "--filters", "--roi",         "--depth",   "--track"};
    for (const char* name : kNames)
        if (option == QLatin1String(name))
            return true;
    return false;
}

// Options that only switch something on: the member they set, or null.
bool RecordOptions::*FlagOption(const QString& option) {
    // Each entry only ever sets its member to true; giving a flag twice does nothing more, and no
    // option sets one back to false.
    static const std::pair<const char*, bool RecordOptions::*> kFlags[] = {
        {"--ten-bit", &RecordOptions::TenBit},
        {"--color", &RecordOptions::Color},
        {"--overlay", &RecordOptions::Overlay},
        {"--stats", &RecordOptions::Stats},
        {"--no-log", &RecordOptions::NoLog},
        {"--fits-keywords", &RecordOptions::FitsKeywords},
        {"--quality-file", &RecordOptions::QualityFile}};
    for (const auto& [name, member] : kFlags)
        if (option == QLatin1String(name))
            return member;
    return nullptr;
}

} // namespace

// The text states the same ranges and choices ParseRecordOptions enforces, so a changed limit
// there needs the matching change here; main prints it for --help and after every argument error.
const char* RecordUsage() {
    return "Usage: orbicap-record --out FOLDER/BASE [options]\n"
           "Records frames from the camera without a window.\n"
           "\n"
           "  --out FOLDER/BASE       capture folder and base name (files BASE_00000.SER, ...)\n"
           "  --format ser|avi|fit|bmp  output format (default ser)\n"
           "  --frames N              stop after N frames; 0 records until interrupted (default "
           "1)\n"
           "  --seconds S             stop after S seconds instead, 1..99999\n"
           "  --exposure MS           exposure in milliseconds, 1..10000 (default 100)\n"
           "  --gain G                gain 0..100 (default 10)\n"
           "  --resolution WxH        752x480, 376x240 or 400x400 (default 752x480), or\n"
           "                          sensor: the camera's whole sensor\n"
           "  --roi X,Y,W,H           a region of interest: top-left corner, width and height\n"
           "                          in sensor pixels, all even\n"
           "  --depth 8|10|16         bits per sample; 16 gives 16-bit words holding the\n"
           "                          camera's own bits (default 8)\n"
           "  --ten-bit               the same as --depth 10 (16-bit SER and FITS)\n"
           "  --color                 the camera delivers a colour mosaic\n"
           "  --overlay               stamp the date and time into AVI and BMP frames\n"
           "  --driver PATH           camera driver library (default: ORBICAP_DRIVER, else the\n"
           "                          simulator)\n"
           "  --indi HOST[:PORT][/DEVICE]  a camera on an INDI server (default port 7624,\n"
           "                          default device the first camera)\n"
           "  --queue-limit MB        end the recording when frames waiting for the disk take\n"
           "                          more than MB megabytes (default: half the memory)\n"
           "  --frames-ahead N        start an exposure only while fewer than N frames wait\n"
           "                          for the disk: the frame rate falls to what the disk\n"
           "                          takes instead of the queue filling memory\n"
           "  --stats                 print resident memory before and at the peak of the\n"
           "                          recording (bytes)\n"
           "  --no-log                no capture log NAME.txt beside the recording\n"
           "  --fits-keywords         DATE-OBS, EXPTIME, GAIN, INSTRUME and SWCREATE in FITS\n"
           "                          headers\n"
           "  --wheel [HOST[:PORT]/]DEVICE  a filter wheel on an INDI server (default: the\n"
           "                          camera's server, else localhost:7624)\n"
           "  --filter NAME|SLOT      turn the wheel to this filter before recording\n"
           "  --filters A,B,...       one recording per filter, in turn, each with the same\n"
           "                          limit (files BASE_A_00000.SER, BASE_B_00000.SER, ...)\n"
           "  --quality-file          NAME.csv beside the recording: each frame's number, UTC\n"
           "                          start, quality and, while tracking, its square's corner\n"
           "  --track SIZE            record only the SIZE x SIZE square centred on the object\n"
           "                          (256, 320, 400, 512 or 640; smaller than the frame)\n"
           "  --help                  this text\n"
           "\n"
           "Ctrl+C ends the recording at the next frame and keeps the file complete.\n";
}

// The environment is read only when no --wheel was given, so the command line wins; an unset or
// empty ORBICAP_INDI_WHEEL leaves Wheel empty, while a malformed value is reported rather than
// skipped.
std::string TakeWheelFromEnvironment(RecordOptions& options) {
    if (options.Wheel.empty()) {
        if (const char* wheel = std::getenv("ORBICAP_INDI_WHEEL"); wheel && *wheel) {
            if (!ParseWheelTarget(wheel))
                return "ORBICAP_INDI_WHEEL takes [HOST[:PORT]/]DEVICE";
            options.Wheel = wheel;
        }
    }
    // This check lives here and not in ParseRecordOptions because the wheel may come from the
    // environment.
    if (!options.Filters.empty() && options.Wheel.empty())
        return "--filter and --filters need a filter wheel: --wheel or ORBICAP_INDI_WHEEL";
    return {};
}

ParseResult ParseRecordOptions(const QStringList& arguments) {
    ParseResult result;
    RecordOptions o;
    // Frames always holds a value (default 1), so this flag is the only way to tell an explicit
    // --frames from the default for the clash with --seconds.
    bool framesGiven = false;
    bool filterGiven = false;
    bool resolutionGiven = false;
    // The --depth value is kept apart from TenBit until all arguments are read, so "--ten-bit
    // --depth 16" is refused whichever comes first.
    std::optional<int> depthGiven;
    // fail stores the message and returns result with Options still empty, which is how callers
    // recognise an error.
    auto fail = [&](const QString& why) {
        result.Error = why.toStdString();
        return result;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& typed = arguments[i];
        // --name=VALUE gives the value in the same argument.
        const qsizetype equals = typed.startsWith("--") ? typed.indexOf('=') : -1;
        const QString a = equals > 0 ? typed.left(equals) : typed;
        std::optional<QString> inlineValue;
        if (equals > 0)
            inlineValue = typed.mid(equals + 1);
        // value takes the inline part when there is one, else consumes the next argument by
        // advancing i, whatever it looks like: "--out --frames 5" stores "--frames" as the out
        // path and then refuses "5" as an unknown option. An empty inline value, as in "--gain=",
        // counts as missing.
        auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue->isEmpty() ? std::nullopt : inlineValue;
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // A flag or --help written with =VALUE is refused here, before it could be taken as the
        // bare flag.
        if (inlineValue && !TakesValue(a))
            return fail(QStringLiteral("unknown option '%1'").arg(typed));
        // Help ends parsing at once: arguments after it are not checked, while an error in an
        // argument before it has already been returned.
        if (a == "--help" || a == "-h") {
            result.HelpRequested = true;
            return result;
        }
        if (bool RecordOptions::*flag = FlagOption(a)) {
            o.*flag = true;
            continue;
        }
        if (!TakesValue(a))
            return fail(QStringLiteral("unknown option '%1'").arg(typed));
        const std::optional<QString> v = value();
        if (!v)
            return fail(QStringLiteral("%1 needs a value").arg(a));
        if (a == "--out") {
            if (const QString why = CheckOut(*v); !why.isEmpty())
                return fail(why);
            // Out holds the path in the local file-name encoding, the same bytes CheckOut
            // measured.
            o.Out = QFile::encodeName(*v).toStdString();
        } else if (a == "--format") {
            // Case is folded, so "SER" is stored as "ser".
            const QString f = v->toLower();
            if (f != "ser" && f != "avi" && f != "fit" && f != "bmp")
                return fail(QStringLiteral("unknown format '%1'").arg(*v));
            o.Format = f.toStdString();
        } else if (a == "--frames") {
            // A repeated option overwrites the earlier one: the last --frames, --gain and so on
            // wins.
            const auto n = ParseInt(*v, 0, 99999);
            if (!n)
                return fail(QStringLiteral("--frames takes a number from 0 to 99999"));
            o.Frames = *n;
            framesGiven = true;
        } else if (a == "--seconds") {
            // Zero seconds would record nothing and still leave a file.
            const auto n = ParseInt(*v, 1, 99999);
            if (!n)
                return fail(QStringLiteral("--seconds takes a number from 1 to 99999"));
            o.Seconds = *n;
        } else if (a == "--exposure") {
            const auto n = ParseInt(*v, 1, 10000);
            if (!n)
                return fail(QStringLiteral("--exposure takes milliseconds from 1 to 10000"));
            o.ExposureMs = *n;
        } else if (a == "--gain") {
            const auto n = ParseInt(*v, 0, 100);
            if (!n)
                return fail(QStringLiteral("--gain takes a number from 0 to 100"));
            o.Gain = *n;
        } else if (a == "--resolution") {
            // Each --resolution first clears WholeSensor, so a later named size replaces an
            // earlier "sensor" and the last one given wins; resolutionGiven feeds the clash check
            // with --roi after the loop.
            resolutionGiven = true;
            o.WholeSensor = false;
            if (*v == "sensor") {
                o.WholeSensor = true;
            } else if (*v == "752x480") {
                o.Width = 752, o.Height = 480;
            } else if (*v == "376x240") {
                o.Width = 376, o.Height = 240;
            } else if (*v == "400x400") {
                o.Width = 400, o.Height = 400;
            } else {
                return fail(QStringLiteral("--resolution is 752x480, 376x240, 400x400 or sensor"));
            }
        } else if (a == "--roi") {
            // Only a positive width and height are required at this point; evenness and the fit on
            // the sensor are not tested in this parser.
            const auto window = ParseWindowText(v->toStdString());
            if (!window || window->Width <= 0 || window->Height <= 0)
                return fail(QStringLiteral("--roi takes X,Y,W,H: four whole numbers, the corner "
                                           "and the size in sensor pixels"));
            o.Roi = window;
        } else if (a == "--depth") {
            // The range 8..16 rejects anything outside first, then the set test leaves exactly 8,
            // 10 and 16.
            const auto bits = ParseInt(*v, 8, 16);
            if (!bits || (*bits != 8 && *bits != 10 && *bits != 16))
                return fail(QStringLiteral("--depth is 8, 10 or 16"));
            depthGiven = *bits;
        } else if (a == "--queue-limit") {
            // 16777216 MB is 16 TiB.
            const auto n = ParseInt(*v, 1, 16'777'216);
            if (!n)
                return fail(QStringLiteral("--queue-limit takes megabytes from 1 to 16777216"));
            o.QueueLimitMb = *n;
        } else if (a == "--frames-ahead") {
            const auto n = ParseInt(*v, 1, 99999);
            if (!n)
                return fail(QStringLiteral("--frames-ahead takes a number from 1 to 99999"));
            o.FramesAhead = *n;
        } else if (a == "--track") {
            // The range 1..99999 only guards the conversion; IsTrackSize decides which sizes pass.
            const auto n = ParseInt(*v, 1, 99999);
            if (!n || !IsTrackSize(*n))
                return fail(QStringLiteral("--track takes 256, 320, 400, 512 or 640"));
            o.TrackSize = *n;
        } else if (a == "--driver") {
            // --driver is stored as given, without a check; main replaces it when --indi is also
            // given.
            o.Driver = v->toStdString();
        } else if (a == "--indi") {
            // main parses the stored text again with ParseIndiTarget and dereferences the result,
            // so only text accepted here may be stored.
            if (!ParseIndiTarget(v->toStdString()))
                return fail(QStringLiteral("--indi takes HOST[:PORT][/DEVICE]"));
            o.Indi = v->toStdString();
        } else if (a == "--wheel") {
            if (!ParseWheelTarget(v->toStdString()))
                return fail(QStringLiteral("--wheel takes [HOST[:PORT]/]DEVICE"));
            o.Wheel = v->toStdString();
        } else if (a == "--filter" || a == "--filters") {
            // A second --filter or --filters is refused rather than merged, so the recordings
            // follow exactly the one list given.
            if (filterGiven)
                return fail(QStringLiteral("give --filter or --filters once"));
            filterGiven = true;
            // --filter keeps its value whole, commas included, as a single name; only --filters
            // splits at commas, and "A,,B" or a trailing comma fails below on the empty name.
            const QStringList names =
                a == "--filter" ? QStringList{*v} : v->split(QLatin1Char(','));
            // The count is taken before names are trimmed, and empty entries count too.
            if (names.size() > kMaxFilterSteps)
                return fail(
                    QStringLiteral("--filters takes at most %1 filters").arg(kMaxFilterSteps));
            for (const QString& name : names) {
                if (name.trimmed().isEmpty())
                    return fail(QStringLiteral("%1 takes filter names or slot numbers").arg(a));
                // Surrounding spaces are dropped, so "--filters 'R, G'" gives "R" and "G".
                o.Filters.push_back(name.trimmed().toStdString());
            }
        }
    }
    // The checks that compare options run here, after every argument, so their order on the
    // command line does not matter.
    if (o.Out.empty())
        return fail(QStringLiteral("--out FOLDER/BASE is required"));
    // Only an explicit --frames clashes; --seconds alone leaves Frames at its default 1 beside
    // Seconds.
    if (framesGiven && o.Seconds)
        return fail(QStringLiteral("give either --frames or --seconds, not both"));
    if (resolutionGiven && o.Roi)
        return fail(QStringLiteral("give either --resolution or --roi, not both"));
    if (o.TenBit && depthGiven && *depthGiven != 10)
        return fail(QStringLiteral("--ten-bit is --depth 10: give one depth"));
    // Depth becomes 10 with --ten-bit, else the --depth given, else 8; TenBit is then made to
    // agree, so "--depth 10" alone also sets TenBit, and "--ten-bit --depth 10" passes the check
    // above.
    o.Depth = o.TenBit ? 10 : depthGiven.value_or(8);
    o.TenBit = o.Depth == 10;
    result.Options = o;
    return result;
}

} // namespace orbicap
