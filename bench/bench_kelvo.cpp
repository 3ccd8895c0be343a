// Cost of one simulated camera frame against a plain copy of its output, in the same
// run (run with --benchmark_enable_random_interleaving=true): the 8-bit frame
// against a copy of its bytes (BM_Memcpy), the 8-bit and 16-bit frame against a copy
// of both pictures (BM_Memcpy8And16). The specimen is rendered once per setting
// change (measured separately); each frame then costs the noise pass over the
// prepared picture. With the slide moving (a stitching walk) or the focus
// sweeping (depth of field), the renderer's frames against the same frames
// still (BM_SlideMoving / BM_SlideStill, BM_FocusSweeping / BM_FocusStill), and
// the simulated camera's delivered rate at 1080p, 5 MP and 20 MP with the slide
// walking the README's loop against the same camera still (BM_CameraMoving /
// BM_CameraStill), each with the process's CPU per frame; the same over a
// specimen with relief (arguments 3-5) and in the README's depth-of-field
// sweep (6-8), each against the camera still at the path's start with that relief.
#include "alignedbuffer.h"
#include "simconfig.h"
#include "simdevice.h"
#include "specimenrenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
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

// The whole frame production of a simulated camera at its own rate (its device
// thread rendering, the frames pulled and given back as the program does), with
// the slide walking the README's loop against the same camera with the slide
// still: delivered frames a second and the process's CPU per frame.
struct CameraCase
{
    const char *model;
    int resolution;
};
const CameraCase kCameras[] = {{"KV-F3840", 1}, {"KV-C2600", 0}, {"KV-S5440", 0}};
// What the slide does, by argument / 3: the stitching loop; the loop over a
// specimen with 10 um of relief; the depth-of-field sweep. Still: the path's
// first point, the same relief.
struct SlideCase
{
    const char *moving;
    const char *still;
};
const SlideCase kSlides[] = {
    {"path = 0 0, 350 0, 350 250, 0 250\nspeed = 40\n", ""},
    {"path = 0 0, 350 0, 350 250, 0 250\nspeed = 40\ndepth = 10\n", "path = 0 0\ndepth = 10\n"},
    {"path = 0 0 -12, 0 0 12\nspeed = 6\ndepth = 10\n", "path = 0 0 -12\ndepth = 10\n"},
};

struct Delivery
{
    SimDevice *device = nullptr;
    std::atomic<long> frames{0};
    static void onEvent(unsigned event, void *context)
    {
        auto *d = static_cast<Delivery *>(context);
        if (event != KelvoEventImage)
            return;
        SdkImageRecord record{};
        if (d->device->pull(0, &record) == S_OK) {
            d->device->push(record.ticket);
            ++d->frames;
        }
    }
};

void cameraFrames(benchmark::State &state, bool moving)
{
    const CameraCase &c = kCameras[state.range(0) % 3];
    const SlideCase &slide = kSlides[state.range(0) / 3];
    std::string text = std::string("[library]\nmodels = ") + c.model + "\n";
    text += std::string("[") + c.model + "]\n" + (moving ? slide.moving : slide.still);
    const SimConfig config = SimConfig::parse(text);
    double fps = 0, cpuPerFrame = 0;
    for (auto _ : state) {
        auto device = std::make_shared<SimDevice>(config.cameras[0], config.seed, config.noise);
        device->launch();
        device->putResolution(c.resolution);
        Delivery delivery;
        delivery.device = device.get();
        device->start(&Delivery::onEvent, &delivery);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the first pictures
        const long before = delivery.frames.load();
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        const long frames = delivery.frames.load() - before;
        device->stop();
        device->close();
        fps = frames / seconds;
        const double cpu = (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) * 1e-9;
        cpuPerFrame = frames > 0 ? 1e3 * cpu / frames : 0;
    }
    state.counters["fps"] = fps;
    state.counters["cpu_ms_per_frame"] = cpuPerFrame;
}
void BM_CameraStill(benchmark::State &state)
{
    cameraFrames(state, false);
}
void BM_CameraMoving(benchmark::State &state)
{
    cameraFrames(state, true);
}

} // namespace

BENCHMARK(BM_CameraStill)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraMoving)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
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
