// The video-class camera's frame path against its references, in one run:
// a 1920x1080 MJPG sample from the port through the grabber's decode, the row
// fix-up, the camera's turn upright and hand-over, the GUI-thread sinks and the
// live view's intake, against decoding the same JPEG with libavcodec alone (to
// its own planes, and converted by libswscale to the view's layout); and
// the V4L2 side's YUYV to BGR conversion against memcpy of its output.
#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include "camera/directshow/kvscmoscamerawin.h"
#include "camera/directshow/kvscmoswin.h"
#include "camera/framehelpers.h"
#include "camera/kvcamerahost.h"
#include "camera/kvscamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvvideoview.h"
#include "platform/capture/simcaptureport.h"
#include "platform/capture/simpicture.h"
#include "platform/capture/v4l2mapping.h"

#include "guibenchmain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

namespace {

constexpr int W = 1920, H = 1080;

QByteArray jpegSample()
{
    static const QByteArray sample = [] {
        SimPicture picture;
        SimPicture::Look look;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(picture.render(W, H, look));
        return bytes;
    }();
    return sample;
}

SdkBinding &binding()
{
    static SdkBinding b;
    static const bool bound = bindSdkLibraries(&b, QStringLiteral(OSTREL_BIN_DIR));
    (void)bound;
    return b;
}

class ViewHost : public KvCameraHost
{
public:
    KvVideoView *view = nullptr;
    int currentViewType() const override { return view ? 0 : -1; }
    void showFrame(const void *pixels, int width, int height) override
    {
        if (view)
            view->showFrame(const_cast<void *>(pixels), width, height);
    }
    // As the main window's host: the live view keeps a frame image it is given.
    bool showSharedFrame(const QImage &frame) override
    {
        return view && view->showSharedFrame(frame);
    }
};

// libavcodec's MJPEG decoder on one thread, with the sample in a padded packet.
struct JpegDecoder
{
    const QByteArray sample = jpegSample();
    AVCodecContext *ctx = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    std::vector<uint8_t> padded;
    JpegDecoder()
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        padded.assign(size_t(sample.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::memcpy(padded.data(), sample.constData(), size_t(sample.size()));
    }
    ~JpegDecoder()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
    }
    // The decoded frame (unreferenced at the next call).
    AVFrame *decode()
    {
        av_frame_unref(frame);
        packet->data = padded.data();
        packet->size = sample.size();
        avcodec_send_packet(ctx, packet);
        avcodec_receive_frame(ctx, frame);
        return frame;
    }
};

// The reference: libavcodec's MJPEG decoder alone, to its own planes.
void BM_DecodeJpegOnly(benchmark::State &state)
{
    JpegDecoder decoder;
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.decode()->data[0]);
    state.SetLabel("1920x1080 JPEG");
}

// The reference in the live view's layout: the same decode, then libswscale's
// conversion of its planes to top-down RGB rows of the frame's row size, one
// thread, into one of four images by turns (as a live view's frames are).
void BM_DecodeJpegToRgb(benchmark::State &state)
{
    JpegDecoder decoder;
    const int stride = ((W * 24 + 31) >> 3) & ~3;
    std::vector<std::vector<uint8_t>> rgb(4, std::vector<uint8_t>(size_t(stride) * H, 1));
    SwsContext *sws = nullptr;
    size_t turn = 0;
    for (auto _ : state) {
        const AVFrame *frame = decoder.decode();
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                   W, H, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        uint8_t *dst[4] = {rgb[turn].data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {stride, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        benchmark::DoNotOptimize(rgb[turn].data());
        benchmark::ClobberMemory();
        turn = (turn + 1) & 3;
    }
    sws_freeContext(sws);
    state.SetLabel("1920x1080 JPEG");
}

// The program's path from the port's sample to the live view (argument 1: no
// view, the camera's own share).
void BM_MjpgSampleToView(benchmark::State &state)
{
    SdkBinding &lib = binding();
    auto port = std::make_shared<SimCapturePort>();
    SimCameraSpec spec;
    spec.displayName = QStringLiteral("sim:usb#vid_fff0&pid_0f31#bench");
    spec.friendlyName = QStringLiteral("Bench");
    spec.caps = {{true, FourccMjpg, FormatBlock::VideoInfo, W, H, FourccMjpg}};
    spec.framesPerSecond = 1; // the port's own thread stays out of the way
    port->addCamera(spec);
    port->log()->setEnabled(false);
    KVSCMOSCAMERAWIN enumerator(port, ScmosIdTables::placeholders());
    ViewHost host;
    KvVideoView view;
    qint64 now = 0;
    view.canvas()->setClock([&now] { return now += 1000; });
    view.initCanvas(W, H, QImage::Format_RGB888);
    host.view = state.range(0) == 0 ? &view : nullptr;
    setCameraHost(&host);
    {
        KvSCamera camera(ScmosDeviceEntry{spec.displayName, *spec.friendlyName}, &enumerator);
        camera.open();
        auto *device = static_cast<KVSCMOSWIN *>(camera.device());
        const QByteArray sample = jpegSample();
        DorviDecoderHandle decoder = lib.MJPGDecoderOpen(FourccMjpg, W, H);
        std::vector<uint8_t> dib(size_t(((W * 24 + 31) >> 3) & ~3) * H);
        for (auto _ : state) {
            // What the grabber's callback does with a sample, then the GUI thread.
            lib.MJPGDecoderDecode(decoder, sample.constData(), sample.size(), dib.data());
            KVSCMOSWIN::frameCallback(device, W, H, dib.data());
            QCoreApplication::sendPostedEvents(&camera, QEvent::MetaCall);
        }
        lib.MJPGDecoderClose(decoder);
        camera.close();
    }
    setCameraHost(nullptr);
    state.SetLabel("1920x1080 JPEG");
}

// Sizes of the conversion: 1080p, and 4K (above the cache).
const int convSizes[][2] = {{W, H}, {3840, 2160}};

void BM_MemcpyBgr(benchmark::State &state)
{
    const int W = convSizes[state.range(0)][0], H = convSizes[state.range(0)][1];
    const size_t bytes = size_t(((W * 24 + 31) >> 3) & ~3) * H;
    std::vector<uint8_t> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_YuyvToBgr(benchmark::State &state)
{
    const int W = convSizes[state.range(0)][0], H = convSizes[state.range(0)][1];
    const size_t bytes = size_t(((W * 24 + 31) >> 3) & ~3) * H;
    std::vector<uint8_t> src(size_t(W) * 2 * H), dst(bytes);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 7);
    for (auto _ : state) {
        v4l2map::yuyvToBgrDib(src.data(), W * 2, dst.data(), W, H);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

} // namespace

BENCHMARK(BM_DecodeJpegOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MjpgSampleToView)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBgr)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YuyvToBgr)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
// Stages of the path, for where its time goes: the grabber's decode to bottom-up
// BGR (the network library's decoder) and the camera's turn upright.
namespace {
void BM_StageGrabberDecode(benchmark::State &state)
{
    SdkBinding &lib = binding();
    const QByteArray sample = jpegSample();
    DorviDecoderHandle decoder = lib.MJPGDecoderOpen(FourccMjpg, W, H);
    std::vector<uint8_t> dib(size_t(((W * 24 + 31) >> 3) & ~3) * H);
    for (auto _ : state)
        lib.MJPGDecoderDecode(decoder, sample.constData(), sample.size(), dib.data());
    lib.MJPGDecoderClose(decoder);
}
void BM_StageTurnUpright(benchmark::State &state)
{
    std::vector<uint8_t> a(size_t(((W * 24 + 31) >> 3) & ~3) * H, 3), b(a.size());
    for (auto _ : state)
        bgrDibToRgb(a.data(), b.data(), W, H, false, false);
}
} // namespace
BENCHMARK(BM_StageGrabberDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageTurnUpright)->Unit(benchmark::kMillisecond);
