// Recording at the sizes the cameras have (1080p, 5 MP 2592x1944, 20 MP
// 5440x3648): the network library's video writer (through the built libdorvi.so,
// as the camera records) beside the ffmpeg command line encoding the same frames
// from a raw file with the same encoder, preset, threads, quality and no
// B-frames. Each run encodes the whole clip into a fresh file, opening and
// closing included; items per second is frames per second, set against the
// simulated cameras' rates (camera_fps). cpu_ms_per_frame counts every thread
// (the writer's process, or the command's child process).
//
// The writer is fed as fast as it takes frames: a frame it leaves out (encoder
// behind) is offered again, so that both sides encode every frame.
//
// The handover: what the frame road pays per frame (the copy into the writer's
// queue, encoders held and idle so that nothing competes), beside memcpy of the
// same frame into as many warm buffers.
#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include "dorvisim.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Size
{
    int width;
    int height;
    int distinct;     // frames made (the clip loops over them)
    int frames;       // frames encoded a run
    double cameraFps; // the simulated camera of this size
};
const Size sizes[] = {
    {1920, 1080, 24, 48, 30.0},
    {2592, 1944, 12, 36, 22.0},
    {5440, 3648, 6, 24, 15.7},
};

int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The built network library with its writer test hooks.
struct Library
{
    SdkBinding sdk;
    PFN_DorviSim_WriterBacklog backlog = nullptr;
    PFN_DorviSim_HoldEncoders hold = nullptr;
    bool ok = false;
    Library()
    {
        ok = bindSdkLibraries(&sdk, QStringLiteral(OSTREL_BIN_DIR)) && sdk.dorvi_OpenVideo &&
             sdk.networkLibrary;
        if (ok) {
            backlog = reinterpret_cast<PFN_DorviSim_WriterBacklog>(
                sdk.networkLibrary->resolve("DorviSim_WriterBacklog"));
            hold = reinterpret_cast<PFN_DorviSim_HoldEncoders>(
                sdk.networkLibrary->resolve("DorviSim_HoldEncoders"));
            ok = backlog && hold;
        }
    }
};

Library &library()
{
    static Library l;
    return l;
}

// A textured scene panning three pixels a frame, with sensor noise.
struct Clip
{
    QTemporaryDir dir;
    Size size{};
    int stride = 0;
    std::vector<uint8_t> pixels;
    bool ok = false;

    explicit Clip(const Size &s) : size(s), stride(rowBytes(s.width))
    {
        pixels.resize(size_t(stride) * s.height * s.distinct);
        std::mt19937 random(11);
        std::vector<uint8_t> noise(1 << 16);
        for (uint8_t &n : noise)
            n = uint8_t(random() % 7);
        for (int f = 0; f < s.distinct; ++f)
            for (int y = 0; y < s.height; ++y) {
                uint8_t *row = frame(f) + size_t(y) * stride;
                for (int x = 0; x < s.width; ++x) {
                    const int sx = x + 3 * f;
                    const double v = 0.5 + 0.25 * std::sin(sx * 0.021) * std::cos(y * 0.017) +
                                     0.2 * std::sin((sx + y) * 0.004);
                    const int n = noise[(size_t(y) * 7919 + size_t(x) * 31 + f * 131) & 0xFFFF] - 3;
                    row[x * 3 + 0] = uint8_t(std::clamp(int(v * 230.0) + n, 0, 255));
                    row[x * 3 + 1] = uint8_t(std::clamp(int(v * 180.0 + 20) + n, 0, 255));
                    row[x * 3 + 2] = uint8_t(std::clamp(int(255.0 - v * 200.0) + n, 0, 255));
                }
            }
        // The raw file the command reads (and loops over to the frames of a run).
        QFile raw(dir.filePath("clip.rgb"));
        ok = dir.isValid() && raw.open(QIODevice::WriteOnly);
        for (int f = 0; ok && f < s.distinct; ++f)
            for (int y = 0; ok && y < s.height; ++y)
                ok = raw.write(reinterpret_cast<const char *>(frame(f) + size_t(y) * stride),
                               s.width * 3) == s.width * 3;
        raw.close();
    }
    uint8_t *frame(int f) { return pixels.data() + size_t(f) * stride * size.height; }
};

Clip &clip(int index)
{
    static std::map<int, std::unique_ptr<Clip>> clips;
    auto &c = clips[index];
    if (!c)
        c = std::make_unique<Clip>(sizes[index]);
    return *c;
}

// The encoder the writer chose for a file: its preset and threading, from the
// settings x264 writes into the stream.
QByteArray x264Options(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(4 << 20);
    const int at = head.indexOf("options: ");
    if (at < 0)
        return {};
    const int end = head.indexOf('\0', at);
    return head.mid(at + 9, end - at - 9);
}

void setCounters(benchmark::State &state, const Size &s, double cpu)
{
    const double frames = double(state.iterations()) * s.frames;
    state.SetItemsProcessed(int64_t(frames));
    state.counters["camera_fps"] = s.cameraFps;
    state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / frames;
}

void BM_VideoWriter(benchmark::State &state)
{
    Library &lib = library();
    const Size &s = sizes[state.range(0)];
    Clip &c = clip(int(state.range(0)));
    if (!lib.ok || !c.ok) {
        state.SkipWithError("no clip or no network library");
        return;
    }
    const QByteArray path = c.dir.filePath("writer.mp4").toUtf8();
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    int64_t refused = 0;
    for (auto _ : state) {
        DorviWriterHandle w = lib.sdk.dorvi_OpenVideo(s.width, s.height, int(s.cameraFps), 0, 100,
                                                      path.constData(), "libx264");
        if (!w) {
            state.SkipWithError("the writer did not open");
            return;
        }
        for (int f = 0; f < s.frames; ++f) {
            const uint32_t ms = uint32_t(std::lround(f * 1000.0 / s.cameraFps));
            while (lib.sdk.dorvi_WriteVideo(w, c.frame(f % s.distinct), ms) == S_FALSE) {
                ++refused;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        lib.sdk.dorvi_CloseVideo(w);
    }
    setCounters(state, s, cpuSeconds(RUSAGE_SELF) - cpu0);
    state.counters["queue_full"] = double(refused);
}

// The command line with the writer's own choice for this size (read from the
// writer's file once).
QByteArray ffmpegEncoder(const Size &s, Clip &c)
{
    Library &lib = library();
    const QString probe = c.dir.filePath("choice.mp4");
    DorviWriterHandle w = lib.sdk.dorvi_OpenVideo(s.width, s.height, int(s.cameraFps), 0, 100,
                                                  probe.toUtf8().constData(), "libx264");
    if (!w)
        return {};
    lib.sdk.dorvi_WriteVideo(w, c.frame(0), 0);
    lib.sdk.dorvi_CloseVideo(w);
    const QByteArray options = " " + x264Options(probe);
    auto value = [&](const char *key) {
        const QByteArray k = QByteArray(" ") + key + "=";
        const int at = options.indexOf(k);
        if (at < 0)
            return QByteArray();
        const int end = options.indexOf(' ', at + k.size());
        return options.mid(at + k.size(), end < 0 ? -1 : end - at - k.size());
    };
    const QByteArray threads = value("threads");
    const QByteArray sliced = value("sliced_threads");
    // The preset the writer's table gives, told apart by what x264 wrote.
    const QByteArray subme = value("subme"), cabac = value("cabac");
    const char *preset = cabac == "0" ? "ultrafast" : subme == "1" ? "superfast" : "veryfast";
    return QByteArray("-c:v libx264 -preset ") + preset + " -crf 18 -bf 0 -pix_fmt yuv420p" +
           " -threads " + threads + " -x264-params sliced-threads=" + (sliced == "1" ? "1" : "0");
}

void BM_FfmpegCommand(benchmark::State &state)
{
    const Size &s = sizes[state.range(0)];
    Clip &c = clip(int(state.range(0)));
    if (!library().ok || !c.ok) {
        state.SkipWithError("no clip");
        return;
    }
    const QByteArray encoder = ffmpegEncoder(s, c);
    if (encoder.isEmpty()) {
        state.SkipWithError("no encoder choice");
        return;
    }
    const QByteArray command =
        QByteArray("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgb24 -s ") +
        QByteArray::number(s.width) + "x" + QByteArray::number(s.height) + " -r " +
        QByteArray::number(s.cameraFps) + " -stream_loop " +
        QByteArray::number(s.frames / s.distinct - 1) + " -i " + c.dir.filePath("clip.rgb").toUtf8() + " " +
        encoder + " " + c.dir.filePath("ffmpeg.mp4").toUtf8();
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("the ffmpeg command failed");
            return;
        }
    }
    setCounters(state, s, cpuSeconds(RUSAGE_CHILDREN) - cpu0);
    state.SetLabel(encoder.toStdString());
}

// The copy a frame road pays: k frames into a writer whose encoders are held
// (its buffers warm from the frames before), k the writer's queue.
void BM_Handover(benchmark::State &state)
{
    Library &lib = library();
    const Size &s = sizes[state.range(0)];
    Clip &c = clip(int(state.range(0)));
    if (!lib.ok || !c.ok) {
        state.SkipWithError("no clip or no network library");
        return;
    }
    const QByteArray path = c.dir.filePath("handover.mp4").toUtf8();
    DorviWriterHandle w = lib.sdk.dorvi_OpenVideo(s.width, s.height, int(s.cameraFps), 0, 100,
                                                  path.constData(), "libx264");
    if (!w) {
        state.SkipWithError("the writer did not open");
        return;
    }
    // The queue's length: frames taken while the encoders are held.
    lib.hold(1);
    int queue = 0;
    while (lib.sdk.dorvi_WriteVideo(w, c.frame(queue % s.distinct), uint32_t(queue * 50)) == S_OK)
        ++queue;
    uint32_t ms = uint32_t(queue * 50);
    for (auto _ : state) {
        state.PauseTiming();
        lib.hold(0);
        while (lib.backlog() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lib.hold(1);
        // The encoder's own threads finish the frames they were given.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        for (int f = 0; f < queue; ++f)
            lib.sdk.dorvi_WriteVideo(w, c.frame(f % s.distinct), ms += 50);
    }
    lib.hold(0);
    lib.sdk.dorvi_CloseVideo(w);
    state.SetBytesProcessed(int64_t(state.iterations()) * queue * c.stride * s.height);
    state.counters["frames"] = queue;
}

void BM_HandoverMemcpy(benchmark::State &state)
{
    const Size &s = sizes[state.range(0)];
    Clip &c = clip(int(state.range(0)));
    const size_t bytes = size_t(c.stride) * s.height;
    const int queue = int(std::clamp<size_t>((size_t(384) << 20) / bytes, 2, 16));
    std::vector<std::vector<uint8_t>> buffers(size_t(queue), std::vector<uint8_t>(bytes, 1));
    for (auto _ : state) {
        for (int f = 0; f < queue; ++f)
            std::memcpy(buffers[size_t(f)].data(), c.frame(f % s.distinct), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * queue * int64_t(bytes));
    state.counters["frames"] = queue;
}

} // namespace

BENCHMARK(BM_FfmpegCommand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VideoWriter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Handover)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandoverMemcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
