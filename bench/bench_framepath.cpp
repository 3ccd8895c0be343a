// Cost of the camera-library camera's live frame road per frame, against memcpy of
// the same frame: the camera alone (view attached but taking nothing), and with the
// live view's own intake (the canvas copy). Frames come from a lean in-process
// library that lends two preallocated buffers by turns, so the numbers are the
// program's own work. BM_SimulatedLibrary reports the sustained frame rate from the
// built simulated library into the live view, one run per listed camera.
#include "app/sdkloader.h"
#include "camera/kvcamerahost.h"
#include "camera/kvucamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvvideoview.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct LeanLibrary
{
    int width = 0, height = 0;
    KelvoFrameSize size{};
    std::vector<uint8_t> buffers[2];
    uint32_t ticket = 0;
    SdkModelRecord model{};
    SdkDeviceRecord device{};
    SdkBinding binding;
};
LeanLibrary *lean = nullptr;

KelvoHandle leanOpen(const char16_t *)
{
    return reinterpret_cast<KelvoHandle>(lean);
}
void leanClose(KelvoHandle) {}
SdkResult leanStart(KelvoHandle, SdkEventCallback, void *)
{
    return 0;
}
SdkResult leanStop(KelvoHandle)
{
    return 0;
}
SdkResult leanFinalSize(KelvoHandle, int *w, int *h)
{
    *w = lean->width;
    *h = lean->height;
    return 0;
}
SdkResult leanPull(KelvoHandle, int, SdkImageRecord *image)
{
    const uint32_t t = ++lean->ticket;
    std::memset(image, 0, sizeof(*image));
    image->ticket = t;
    image->size = &lean->size;
    image->picture8 = lean->buffers[t & 1].data();
    return 0;
}
SdkResult leanPush(KelvoHandle, uint32_t)
{
    return 0;
}

void installLean(int w, int h)
{
    delete lean;
    lean = new LeanLibrary;
    lean->width = w;
    lean->height = h;
    lean->size = KelvoFrameSize{w, h};
    const size_t bytes = size_t(((w * 24 + 31) >> 3) & ~3) * size_t(h);
    for (auto &b : lean->buffers) {
        b.resize(bytes);
        for (size_t i = 0; i < bytes; ++i)
            b[i] = uint8_t(i * 31);
    }
    lean->model.previewCount = lean->model.stillCount = 1;
    lean->model.resolutions[0] = KelvoResolution{uint32_t(w), uint32_t(h)};
    lean->device.model = &lean->model;
    lean->device.id[0] = u'x';
    SdkBinding &b = lean->binding;
    b.kelvo_Open = leanOpen;
    b.kelvo_Close = leanClose;
    b.kelvo_StartPullModeWithCallback = leanStart;
    b.kelvo_Stop = leanStop;
    b.kelvo_get_FinalSize = leanFinalSize;
    b.kelvo_PullImagePtr = leanPull;
    b.kelvo_PushImagePtr = leanPush;
    sdkBinding = &b;
}

// A live view attached as the current view; it takes the frame or ignores it.
class BenchHost : public KvCameraHost
{
public:
    KvVideoView *view = nullptr;
    int currentViewType() const override { return 0; }
    void showSdkImage(const SdkImageRecord *record) override
    {
        if (view)
            view->showSdkImage(const_cast<SdkImageRecord *>(record));
    }
};

const int sizes[][2] = {{1920, 1080}, {3840, 2160}, {5440, 3648}};

void BM_Memcpy(benchmark::State &state)
{
    const int w = sizes[state.range(0)][0], h = sizes[state.range(0)][1];
    const size_t bytes = size_t(((w * 24 + 31) >> 3) & ~3) * size_t(h);
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetLabel(QStringLiteral("%1x%2").arg(w).arg(h).toStdString());
}

void runRoad(benchmark::State &state, bool withView)
{
    const int w = sizes[state.range(0)][0], h = sizes[state.range(0)][1];
    installLean(w, h);
    BenchHost host;
    KvVideoView view;
    qint64 now = 0;
    if (withView) {
        view.canvas()->setClock([&now] { return now += 1000; });
        view.initCanvas(w, h, QImage::Format_RGB888);
        host.view = &view;
    }
    setCameraHost(&host);
    {
        KvUCamera camera(lean->device);
        camera.open();
        for (auto _ : state)
            camera.onEventCome(KelvoEventImage, 0);
        camera.close();
    }
    setCameraHost(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(lean->buffers[0].size()));
    state.SetLabel(QStringLiteral("%1x%2").arg(w).arg(h).toStdString());
}

void BM_FrameRoadCameraOnly(benchmark::State &state)
{
    runRoad(state, false);
}

void BM_FrameRoadIntoLiveView(benchmark::State &state)
{
    runRoad(state, true);
}

// The built simulated library streaming into a live view through the queued event
// path of the program; reports frames per second over about two seconds.
void BM_SimulatedLibrary(benchmark::State &state)
{
    SdkBinding binding;
    SdkBinding *saved = sdkBinding;
    if (!bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)) || !binding.DllEnumCamera) {
        sdkBinding = saved;
        state.SkipWithError("simulated camera library not available");
        return;
    }
    std::vector<SdkDeviceRecord> devices(KELVO_MAX_DEVICES);
    const unsigned count = binding.DllEnumCamera(devices.data());
    if (count <= unsigned(state.range(0))) {
        sdkBinding = saved;
        state.SkipWithError("no simulated camera");
        return;
    }
    BenchHost host;
    KvVideoView view;
    host.view = &view;
    setCameraHost(&host);
    double fps = 0;
    for (auto _ : state) {
        KvUCamera camera(devices[size_t(state.range(0))]);
        if (camera.open() != 0) {
            state.SkipWithError("open failed");
            break;
        }
        view.initCanvas(camera.frameHeader.biWidth, camera.frameHeader.biHeight,
                        QImage::Format_RGB888);
        view.canvas()->setClock([] {
            static qint64 t = 0;
            return t += 1000;
        });
        // The first frame waits for the library's first render of its specimen;
        // the rate is measured from there.
        QElapsedTimer clock;
        clock.start();
        while (view.canvas()->acceptedFrames() == 0 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const quint64 before = view.canvas()->acceptedFrames();
        clock.restart();
        while (clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        fps = double(view.canvas()->acceptedFrames() - before) * 1000.0 / double(clock.elapsed());
        state.SetLabel(QStringLiteral("%1x%2")
                           .arg(camera.frameHeader.biWidth)
                           .arg(camera.frameHeader.biHeight)
                           .toStdString());
        camera.close();
    }
    state.counters["fps"] = fps;
    setCameraHost(nullptr);
    sdkBinding = saved;
}

} // namespace

BENCHMARK(BM_Memcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoadCameraOnly)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRoadIntoLiveView)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatedLibrary)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
