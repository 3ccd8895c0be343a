#include "framedecoder.h"

#include "dorvi.h"
#include "scalerrows.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {

constexpr int maxSide = 16384;

// The JPEG pixel formats are the plain ones at full range.
AVPixelFormat plainFormat(AVPixelFormat f, bool *fullRange)
{
    switch (f) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return f;
    }
}

} // namespace

std::unique_ptr<FrameDecoder> FrameDecoder::open(uint32_t fourcc, int width, int height)
{
    AVCodecID id;
    if (fourcc == DORVI_FOURCC_MJPG)
        id = AV_CODEC_ID_MJPEG;
    else if (fourcc == DORVI_FOURCC_H264)
        id = AV_CODEC_ID_H264;
    else
        return nullptr;
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return nullptr;
    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec)
        return nullptr;
    std::unique_ptr<FrameDecoder> d(new FrameDecoder);
    d->width_ = width;
    d->height_ = height;
    d->codec_ = avcodec_alloc_context3(codec);
    d->picture_ = av_frame_alloc();
    d->packet_ = av_packet_alloc();
    if (!d->codec_ || !d->picture_ || !d->packet_)
        return nullptr;
    // A camera's samples come one picture each: no frame threads, whose delay
    // would hold every picture back by several samples.
    d->codec_->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(d->codec_, codec, nullptr) < 0)
        return nullptr;
    return d;
}

FrameDecoder::~FrameDecoder()
{
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    avcodec_free_context(&codec_);
}

int FrameDecoder::decode(const void *sample, int length, uint8_t *frame)
{
    if (!sample || length <= 0 || !frame)
        return E_INVALIDARG;
    input_.resize(size_t(length) + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(input_.data(), sample, size_t(length));
    std::memset(input_.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->data = input_.data();
    packet_->size = length;
    const int sent = avcodec_send_packet(codec_, packet_);
    packet_->data = nullptr;
    packet_->size = 0;
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return E_FAIL;
    // The newest picture the sample completed; older ones are dropped.
    bool have = false;
    bool converted = false;
    while (avcodec_receive_frame(codec_, picture_) >= 0) {
        have = true;
        converted = convert(picture_, frame);
        av_frame_unref(picture_);
    }
    if (!have)
        return E_FAIL; // no picture yet (H.264 needs more) or damaged data
    return converted ? S_OK : E_FAIL;
}

bool FrameDecoder::convert(const AVFrame *picture, uint8_t *frame)
{
    if (picture->width != width_ || picture->height != height_)
        return false; // a picture of another size would not fit the caller's buffer
    bool fullRange = picture->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(AVPixelFormat(picture->format), &fullRange);
    const int space =
        picture->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_ITU601 : int(picture->colorspace);
    const int key = (int(source) * 64 + space) * 2 + (fullRange ? 1 : 0);
    if (!scaler_ || scalerFormat_ != key) {
        sws_freeContext(scaler_);
        scaler_ = sws_getContext(width_, height_, source, width_, height_, AV_PIX_FMT_BGR24,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_)
            return false;
        const int *coefficients = sws_getCoefficients(space);
        sws_setColorspaceDetails(scaler_, coefficients, fullRange ? 1 : 0, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
        scalerFormat_ = key;
    }
    // The scaler writes past a row's end (scalerrows.h): unless the rows are whole
    // blocks already, it converts into a scratch picture of aligned rows, and the
    // rows are copied into the caller's buffer, which holds exactly the bitmap,
    // rows bottom first.
    const int stride = ((width_ * 24 + 31) >> 3) & ~3;
    const int scratchStride = scalerrows::alignedRowBytes(width_);
    if (scratchStride == stride) {
        uint8_t *direct[4] = {frame + int64_t(height_ - 1) * stride, nullptr, nullptr, nullptr};
        const int directStrides[4] = {-stride, 0, 0, 0};
        sws_scale(scaler_, picture->data, picture->linesize, 0, height_, direct, directStrides);
        return true;
    }
    scratch_.resize(scalerrows::pictureBytes(width_, height_));
    uint8_t *dst[4] = {scratch_.data(), nullptr, nullptr, nullptr};
    const int dstStrides[4] = {scratchStride, 0, 0, 0};
    sws_scale(scaler_, picture->data, picture->linesize, 0, height_, dst, dstStrides);
    for (int y = 0; y < height_; ++y)
        std::memcpy(frame + int64_t(height_ - 1 - y) * stride,
                    scratch_.data() + int64_t(y) * scratchStride, size_t(width_) * 3);
    return true;
}
