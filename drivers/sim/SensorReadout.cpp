#include "SensorReadout.h"

#include "Random.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orbicap::sim {

namespace {

// Sensor constants, chosen so that the planet's brightest zone sits at about
// three quarters of full scale at the program's start settings (100 ms, gain
// 10), as it would through a mid-size telescope, and near half of it at the
// classic planetary setting of 10 ms and gain 50.
constexpr float kElectronsPerMs = 20.0f; // at scene radiance 1
constexpr float kDarkElectronsPerMs = 0.05f;
constexpr float kReadNoiseElectrons = 5.0f;
constexpr float kDnPerElectron = 0.25f; // 10-bit counts at 1x gain and 1.0 V reference
constexpr float kBiasDn = 16.0f;
constexpr float kFullScale = 1023.0f;
constexpr float kAgcTargetDn = 700.0f;
constexpr float kRowPatternDn = 1.2f; // fixed per row, same in every frame
constexpr float kRowFlickerDn = 1.8f; // changes from frame to frame
// The amplifier doubles every 15 gain steps: 1x at 0, about 100x at 100.
constexpr float kGainStepsPerDoubling = 15.0f;
constexpr float kMaxAnalogueGain = 101.6f;

float AnalogueGain(const CameraSettings& s, float scenePeak) {
    if (s.agc) {
        // Automatic gain holds the brightest part of the picture near a fixed
        // level whatever the exposure, within what the amplifier can do.
        const float electrons = scenePeak * std::max(s.exposureMs, 1) * kElectronsPerMs;
        const float perGain = electrons * kDnPerElectron * s.digitalGain / (1.0f + 0.1f * s.adcRef);
        return std::clamp(kAgcTargetDn / perGain, 1.0f, kMaxAnalogueGain);
    }
    return std::exp2(static_cast<float>(s.gain) / kGainStepsPerDoubling);
}

// The sensor's 12-to-10-bit companding: full resolution for faint signals,
// coarser steps for bright ones, so the 10-bit output covers a 12-bit range.
float Compand(float linear10) {
    const float x = linear10 * 4.0f; // the 12-bit reading
    if (x < 256.0f)
        return x;
    if (x < 1024.0f)
        return 256.0f + (x - 256.0f) * 0.5f;
    return 640.0f + (x - 1024.0f) * 0.125f;
}

// Which scene plane each mosaic site sees: R G / G B from the window's origin.
int ChannelAt(bool colour, int x, int y) {
    if (!colour)
        return 0;
    static const int kSite[4] = {0, 1, 1, 2};
    return kSite[(y & 1) * 2 + (x & 1)];
}

// Where the samples of one window axis read the scene: for each window
// column (or row), the scene pixel before the sample point, held so that it
// and the next one lie on the canvas, and the weight of the next one. A
// sensor of the scene's own size maps pixel for pixel; any other sees the
// scene scaled to fill it, centred. The arithmetic is exact in double for
// the scene's own size, so those frames are what they have always been.
struct AxisSamples {
    std::vector<int> index;
    std::vector<float> next; // weight of index + 1
};

AxisSamples MapAxis(int windowSize, int origin, bool mirrored, int sensorSize, int sceneSize,
                    double scale, float shift) {
    AxisSamples axis;
    axis.index.resize(static_cast<std::size_t>(windowSize));
    axis.next.resize(static_cast<std::size_t>(windowSize));
    for (int i = 0; i < windowSize; ++i) {
        const int sensor = origin + (mirrored ? windowSize - 1 - i : i);
        const double u = (sensor + 0.5 - sensorSize / 2.0) / scale + sceneSize / 2.0 - 0.5 -
                         static_cast<double>(shift);
        const double base = std::floor(u);
        axis.index[static_cast<std::size_t>(i)] =
            std::clamp(static_cast<int>(base), 0, sceneSize - 2);
        axis.next[static_cast<std::size_t>(i)] = static_cast<float>(u - base);
    }
    return axis;
}

double SceneScale(const CameraSettings& s) {
    return std::min(static_cast<double>(s.sensorWidth) / kSceneWidth,
                    static_cast<double>(s.sensorHeight) / kSceneHeight);
}

// A 10-bit reading as the frame's samples hold it.
void Store(const CameraSettings& s, float dn10, std::size_t i, std::uint8_t* target) {
    if (!s.sixteenBit) {
        target[i] =
            static_cast<std::uint8_t>(static_cast<int>(std::min(dn10 + 0.5f, kFullScale)) >> 2);
        return;
    }
    int value;
    if (s.wordBits == kReadoutBits) {
        value = static_cast<int>(std::min(dn10 + 0.5f, kFullScale));
    } else {
        const float full = static_cast<float>((1 << s.wordBits) - 1);
        const float scale = std::ldexp(1.0f, s.wordBits - kReadoutBits);
        value = static_cast<int>(std::min(dn10 * scale + 0.5f, full));
    }
    target[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
    target[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

void ReadOutFrame(const SkyScene& scene, const CameraSettings& settings, std::uint32_t frameIndex,
                  std::uint8_t* target) {
    ReadOutRegion(scene, settings, frameIndex, Box{0, 0, kSceneWidth - 1, kSceneHeight - 1},
                  target);
}

void ReadOutRamp(const CameraSettings& s, std::uint8_t* target) {
    const int w = s.width;
    const int h = s.height;
    const unsigned mask = (1u << s.SampleBits()) - 1u;
    for (int y = 0; y < h; ++y) {
        const int sensorY = s.OriginY() + (s.vflip ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            const int sensorX = s.OriginX() + (s.hflip ? w - 1 - x : x);
            const unsigned value = static_cast<unsigned>(sensorX + 2 * sensorY) & mask;
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (s.sixteenBit) {
                target[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
                target[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
            } else {
                target[i] = static_cast<std::uint8_t>(value);
            }
        }
    }
}

void ReadOutRegion(const SkyScene& scene, const CameraSettings& s, std::uint32_t frameIndex,
                   const Box& sceneBox, std::uint8_t* target) {
    const int w = s.width;
    const int h = s.height;
    if (w <= 0 || h <= 0)
        return;

    Random seeing(MixSeed(s.seed, 0x5EE1000u + frameIndex));
    const float shiftX = 0.7f * seeing.Normal();
    const float shiftY = 0.7f * seeing.Normal();
    const int blurLevel = static_cast<int>(seeing.Next() % SkyScene::kBlurLevels);

    const float toDn = kDnPerElectron * AnalogueGain(s, scene.Peak()) *
                       static_cast<float>(s.digitalGain) / (1.0f + 0.1f * s.adcRef);
    const float exposure = static_cast<float>(s.exposureMs);
    const float signalPerRadiance = exposure * kElectronsPerMs;
    const float dark = exposure * kDarkElectronsPerMs;
    const float readVariance = kReadNoiseElectrons * kReadNoiseElectrons;

    // Row noise arises before the amplifier, so it scales with the gain; the
    // sensor's row noise correction removes it entirely.
    std::vector<float> rowOffset(static_cast<std::size_t>(h), 0.0f);
    if (s.rowNoiseOff) {
        Random pattern(MixSeed(s.seed, 0x20F));
        Random flicker(MixSeed(s.seed, 0x20F0000u + frameIndex));
        const float scale = toDn / kDnPerElectron;
        std::vector<float> fixed(static_cast<std::size_t>(s.sensorHeight));
        for (float& f : fixed)
            f = kRowPatternDn * pattern.Normal();
        for (int y = 0; y < h; ++y) {
            const int sensorRow = s.OriginY() + (s.vflip ? h - 1 - y : y);
            rowOffset[static_cast<std::size_t>(y)] =
                std::sqrt(scale) *
                (fixed[static_cast<std::size_t>(sensorRow)] + kRowFlickerDn * flicker.Normal());
        }
    }

    const std::uint64_t noiseSeed = MixSeed(s.seed, 0x0015E000u + frameIndex);
    // The seeing moves the whole picture, and a drifting scene moves it
    // further (drifted right by d, it shows at column c what it had at c - d);
    // the flips mirror the window.
    const double sceneScale = SceneScale(s);
    const AxisSamples columns =
        MapAxis(w, s.OriginX(), s.hflip, s.sensorWidth, kSceneWidth, sceneScale,
                shiftX + static_cast<float>(s.driftX / sceneScale));
    const AxisSamples rows =
        MapAxis(h, s.OriginY(), s.vflip, s.sensorHeight, kSceneHeight, sceneScale,
                shiftY + static_cast<float>(s.driftY / sceneScale));

    const float* planes[3] = {};
    for (int c = 0; c < scene.Channels(); ++c)
        planes[c] = scene.Plane(blurLevel, c);

    // The window columns whose samples (scene columns i and i + 1) touch the
    // box; the scene columns rise or fall steadily along the window.
    int x0 = w, x1 = -1;
    for (int x = 0; x < w; ++x) {
        const int i = columns.index[static_cast<std::size_t>(x)];
        if (i + 1 >= sceneBox.x0 && i <= sceneBox.x1) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
    }
    if (x0 > x1)
        return;

    for (int y = 0; y < h; ++y) {
        const int sy = rows.index[static_cast<std::size_t>(y)];
        if (sy + 1 < sceneBox.y0 || sy > sceneBox.y1)
            continue;
        const float fy = rows.next[static_cast<std::size_t>(y)];
        const float row = kBiasDn + rowOffset[static_cast<std::size_t>(y)];
        Random noise(MixSeed(noiseSeed, static_cast<std::uint64_t>(y)));
        noise.Skip(static_cast<std::uint64_t>(x0));
        for (int x = x0; x <= x1; ++x) {
            const int sx = columns.index[static_cast<std::size_t>(x)];
            const float fx = columns.next[static_cast<std::size_t>(x)];
            const float w00 = (1 - fx) * (1 - fy), w01 = fx * (1 - fy), w10 = (1 - fx) * fy,
                        w11 = fx * fy;
            const float* p = planes[ChannelAt(scene.Colour(), x, y)] +
                             static_cast<std::size_t>(sy) * kSceneWidth + sx;
            const float radiance =
                w00 * p[0] + w01 * p[1] + w10 * p[kSceneWidth] + w11 * p[kSceneWidth + 1];
            const float electrons = radiance * signalPerRadiance + dark;
            const float sigma = std::sqrt(electrons + readVariance);
            float dn = std::max(0.0f, (electrons + sigma * noise.Normal()) * toDn + row);
            if (s.companding)
                dn = Compand(dn);
            Store(s, dn, static_cast<std::size_t>(y) * w + x, target);
        }
    }
}

} // namespace orbicap::sim
