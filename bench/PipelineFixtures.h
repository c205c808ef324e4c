#pragma once

// What the display and intake benchmarks share: the frame they run on, the
// statistic they read, and stand-ins for the window's message sink and the
// driver's copy.
#include "pipeline/FrameIntake.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace orbicap::bench {

inline constexpr int kW = 752;
inline constexpr int kH = 480;
// A planetary camera's whole sensor, for the rows of large frames.
inline constexpr int kLargeW = 1936;
inline constexpr int kLargeH = 1096;

// A planet on a dark sky: noise around 3 everywhere, a limb-darkened disc of
// 100 pixels radius (at 752 x 480, and in proportion on a larger frame) with
// bands, a few hot pixels.
inline std::vector<std::uint8_t> PlanetFrame(int width = kW, int height = kH) {
    std::mt19937 rng(42);
    const double radius =
        100.0 * std::min(static_cast<double>(width) / kW, static_cast<double>(height) / kH);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy) / radius;
            double v = 3.0 + static_cast<double>(rng() % 3);
            if (r < 1.0)
                v += 150.0 * std::sqrt(1.0 - r * r) * (0.8 + 0.2 * std::sin(y * 0.15)) +
                     static_cast<double>(rng() % 5);
            frame[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(v > 255.0 ? 255.0 : v);
        }
    frame[1000] = 255;
    return frame;
}

// The machine is shared, so the fastest repetition is the steadiest figure:
// run with --benchmark_repetitions=N and read the _min rows.
inline double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// A frame's bytes where the program keeps them: frame blocks begin on a
// 4 KiB page, so every run reads them across the same cache lines. A
// vector's bytes begin wherever the heap has room, which changes with the
// benchmarks run before: the object search swung by a microsecond (a fifth)
// between runs, as its 32-byte loads did or did not straddle cache lines.
class PageAlignedFrame {
public:
    explicit PageAlignedFrame(const std::vector<std::uint8_t>& bytes)
        : bytes_(static_cast<std::uint8_t*>(
              std::aligned_alloc(kPage, (bytes.size() + kPage - 1) / kPage * kPage))) {
        if (!bytes_)
            throw std::bad_alloc();
        std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    }
    std::uint8_t* data() const { return bytes_.get(); }

private:
    static constexpr std::size_t kPage = 4096;
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> bytes_;
};

class NullSink : public IntakeSink {
public:
    void PostFramePaint() override {}
    void PostFrameStore() override {}
    void DropOldestFrame() override {}
    void UpdateHistogram(const std::uint8_t*, int, int) override {}
};

inline void DriverCopy(const void* source, void* destination, int bytes) {
    std::memcpy(destination, source, static_cast<std::size_t>(bytes));
}

// memcpy of state.range(0) bytes: the limit most rows are measured against.
inline void Memcpy(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> src(bytes, 1), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

} // namespace orbicap::bench
