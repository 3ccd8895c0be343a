/*
 * Turns one compressed sample per call into one bottom-up BGR picture. open() prepares the codec
 * context and the reusable picture and packet; decode() sends the sample, takes the picture and
 * converts its pixel format without resizing. The converter is built at the first picture and
 * rebuilt when the pixel format changes. Calls share all these objects, so they must not overlap
 * on one decoder.
 */
#include "camera/directshow/mjpgdecoder.h"

#include "platform/capture/capturetypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <climits>

std::unique_ptr<MjpgDecoder> MjpgDecoder::open(uint32_t fourcc, int width, int height)
{
    // The upper limit keeps the size arithmetic in decode() within int: at 16384 a row takes 49152
    // bytes and the whole picture about 805 million.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    const AVCodecID id = fourcc == FourccMjpg   ? AV_CODEC_ID_MJPEG
                         : fourcc == FourccH264 ? AV_CODEC_ID_H264
                                                : AV_CODEC_ID_NONE;
    const AVCodec *codec = id != AV_CODEC_ID_NONE ? avcodec_find_decoder(id) : nullptr;
    if (!codec)
        return nullptr;
    std::unique_ptr<MjpgDecoder> d(new MjpgDecoder);
    d->m_width = width;
    d->m_height = height;
    d->m_codec = avcodec_alloc_context3(codec);
    d->m_picture = av_frame_alloc();
    d->m_packet = av_packet_alloc();
    // Returning here destroys d, whose destructor frees whatever was allocated; the free functions
    // accept null members.
    if (!d->m_codec || !d->m_picture || !d->m_packet)
        return nullptr;
    // Every sample is decoded before the next one arrives: no frame delay.
    d->m_codec->thread_count = 1;
    d->m_codec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(d->m_codec, codec, nullptr) < 0)
        return nullptr;
    return d;
}

MjpgDecoder::~MjpgDecoder()
{
    sws_freeContext(m_scaler);
    av_packet_free(&m_packet);
    av_frame_free(&m_picture);
    avcodec_free_context(&m_codec);
}

int MjpgDecoder::decode(const void *sample, int length, uint8_t *frame)
{
    if (!sample || length <= 0 || !frame)
        return -1;
    // The packet only borrows the caller's memory for the send. It is cleared straight afterwards
    // so that no pointer to the sample outlives the call.
    m_packet->data = const_cast<uint8_t *>(static_cast<const uint8_t *>(sample));
    m_packet->size = length;
    int r = avcodec_send_packet(m_codec, m_packet);
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (r < 0)
        return -1;
    // Also negative when the decoder wants more input before it gives a picture; such a sample
    // counts as dropped.
    r = avcodec_receive_frame(m_codec, m_picture);
    if (r < 0)
        return -1;
    // The converter and the caller's buffer are laid out for the size given at open; a larger
    // picture must not reach them.
    if (m_picture->width != m_width || m_picture->height != m_height) {
        av_frame_unref(m_picture);
        return -1;
    }
    // Compares the decoder's own format, not the replacement chosen below; otherwise a YUVJ stream
    // would rebuild the converter for each sample.
    if (!m_scaler || m_scalerFormat != m_picture->format) {
        sws_freeContext(m_scaler);
        // JPEG samples use the full range: say so, so that levels are kept.
        AVPixelFormat format = AVPixelFormat(m_picture->format);
        bool fullRange = m_picture->color_range == AVCOL_RANGE_JPEG;
        switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            format = AV_PIX_FMT_YUV420P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ422P:
            format = AV_PIX_FMT_YUV422P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ444P:
            format = AV_PIX_FMT_YUV444P;
            fullRange = true;
            break;
        default:
            break;
        }
        m_scaler = sws_getContext(m_width, m_height, format, m_width, m_height, AV_PIX_FMT_BGR24,
                                  SWS_POINT, nullptr, nullptr, nullptr);
        m_scalerFormat = m_picture->format;
        if (m_scaler && fullRange) {
            int *inv, *table, srcRange, dstRange, brightness, contrast, saturation;
            // Reads the current settings first so that only the two range flags change; 1 means
            // full range for source and destination.
            sws_getColorspaceDetails(m_scaler, &inv, &srcRange, &table, &dstRange, &brightness,
                                     &contrast, &saturation);
            sws_setColorspaceDetails(m_scaler, inv, 1, table, 1, brightness, contrast, saturation);
        }
    }
    if (!m_scaler) {
        av_frame_unref(m_picture);
        return -1;
    }
    // Bottom-up: the last row of the buffer first, walking backwards.
    const int row = ((m_width * 24 + 31) >> 3) & ~3;
    // At width 5 a row is 15 bytes padded to 16. At height 3 writing starts at offset 32 and the
    // negative stride steps back to 0.
    uint8_t *dst[4] = {frame + int64_t(row) * (m_height - 1), nullptr, nullptr, nullptr};
    const int dstStride[4] = {-row, 0, 0, 0};
    sws_scale(m_scaler, m_picture->data, m_picture->linesize, 0, m_height, dst, dstStride);
    av_frame_unref(m_picture);
    return 0;
}
