// Dark-field correction of a 5440 x 3648 frame (the largest simulated sensor):
// the engine's saturating subtraction with its hot-pixel repair, beside
// cv::subtract of the engine's own dark frame from the same frame buffer. Both
// change the frame in place, as the live road does.
#include "camera/kvdfc.h"

#include <opencv2/core.hpp>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int width = 5440;
constexpr int height = 3648;
constexpr int stride = ((width * 24 + 31) >> 3) & ~3;

struct Fixture
{
    std::vector<uint8_t> frame = std::vector<uint8_t>(size_t(stride) * height);
    KvDfc engine;

    Fixture()
    {
        std::mt19937 random(3);
        for (uint8_t &b : frame)
            b = uint8_t(random() % 256);
        // A dark frame of sensor offset near 8, with one pixel in 4000 hot.
        std::vector<uint8_t> darkPadded(size_t(stride) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool hot = random() % 4000 == 0;
                for (int c = 0; c < 3; ++c)
                    darkPadded[size_t(y) * stride + size_t(x) * 3 + c] =
                        hot ? uint8_t(200 + random() % 56) : uint8_t(6 + random() % 5);
            }
        engine.start(width, height, 1, nullptr, nullptr);
        engine.accumulate(darkPadded.data(), width, height);
        engine.enabled = true;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_CvSubtract(benchmark::State &state)
{
    Fixture &f = fixture();
    cv::Mat picture(height, width, CV_8UC3, f.frame.data(), size_t(stride));
    const cv::Mat dark(height, width, CV_8UC3, const_cast<uint8_t *>(f.engine.darkFrameData()),
                       size_t(width) * 3);
    for (auto _ : state) {
        cv::subtract(picture, dark, picture);
        benchmark::DoNotOptimize(f.frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 3);
}

void BM_DarkFieldApply(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        f.engine.apply(f.frame.data(), width, height);
        benchmark::DoNotOptimize(f.frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 3);
    state.counters["hot_pixels"] = double(f.engine.hotPixelList().size());
}

} // namespace

BENCHMARK(BM_CvSubtract)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DarkFieldApply)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
