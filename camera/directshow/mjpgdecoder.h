#pragma once

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Decodes compressed camera samples (MJPG, or H.264) into the frame layout of the
// video-class grabber: bottom-up BGR rows padded to 4 bytes, of the size given at
// open. On libavcodec and libswscale.
class MjpgDecoder
{
public:
    // Null for another code or a size that is not positive.
    static std::unique_ptr<MjpgDecoder> open(uint32_t fourcc, int width, int height);
    ~MjpgDecoder();

    // Negative when the sample is dropped: it does not decode, or decodes to
    // another size than the one given at open (nothing is then written). Otherwise
    // frame (row size x height bytes) holds the picture.
    int decode(const void *sample, int length, uint8_t *frame);

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    MjpgDecoder() = default;

    AVCodecContext *m_codec = nullptr;
    AVFrame *m_picture = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_scaler = nullptr;
    int m_scalerFormat = -1;
    int m_width = 0;
    int m_height = 0;
};
