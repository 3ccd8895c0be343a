// The live path of the canvas per frame: intake (cap check and copy under the
// canvas mutex) against a plain memcpy of the same frame, and painting at the fit
// zoom into a 1600 x 1000 canvas, once with a new frame (the image is scaled once
// for that frame) and once repainting the same frame.
#include "bench/guibenchmain.h"
#include "canvas/kvcanvasmath.h"
#include "canvas/kvpresentwidget.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct FrameSize
{
    int width;
    int height;
};
constexpr FrameSize kSizes[] = {{1920, 1080}, {3840, 2160}, {5440, 3648}};

size_t rowBytes(int w)
{
    return size_t(((w * 24 + 31) >> 3) & ~3);
}

std::vector<uchar> makeFrame(int w, int h, uchar seed)
{
    std::vector<uchar> f(rowBytes(w) * size_t(h));
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = uchar(seed + i * 7);
    return f;
}

// The fit rule of the views: the largest zoom step below the fitting ratio.
double fitZoom(const QSize &image, const QSize &viewport)
{
    const double ratio = 100.0 * qMin(double(viewport.width()) / image.width(),
                                      double(viewport.height()) / image.height());
    return KvCanvasMath::zoomStepPercent(KvCanvasMath::fitStepIndex(ratio)) / 100.0;
}

void BM_Memcpy(benchmark::State &state)
{
    const FrameSize s = kSizes[state.range(0)];
    const std::vector<uchar> src = makeFrame(s.width, s.height, 1);
    std::vector<uchar> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height));
}

void BM_Intake(benchmark::State &state)
{
    const FrameSize s = kSizes[state.range(0)];
    const std::vector<uchar> src = makeFrame(s.width, s.height, 2);
    KvPresentWidget canvas(true, nullptr);
    qint64 now = 0;
    canvas.setClock([&now] { return now += 1000; }); // every frame passes the cap
    canvas.initCanvas(s.width, s.height, QImage::Format_RGB888);
    for (auto _ : state) {
        canvas.showFrame(src.data(), s.width, s.height);
        benchmark::ClobberMemory();
    }
    if (canvas.acceptedFrames() != quint64(state.iterations()))
        state.SkipWithError("frames dropped");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
    state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height));
}

// range(1): 1 = a new frame before every paint, 0 = the same frame repainted.
void BM_PaintFit(benchmark::State &state)
{
    const FrameSize s = kSizes[state.range(0)];
    const bool newFrames = state.range(1) != 0;
    const std::vector<uchar> a = makeFrame(s.width, s.height, 3);
    const std::vector<uchar> b = makeFrame(s.width, s.height, 90);
    KvPresentWidget canvas(true, nullptr);
    qint64 now = 0;
    canvas.setClock([&now] { return now += 1000; });
    canvas.resize(1600, 1000);
    canvas.initCanvas(s.width, s.height, QImage::Format_RGB888);
    canvas.setZoom(fitZoom(QSize(s.width, s.height), canvas.size()));
    canvas.showFrame(a.data(), s.width, s.height);
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&target);
    bool flip = false;
    for (auto _ : state) {
        if (newFrames) {
            state.PauseTiming();
            canvas.showFrame((flip ? a : b).data(), s.width, s.height);
            flip = !flip;
            state.ResumeTiming();
        }
        canvas.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height) + " zoom " +
                   std::to_string(int(canvas.zoom() * 100)) + "%" +
                   (newFrames ? " new frame" : " same frame"));
}

BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Intake)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFit)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
