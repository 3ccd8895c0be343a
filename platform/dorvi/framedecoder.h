// The frame decoder behind MJPGDecoderOpen, MJPGDecoderDecode and
// MJPGDecoderClose: one compressed sample (a JPEG picture, or an H.264 access
// unit in Annex B form) in, one picture out, in the layout of a 24-bit
// device-independent bitmap: rows bottom first, bytes B, G, R, rows padded to 4
// bytes, of the size given at open. On libavcodec, colours by libswscale.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class FrameDecoder
{
public:
    // fourcc: "MJPG" or "H264" (first character in the lowest byte). Null for
    // another code or a size outside 1..16384.
    static std::unique_ptr<FrameDecoder> open(uint32_t fourcc, int width, int height);
    ~FrameDecoder();

    // 0 when frame holds the decoded picture. Negative when it holds nothing new:
    // damaged data, a picture of another size than the one given at open, or an
    // H.264 decoder that needs more samples first.
    int decode(const void *sample, int length, uint8_t *frame);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    FrameDecoder() = default;
    bool convert(const AVFrame *picture, uint8_t *frame);

    AVCodecContext *codec_ = nullptr;
    AVFrame *picture_ = nullptr;
    AVPacket *packet_ = nullptr;
    SwsContext *scaler_ = nullptr;
    int scalerFormat_ = -1;
    std::vector<uint8_t> input_; // the sample with the padding libavcodec reads past its end
    std::vector<uint8_t> scratch_; // the converted picture, top row first, rows aligned
    int width_ = 0;
    int height_ = 0;
};
