#pragma once

#include "dorvi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The preview grabber's callback: one frame buffer (24-bit bottom-up BGR, rows
// padded to 4 bytes) filled in place by the decoder or by one copy, then handed to
// the frame sink, all on the streaming thread. Compressed samples are decoded by
// the network library's frame decoder (its MJPG entries of the program's binding).
// Its size and decoder change only while no sample can arrive (prepare runs before
// the stream starts).
class CSampleGrabberCB
{
public:
    using FrameSink = void (*)(void *owner, int width, int height, uint8_t *buffer);

    CSampleGrabberCB(FrameSink sink, void *owner, bool isMjpg, bool isH264);
    ~CSampleGrabberCB();

    // Before a start: the buffer is freed, the size stored and, for compressed
    // formats, a decoder opened for it.
    void prepare(int width, int height);
    // One sample; always 0. Dropped without a size, when the buffer cannot be made,
    // when it does not decode, and when an uncompressed sample is shorter than one
    // frame (a longer one gives one frame's bytes).
    int bufferCB(double sampleTime, const uint8_t *data, size_t length);

    static size_t frameBytes(int width, int height);

    bool isMjpg() const { return m_isMjpg; }
    bool isH264() const { return m_isH264; }
    bool hasDecoder() const { return m_decoder != nullptr; }
    void closeDecoder();
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    FrameSink m_sink;
    void *m_owner;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferSize = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_isMjpg;
    bool m_isH264;
    DorviDecoderHandle m_decoder = nullptr;
};
