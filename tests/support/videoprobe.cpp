/*
 * Reads a video file back through libavformat and libavcodec and reports what it holds. One pass
 * demuxes the best video stream, counting packets and timestamps as they are stored, and feeds
 * each packet to a decoder whose frames become RGB images. The other pass does no decoding and
 * only copies out the compressed packets.
 */
#include "support/videoprobe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

QImage toImage(const AVFrame *f)
{
    QImage image(f->width, f->height, QImage::Format_RGB888);
    SwsContext *sws =
        sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                       AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws)
        return QImage();
    // RGB24 is a packed format, so only the first plane is used. The stride must come from the
    // image because QImage pads rows to 4 bytes: a width of 5 needs 15 bytes but takes 16.
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, strides);
    sws_freeContext(sws);
    return image;
}

} // namespace

VideoProbe VideoProbe::read(const QString &path, bool keepFrames)
{
    VideoProbe p;
    AVFormatContext *format = nullptr;
    const QByteArray name = path.toUtf8();
    // On failure avformat_open_input frees the context itself, so nothing is left to close here.
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return p;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return p;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        return p;
    }
    AVStream *stream = format->streams[index];
    // Set only once a video stream is found, so a readable file without one still reports false.
    p.opened = true;
    p.container = QString::fromLatin1(format->iformat->name);
    p.codec = QString::fromLatin1(avcodec_get_name(stream->codecpar->codec_id));
    p.width = stream->codecpar->width;
    p.height = stream->codecpar->height;
    // The duration is in microseconds, so 2500000 gives 2.5; an unknown one is negative and gives
    // 0.
    p.durationSeconds = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0.0;

    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext *decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    // Freeing also nulls the pointer. Without a decoder the loop below still counts packets and
    // timestamps, and decoded stays 0.
    if (decoder && (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 ||
                    avcodec_open2(decoder, codec, nullptr) < 0))
        avcodec_free_context(&decoder);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Takes all frames that are ready, since one packet may yield none or several. Emptying the
    // decoder after each send also leaves it able to accept the next packet.
    auto receive = [&] {
        while (decoder && avcodec_receive_frame(decoder, frame) >= 0) {
            if (p.decoded == 0)
                p.firstFrame = toImage(frame);
            ++p.decoded;
            p.lastFrame = toImage(frame);
            if (keepFrames)
                p.frames.append(p.lastFrame);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            ++p.packets;
            // A packet without a timestamp is counted but adds no entry, so this list can be
            // shorter than the packet count. With a time base of 1/90000, 3003 becomes 33 ms.
            if (packet->pts != AV_NOPTS_VALUE)
                p.ptsMs.append(av_rescale_q(packet->pts, stream->time_base, AVRational{1, 1000}));
            if (decoder) {
                if (avcodec_send_packet(decoder, packet) < 0)
                    ++p.decodeErrors;
                receive();
            }
        }
        av_packet_unref(packet);
    }
    if (decoder) {
        // A null packet starts draining: frames the decoder held back for reordering come out now,
        // and without this the last ones would be lost.
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return p;
}

QList<QByteArray> VideoProbe::samples(const QString &path)
{
    QList<QByteArray> out;
    AVFormatContext *format = nullptr;
    const QByteArray name = path.toUtf8();
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return out;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // This constructor makes a deep copy, so the bytes outlive the unref below.
        out.append(QByteArray(reinterpret_cast<const char *>(packet->data), packet->size));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return out;
}
