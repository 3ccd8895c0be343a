// Recording 1080p frames: the network library's video writer (through the built
// libdorvi.so, as the camera records) beside the ffmpeg command line encoding the
// same frames from a raw file with the same encoder, preset, quality and no
// B-frames. Each run encodes the whole clip into a fresh file, opening and closing
// included; items per second is frames per second.
#include "app/sdkloader.h"
#include "base/sdkbinding.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frames = 40;
constexpr int frameBytes = width * 3 * height; // rows of 5760 bytes need no padding

// The preset and quality the writer uses (quality 100): the command line's match.
const char *const ffmpegEncoder = "-c:v libx264 -preset veryfast -crf 18 -bf 0 -pix_fmt yuv420p";

struct Clip
{
    QTemporaryDir dir;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(frameBytes) * frames);
    SdkBinding sdk;
    bool ok = false;

    // A textured scene panning three pixels a frame, with sensor noise.
    Clip()
    {
        std::mt19937 random(11);
        const int sceneWidth = width + 3 * frames;
        std::vector<uint8_t> scene(size_t(sceneWidth) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < sceneWidth; ++x) {
                const double v = 0.5 + 0.25 * std::sin(x * 0.021) * std::cos(y * 0.017) +
                                 0.2 * std::sin((x + y) * 0.004);
                uint8_t *p = scene.data() + (size_t(y) * sceneWidth + x) * 3;
                p[0] = uint8_t(std::clamp(v * 230.0, 0.0, 255.0));
                p[1] = uint8_t(std::clamp(v * 180.0 + 20, 0.0, 255.0));
                p[2] = uint8_t(std::clamp(255.0 - v * 200.0, 0.0, 255.0));
            }
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < height; ++y) {
                uint8_t *dst = pixels.data() + size_t(f) * frameBytes + size_t(y) * width * 3;
                const uint8_t *src = scene.data() + (size_t(y) * sceneWidth + 3 * f) * 3;
                for (int i = 0; i < width * 3; ++i)
                    dst[i] = uint8_t(std::clamp(int(src[i]) + int(random() % 7) - 3, 0, 255));
            }
        QFile raw(dir.filePath("clip.rgb"));
        ok = dir.isValid() && raw.open(QIODevice::WriteOnly) &&
             raw.write(reinterpret_cast<const char *>(pixels.data()), qint64(pixels.size())) ==
                 qint64(pixels.size());
        raw.close();
        ok = ok && bindSdkLibraries(&sdk, QStringLiteral(OSTREL_BIN_DIR)) && sdk.dorvi_OpenVideo;
    }
};

Clip &clip()
{
    static Clip c;
    return c;
}

void BM_VideoWriter(benchmark::State &state)
{
    Clip &c = clip();
    if (!c.ok) {
        state.SkipWithError("no clip or no network library");
        return;
    }
    const QByteArray path = c.dir.filePath("writer.mp4").toUtf8();
    for (auto _ : state) {
        DorviWriterHandle w =
            c.sdk.dorvi_OpenVideo(width, height, 30, 0, 100, path.constData(), "libx264");
        if (!w) {
            state.SkipWithError("the writer did not open");
            return;
        }
        for (int f = 0; f < frames; ++f)
            c.sdk.dorvi_WriteVideo(w, c.pixels.data() + size_t(f) * frameBytes, uint32_t(f * 33));
        c.sdk.dorvi_CloseVideo(w);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

void BM_FfmpegCommand(benchmark::State &state)
{
    Clip &c = clip();
    if (!c.ok) {
        state.SkipWithError("no clip");
        return;
    }
    const QByteArray command =
        QByteArray(
            "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgb24 -s 1920x1080 -r 30 -i ") +
        c.dir.filePath("clip.rgb").toUtf8() + " " + ffmpegEncoder + " " +
        c.dir.filePath("ffmpeg.mp4").toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0) {
            state.SkipWithError("the ffmpeg command failed");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

} // namespace

BENCHMARK(BM_FfmpegCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_VideoWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
