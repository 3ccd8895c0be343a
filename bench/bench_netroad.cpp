// Cost of the network camera's live frame road per frame against memcpy of the same
// frame, as CPU time of the whole process (every thread's):
//  - BM_NetRoadIntoLiveView: the camera's work from the device's pulled frame into
//    the live view (the pull itself replaced by a copy of a prepared bottom-up frame,
//    the least any library's pull can cost; argument 1: the pull leaves the frame
//    in place, the camera's own share);
//  - BM_LibraryPull: the simulated library's own pull, its top-down RGB frame to the
//    bottom-up BGR frame of the interface.
// The camera is opened on the built simulated library (NC-210, 1920 x 1080) with the
// library's clock held, so that it renders nothing meanwhile.
#include "app/sdkloader.h"
#include "camera/kvcamerahost.h"
#include "camera/kvncamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvvideoview.h"
#include "guibenchmain.h"
#include "platform/capture/reversedrows.h"
#include "platform/sdk/dorvisim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <dlfcn.h>

#include <cstring>
#include <vector>

namespace {

const int sizes[][2] = {{1920, 1080}, {2592, 1944}};
const char *const models[] = {"NC-210", "NC-520"};

size_t frameBytes(int w, int h)
{
    return size_t(((w * 24 + 31) >> 3) & ~3) * size_t(h);
}

std::vector<uint8_t> leanFrame;
int leanWidth = 0, leanHeight = 0;
bool leanCopies = true;
void *leanLast = nullptr;

SdkResult leanPull(DorviHandle, void *buffer, int, int *w, int *h)
{
    if (leanCopies || buffer != leanLast)
        std::memcpy(buffer, leanFrame.data(), leanFrame.size());
    leanLast = buffer;
    *w = leanWidth;
    *h = leanHeight;
    return 0;
}

class BenchHost : public KvCameraHost
{
public:
    KvVideoView *view = nullptr;
    int currentViewType() const override { return 0; }
    void showFrame(const void *pixels, int width, int height) override
    {
        view->showFrame(const_cast<void *>(pixels), width, height);
    }
    bool showSharedFrame(const QImage &frame) override { return view->showSharedFrame(frame); }
};

// The reference: memcpy of one frame, from and to frames that are not in the cache
// (four pairs by turns, as the road's own buffers are), as any pass over a frame is.
void BM_Memcpy(benchmark::State &state)
{
    const int w = sizes[state.range(0)][0], h = sizes[state.range(0)][1];
    const size_t bytes = frameBytes(w, h);
    std::vector<std::vector<uint8_t>> src(4, std::vector<uint8_t>(bytes, 7)),
        dst(4, std::vector<uint8_t>(bytes, 1));
    size_t turn = 0;
    for (auto _ : state) {
        std::memcpy(dst[turn].data(), src[turn].data(), bytes);
        benchmark::DoNotOptimize(dst[turn].data());
        benchmark::ClobberMemory();
        turn = (turn + 1) & 3;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetLabel(QStringLiteral("%1x%2").arg(w).arg(h).toStdString());
}

void BM_LibraryPull(benchmark::State &state)
{
    const int w = sizes[state.range(0)][0], h = sizes[state.range(0)][1];
    const size_t bytes = frameBytes(w, h);
    std::vector<uint8_t> src(bytes), dst(bytes);
    for (size_t i = 0; i < bytes; ++i)
        src[i] = uint8_t(i * 31);
    for (auto _ : state) {
        convertRowsReversed(src.data(), bytes / size_t(h), CV_8UC3, dst.data(), bytes / size_t(h),
                            CV_8UC3, w, h, cv::COLOR_RGB2BGR);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetLabel(QStringLiteral("%1x%2").arg(w).arg(h).toStdString());
}

void BM_NetRoadIntoLiveView(benchmark::State &state)
{
    static SdkBinding binding;
    static bool bound = bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR));
    if (!bound || !binding.dorvi_Enum) {
        state.SkipWithError("network-camera library not available");
        return;
    }
    QTemporaryDir dir;
    const QString ini = dir.filePath("dorvi.ini");
    {
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write("[library]\ncameras = NC-210, NC-520\nnoise = 0\n");
    }
    qputenv("DORVI_CONFIG", QFile::encodeName(ini));
    std::vector<NetDeviceRecord> devices(64);
    devices.resize(size_t(std::max(0, binding.dorvi_Enum(devices.data(), 64))));
    const char *model = models[0];
    const NetDeviceRecord *device = nullptr;
    for (const NetDeviceRecord &d : devices)
        if (QByteArray(d.name) == model)
            device = &d;
    if (!device) {
        state.SkipWithError("no simulated network camera");
        return;
    }
    void *lib = dlopen(QFile::encodeName(QStringLiteral(OSTREL_BIN_DIR "/libdorvi.so")).constData(),
                       RTLD_NOW | RTLD_NOLOAD);
    auto manual =
        lib ? reinterpret_cast<PFN_DorviSim_SetManualClock>(dlsym(lib, "DorviSim_SetManualClock"))
            : nullptr;
    if (manual)
        manual(1); // the device renders nothing while the road is timed

    const int w = sizes[0][0], h = sizes[0][1];
    leanCopies = state.range(0) == 0;
    leanLast = nullptr;
    leanWidth = w;
    leanHeight = h;
    leanFrame.resize(frameBytes(w, h));
    for (size_t i = 0; i < leanFrame.size(); ++i)
        leanFrame[i] = uint8_t(i * 31);

    BenchHost host;
    KvVideoView view;
    qint64 now = 0;
    view.canvas()->setClock([&now] { return now += 1000; });
    view.initCanvas(w, h, QImage::Format_RGB888);
    host.view = &view;
    setCameraHost(&host);
    {
        KvNCamera camera(*device);
        if (camera.open() != 0 || camera.frameHeader.biWidth != w) {
            state.SkipWithError("open failed");
        } else {
            // The device's first render after the start settles before the road is
            // timed: its threads would count as the road's.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 1500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const PFN_dorvi_PullImage realPull = binding.dorvi_PullImage;
            binding.dorvi_PullImage = leanPull;
            const quint64 before = view.canvas()->acceptedFrames();
            for (auto _ : state)
                camera.onEventCome(DorviEventImage, 0);
            state.counters["accepted"] =
                double(view.canvas()->acceptedFrames() - before) / double(state.iterations());
            binding.dorvi_PullImage = realPull;
        }
        camera.close();
    }
    if (manual)
        manual(0);
    setCameraHost(nullptr);
    qunsetenv("DORVI_CONFIG");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(leanFrame.size()));
    state.SetLabel(QStringLiteral("%1x%2").arg(w).arg(h).toStdString());
}

} // namespace

BENCHMARK(BM_Memcpy)->DenseRange(0, 1)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryPull)->DenseRange(0, 1)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetRoadIntoLiveView)
    ->DenseRange(0, 1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
