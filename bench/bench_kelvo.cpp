// Cost of one simulated camera frame against a plain copy of its output, in the same
// run (run with --benchmark_enable_random_interleaving=true): the 8-bit frame
// against a copy of its bytes (BM_Memcpy), the 8-bit and 16-bit frame against a copy
// of both pictures (BM_Memcpy8And16). The specimen is rendered once per setting
// change (measured separately); each frame then costs the noise pass over the
// prepared picture.
#include "alignedbuffer.h"
#include "specimenrenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

struct Size
{
    int width, height;
};
const Size kSizes[] = {{1920, 1080}, {2592, 1944}, {5440, 3648}};

SpecimenGeometry geometry(const Size &s)
{
    SpecimenGeometry g;
    g.sensorWidth = g.resWidth = s.width;
    g.sensorHeight = g.resHeight = s.height;
    g.umPerSensorPixel = 0.12;
    return g;
}

void frameBytes(benchmark::State &state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_Memcpy(benchmark::State &state)
{
    const Size s = kSizes[state.range(0)];
    const size_t bytes = size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height;
    AlignedVector<uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    frameBytes(state, bytes);
}

// The reference of BM_Frame8And16: a copy of the 8-bit and the 16-bit picture.
void BM_Memcpy8And16(benchmark::State &state)
{
    const Size s = kSizes[state.range(0)];
    const size_t bytes8 = size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height;
    const size_t bytes16 = size_t(s.width) * s.height * 3 * 2;
    AlignedVector<uint8_t> src8(bytes8, 7), dst8(bytes8), src16(bytes16, 9), dst16(bytes16);
    for (auto _ : state) {
        std::memcpy(dst8.data(), src8.data(), bytes8);
        std::memcpy(dst16.data(), src16.data(), bytes16);
        benchmark::DoNotOptimize(dst8.data());
        benchmark::DoNotOptimize(dst16.data());
        benchmark::ClobberMemory();
    }
    frameBytes(state, bytes8 + bytes16);
}

// One live frame: 8-bit picture with sensor noise.
void BM_Frame8(benchmark::State &state)
{
    const Size s = kSizes[state.range(0)];
    SpecimenRenderer r;
    r.setGeometry(geometry(s));
    SpecimenTone t;
    t.noiseSigma = 1.0;
    r.setTone(t);
    const size_t bytes = size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height;
    AlignedVector<uint8_t> out(bytes);
    r.renderFrame(0, out.data(), nullptr); // prepares the picture once
    uint32_t frame = 1;
    for (auto _ : state) {
        r.renderFrame(frame++, out.data(), nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    frameBytes(state, bytes);
}

// One live frame of a high-bit-depth camera: the 8-bit and the 16-bit picture.
void BM_Frame8And16(benchmark::State &state)
{
    const Size s = kSizes[state.range(0)];
    SpecimenRenderer r;
    r.setGeometry(geometry(s));
    SpecimenTone t;
    t.noiseSigma = 1.0;
    t.bits = 12;
    t.highBitDepth = true;
    r.setTone(t);
    const size_t bytes = size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height;
    AlignedVector<uint8_t> out(bytes);
    AlignedVector<uint16_t> deep(size_t(s.width) * s.height * 3);
    r.renderFrame(0, out.data(), deep.data());
    uint32_t frame = 1;
    for (auto _ : state) {
        r.renderFrame(frame++, out.data(), deep.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(deep.data());
        benchmark::ClobberMemory();
    }
    frameBytes(state, bytes + deep.size() * 2);
}

// A tone change (exposure, gain, colour): the picture is prepared again.
void BM_ToneChange(benchmark::State &state)
{
    const Size s = kSizes[state.range(0)];
    SpecimenRenderer r;
    r.setGeometry(geometry(s));
    SpecimenTone t;
    r.setTone(t);
    AlignedVector<uint8_t> out(size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height);
    r.renderFrame(0, out.data(), nullptr);
    uint32_t frame = 1;
    for (auto _ : state) {
        t.exposureUs = 9000 + (frame % 2) * 1000;
        r.setTone(t);
        r.renderFrame(frame++, out.data(), nullptr);
        benchmark::ClobberMemory();
    }
}

// A view change (flip, focus): the cached scene is flipped and blurred again.
void BM_ViewChange(benchmark::State &state)
{
    const Size s = kSizes[state.range(0)];
    SpecimenRenderer r;
    SpecimenGeometry g = geometry(s);
    r.setGeometry(g);
    r.setTone(SpecimenTone());
    AlignedVector<uint8_t> out(size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height);
    r.renderFrame(0, out.data(), nullptr);
    int step = 0;
    for (auto _ : state) {
        g.hflip = (step & 1) != 0;
        g.defocusPx = double(step++ % 4);
        r.setGeometry(g);
        r.renderFrame(1, out.data(), nullptr);
        benchmark::ClobberMemory();
    }
}

// A scene change (resolution, binning, corrections): the field of view is
// sampled from the specimen again.
void BM_SceneChange(benchmark::State &state)
{
    const Size s = kSizes[state.range(0)];
    SpecimenRenderer r;
    SpecimenGeometry g = geometry(s);
    r.setTone(SpecimenTone());
    AlignedVector<uint8_t> out(size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height);
    for (auto _ : state) {
        g.flatFieldCorrected = !g.flatFieldCorrected;
        r.setGeometry(g);
        r.renderFrame(1, out.data(), nullptr);
        benchmark::ClobberMemory();
    }
}

// The slide moving under the window as a stitching walk moves it (40 um a second
// at 22 frames a second, 0.22 um a pixel: about 8 pixels a frame), with focus
// and relief as a depth-of-field sweep has them, against the same frames
// with the slide still.
void slideFrames(benchmark::State &state, bool moving, bool sweep)
{
    const Size s = kSizes[state.range(0)];
    SpecimenRenderer r;
    SpecimenGeometry g = geometry(s);
    g.umPerSensorPixel = 0.22;
    if (sweep)
        g.reliefPx = 6;
    r.setGeometry(g);
    SpecimenTone t;
    t.noiseSigma = 1.0;
    r.setTone(t);
    AlignedVector<uint8_t> out(size_t(SpecimenRenderer::rowBytes8(s.width)) * s.height);
    r.renderFrame(0, out.data(), nullptr);
    uint32_t frame = 1;
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    for (auto _ : state) {
        if (moving) {
            if (sweep)
                g.defocusPx = 7.0 * std::sin(frame * 0.05);
            else
                g.panXUm = frame * 1.8;
            r.setGeometry(g);
        }
        r.renderFrame(frame++, out.data(), nullptr);
        benchmark::ClobberMemory();
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    const double cpu = (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = 1e3 * cpu / std::max<double>(1, state.iterations());
}
void BM_SlideStill(benchmark::State &state)
{
    slideFrames(state, false, false);
}
void BM_SlideMoving(benchmark::State &state)
{
    slideFrames(state, true, false);
}
void BM_FocusStill(benchmark::State &state)
{
    slideFrames(state, false, true);
}
void BM_FocusSweeping(benchmark::State &state)
{
    slideFrames(state, true, true);
}

} // namespace

BENCHMARK(BM_SlideStill)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SlideMoving)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FocusStill)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FocusSweeping)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy8And16)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame8)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame8And16)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToneChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
