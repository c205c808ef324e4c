/*
 * Turns the simulator's environment variables into one SimKnobs value, and supplies the drift and
 * camera-model helpers that go with it. ReadSimKnobs reads each variable on its own. An absent,
 * empty or malformed value leaves that field at its default. Only the sensor size and bit depth
 * also print a message to stderr when they are refused. DriftOffset turns a drift speed and the
 * elapsed exposure into a position that swings back and forth.
 */
#include "SimKnobs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

namespace orbicap::sim {

namespace {

bool FlagSet(const char* name) {
    const char* value = std::getenv(name);
    // Only the exact text "1" sets a flag; "true", "yes" or "01" leave it false.
    return value && std::string(value) == "1";
}

std::optional<std::uint64_t> NumberOf(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    char* end = nullptr;
    // Base 0 accepts decimal, "0x" hexadecimal and leading-zero octal; any trailing character
    // makes the whole value count as unset.
    const unsigned long long number = std::strtoull(value, &end, 0);
    // strtoull would turn a leading minus into a wrapped-around huge number, so such a value is
    // refused outright.
    if (*end != '\0' || value[0] == '-')
        return std::nullopt;
    return number;
}

SimModel ModelOf(const char* value) {
    const std::string name = value ? value : "";
    if (name == "qhy5v-color")
        return SimModel::Qhy5vColour;
    if (name == "magzero-mono")
        return SimModel::MagZeroMono;
    if (name == "magzero-color")
        return SimModel::MagZeroColour;
    // An absent or unknown model name gives the mono QHY5V.
    return SimModel::Qhy5vMono;
}

SceneKind SceneOf(const char* value) {
    const std::string name = value ? value : "";
    if (name == "star")
        return SceneKind::Star;
    if (name == "sun")
        return SceneKind::Sun;
    if (name == "ramp")
        return SceneKind::Ramp;
    return SceneKind::Planet;
}

// Never smaller than the QHY5V's sensor, so that each of the program's three
// standard windows fits on it.
constexpr int kSmallestSensorWidth = 752;
constexpr int kSmallestSensorHeight = 480;
constexpr int kLargestSensorSide = 8192;

// A whole decimal number with nothing around it.
std::optional<long> DecimalOf(const std::string& text) {
    // At most six digits keeps stol far inside its range, and the digit-only test also refuses
    // signs, spaces and decimal points.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(text);
}

void ReadSensor(SimKnobs& knobs) {
    const char* value = std::getenv("ORBICAP_SIM_SENSOR");
    if (!value || !*value)
        return;
    const std::string text = value;
    const auto x = text.find('x');
    // "1280x960" splits at the first 'x' into "1280" and "960"; "1280x960x2" fails because "960x2"
    // is not a decimal, and text without an 'x' fails both sides.
    const auto width = x == std::string::npos ? std::nullopt : DecimalOf(text.substr(0, x));
    const auto height = x == std::string::npos ? std::nullopt : DecimalOf(text.substr(x + 1));
    auto inRange = [](std::optional<long> v, int smallest) {
        return v && *v >= smallest && *v <= kLargestSensorSide;
    };
    // Both sides are checked before either is stored, so a half-valid value changes neither width
    // nor height.
    if (!inRange(width, kSmallestSensorWidth) || !inRange(height, kSmallestSensorHeight)) {
        std::fprintf(stderr, "ORBICAP_SIM_SENSOR is \"%s\": it takes WxH from %dx%d to %dx%d\n",
                     value, kSmallestSensorWidth, kSmallestSensorHeight, kLargestSensorSide,
                     kLargestSensorSide);
        return;
    }
    knobs.sensorWidth = static_cast<int>(*width);
    knobs.sensorHeight = static_cast<int>(*height);
}

void ReadBits(SimKnobs& knobs) {
    const char* value = std::getenv("ORBICAP_SIM_BITS");
    if (!value || !*value)
        return;
    const auto bits = DecimalOf(value);
    if (!bits || *bits < 8 || *bits > 16) {
        std::fprintf(stderr, "ORBICAP_SIM_BITS is \"%s\": it takes 8..16\n", value);
        return;
    }
    knobs.nativeBits = static_cast<int>(*bits);
}

// "VX,VY" as two finite numbers within the fastest drift, or nothing.
std::optional<std::pair<float, float>> DriftOf(const char* value) {
    if (!value || !*value)
        return std::nullopt;
    char* end = nullptr;
    const float x = std::strtof(value, &end);
    // "3.5,-2" gives (3.5, -2); "3.5" with no comma, or "3.5,2x" with trailing text, gives
    // nothing.
    if (end == value || *end != ',')
        return std::nullopt;
    const char* second = end + 1;
    const float y = std::strtof(second, &end);
    if (end == second || *end != '\0')
        return std::nullopt;
    // strtof can parse "nan" or "inf", which isfinite rejects here.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxDriftPerSecond ||
        std::fabs(y) > kMaxDriftPerSecond)
        return std::nullopt;
    return std::pair{x, y};
}

} // namespace

SimKnobs ReadSimKnobs() {
    SimKnobs knobs;
    knobs.noCamera = FlagSet("ORBICAP_SIM_NO_CAMERA");
    knobs.model = ModelOf(std::getenv("ORBICAP_SIM_MODEL"));
    knobs.scene = SceneOf(std::getenv("ORBICAP_SIM_SCENE"));
    if (auto seed = NumberOf("ORBICAP_SIM_SEED"))
        knobs.seed = *seed;
    knobs.stamp = FlagSet("ORBICAP_SIM_STAMP");
    // A value above 32 bits is ignored rather than truncated into a different stamp.
    if (auto from = NumberOf("ORBICAP_SIM_STAMP_FROM"); from && *from <= 0xFFFFFFFFu)
        knobs.stampFrom = static_cast<std::uint32_t>(*from);
    knobs.stallAfter = NumberOf("ORBICAP_SIM_STALL_AFTER");
    knobs.unpaced = FlagSet("ORBICAP_SIM_UNPACED");
    knobs.idlePriority = FlagSet("ORBICAP_SIM_IDLE");
    ReadSensor(knobs);
    ReadBits(knobs);
    if (const auto drift = DriftOf(std::getenv("ORBICAP_SIM_DRIFT")))
        std::tie(knobs.driftX, knobs.driftY) = *drift;
    return knobs;
}

int DriftOffset(float perSecond, std::uint64_t elapsedMs, int reach) {
    // Zero reach or zero speed holds the scene in the middle.
    if (reach <= 0 || perSecond == 0.0f)
        return 0;
    // Out from the middle to +reach, back through it to -reach, and out again.
    const double period = 4.0 * reach;
    const double travelled = std::fabs(static_cast<double>(perSecond)) * elapsedMs / 1000.0;
    const double phase = std::fmod(travelled + reach, period);
    // A triangle wave starting at 0. With reach 10 and 5 px/s at 3000 ms, the scene has travelled
    // 15, so phase = fmod(25, 40) = 25. That is past 2·reach, so the position is 30 − 25 = 5, on
    // the way back.
    const double position = phase < 2.0 * reach ? phase - reach : 3.0 * reach - phase;
    // A negative speed mirrors the position, so the scene first swings toward −reach.
    return static_cast<int>(std::lround(perSecond < 0.0f ? -position : position));
}

bool IsColourModel(SimModel model) {
    return model == SimModel::Qhy5vColour || model == SimModel::MagZeroColour;
}

unsigned int VidPidOf(SimModel model) {
    switch (model) {
    case SimModel::MagZeroMono:
        return 0x299016C0u;
    case SimModel::MagZeroColour:
        return 0x299116C0u;
    case SimModel::Qhy5vColour:
        return 0x081916C0u; // a plain colour camera: neither MagZero identifier
    case SimModel::Qhy5vMono:
        break;
    }
    // Qhy5vMono leaves the switch and lands here, as does any value outside the enumerators.
    return 0x081816C0u;
}

} // namespace orbicap::sim
