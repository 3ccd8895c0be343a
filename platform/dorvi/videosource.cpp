// Real footage standing in for a network camera: a video file (played in a loop)
// or a stream URL, decoded by FFmpeg, scaled to the camera's resolution, then
// shaped by the exposure, white balance, brightness, contrast, gamma, colour mode
// and flips of the camera's settings.
#include "framesource.h"
#include "scalerrows.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Bytes of a 24-bit output row, padded to a multiple of four: width 5 needs 15 bytes and gets 16.
int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

// Each render() decodes one picture, scales it into scaled_ and lets shape() write the toned,
// flipped result to the caller's buffer. The FFmpeg objects live as long as the source, so open()
// must have succeeded before the first render().
class VideoSource : public FrameSource
{
public:
    // FFmpeg's free functions accept null pointers, so this also cleans up after an open() that
    // stopped halfway.
    ~VideoSource() override
    {
        sws_freeContext(scaler_);
        av_frame_free(&picture_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    bool open(const std::string &location)
    {
        static std::once_flag network;
        std::call_once(network, [] { avformat_network_init(); });
        AVDictionary *options = nullptr;
        // A stream that does not answer gives up after five seconds.
        av_dict_set(&options, "rw_timeout", "5000000", 0);
        // Protocols differ in which of the two names they read; both count microseconds.
        av_dict_set(&options, "timeout", "5000000", 0);
        const int opened = avformat_open_input(&format_, location.c_str(), nullptr, &options);
        // avformat_open_input leaves the options it did not use in the dictionary, which still has
        // to be freed.
        av_dict_free(&options);
        if (opened < 0 || avformat_find_stream_info(format_, nullptr) < 0)
            return false;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0)
            return false;
        AVStream *st = format_->streams[stream_];
        const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
        codec_ = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0 ||
            avcodec_open2(codec_, codec, nullptr) < 0)
            return false;
        const AVRational rate = av_guess_frame_rate(format_, st, nullptr);
        rate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
        // pb is null for formats that do their own I/O; those count as not seekable and are never
        // rewound.
        seekable_ = format_->pb && (format_->pb->seekable & AVIO_SEEKABLE_NORMAL);
        picture_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        return picture_ && packet_;
    }

    double frameRate() const override { return rate_; }

    // The frame number is ignored: pictures come in decoding order, one per call, whatever number
    // is asked for.
    bool render(uint32_t, const NetPictureSettings &s, uint8_t *out) override
    {
        if (!decodeNext())
            return false;
        // The scaler writes past a row's end (scalerrows.h): its rows are aligned,
        // with slack behind the last.
        scaled_.resize(scalerrows::pictureBytes(s.width, s.height));
        // The context is reused while sizes and pixel format stay the same and rebuilt when the
        // stream or the chosen resolution changes.
        scaler_ = sws_getCachedContext(scaler_, picture_->width, picture_->height,
                                       AVPixelFormat(picture_->format), s.width, s.height,
                                       AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_)
            return false;
        uint8_t *dst[4] = {scaled_.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {scalerrows::alignedRowBytes(s.width), 0, 0, 0};
        sws_scale(scaler_, picture_->data, picture_->linesize, 0, picture_->height, dst, strides);
        av_frame_unref(picture_);
        shape(s, out);
        return true;
    }

private:
    // The next picture; at the end of a file it starts over.
    bool decodeNext()
    {
        // Each round reads at most one packet; the bound ends the search when a long run of
        // packets yields no picture.
        for (int attempts = 0; attempts < 100000; ++attempts) {
            // Asked before reading on, because one packet can yield several pictures.
            if (avcodec_receive_frame(codec_, picture_) >= 0)
                return true;
            const int r = av_read_frame(format_, packet_);
            if (r == AVERROR_EOF && seekable_ && !rewound_) {
                rewound_ = true; // at most one rewind without a picture between
                // Without the flush, packets from the start would meet decoder state left from the
                // end of the file.
                avcodec_flush_buffers(codec_);
                av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD);
                continue;
            }
            if (r < 0)
                return false;
            // An accepted video packet permits the next rewind. If none is accepted after a
            // rewind, the next end of file makes decodeNext() fail instead of looping.
            if (packet_->stream_index == stream_ && avcodec_send_packet(codec_, packet_) >= 0)
                rewound_ = false;
            av_packet_unref(packet_);
        }
        return false;
    }

    // Tone tables per channel: exposure and white balance, brightness, contrast,
    // gamma; then the colour mode and the flips.
    void shape(const NetPictureSettings &s, uint8_t *out)
    {
        // Contrast -100 gives factor 0 (flat mid grey), 0 gives 1 and 100 gives 2.
        const double contrast = 1.0 + s.contrast / 100.0;
        // Gamma 100 gives exponent 1; higher values give a smaller exponent and lift the mid
        // tones.
        const double gammaExp = 100.0 / std::clamp(s.gamma, 20, 180);
        for (int c = 0; c < 3; ++c) {
            const double k = s.exposure * s.wb[size_t(c)];
            for (int i = 0; i < 256; ++i) {
                // Exposure clips at white before brightness is added: with k = 2, input 200
                // becomes 1.0, and brightness -51 then lowers it to 0.8, stored as 204 at neutral
                // contrast and gamma.
                double v = std::min(1.0, i / 255.0 * k) + s.brightness / 255.0;
                // Contrast pivots on mid grey. The clamp also keeps negative values from pow(),
                // which would return NaN for a fractional exponent.
                v = std::clamp((v - 0.5) * contrast + 0.5, 0.0, 1.0);
                lut_[size_t(c)][size_t(i)] = uint8_t(std::lround(std::pow(v, gammaExp) * 255.0));
            }
        }
        const int stride = rowBytes(s.width);
        // The two strides differ: at width 648 a scaled row takes 704 * 3 = 2112 bytes, an output
        // row 1944.
        const int scaledStride = scalerrows::alignedRowBytes(s.width);
        for (int y = 0; y < s.height; ++y) {
            const uint8_t *src =
                scaled_.data() + size_t(s.vflip ? s.height - 1 - y : y) * scaledStride;
            uint8_t *dst = out + size_t(y) * stride;
            for (int x = 0; x < s.width; ++x) {
                // Flips only change where a pixel is read; output is written in order. At width
                // 640 a horizontal flip fills x = 0 from pixel 639.
                const uint8_t *p = src + size_t(s.hflip ? s.width - 1 - x : x) * 3;
                uint8_t r = lut_[0][p[0]], g = lut_[1][p[1]], b = lut_[2][p[2]];
                // The weights add up to 256, so white stays 255 after the shift. Grey is taken
                // from the toned channels, so white balance still affects it.
                if (s.monochrome)
                    r = g = b = uint8_t((r * 77 + g * 150 + b * 29) >> 8);
                dst[x * 3 + 0] = r;
                dst[x * 3 + 1] = g;
                dst[x * 3 + 2] = b;
            }
        }
    }

    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    AVFrame *picture_ = nullptr;
    AVPacket *packet_ = nullptr;
    SwsContext *scaler_ = nullptr;
    int stream_ = -1;
    double rate_ = 25.0;
    bool seekable_ = false;
    bool rewound_ = false;
    std::vector<uint8_t> scaled_;
    // Rebuilt by shape() for every picture, so changed settings apply from the next one.
    uint8_t lut_[3][256] = {};
};

} // namespace

// Returns null for an empty location or one that cannot be opened and decoded.
std::unique_ptr<FrameSource> makeVideoSource(const std::string &location)
{
    auto source = std::make_unique<VideoSource>();
    if (location.empty() || !source->open(location))
        return nullptr;
    return source;
}
