/*
 * Turns stream samples into complete 24-bit frames and passes them to a sink. prepare fixes the
 * frame size and opens a decoder for compressed input; bufferCB then decodes or copies each sample
 * into one reused buffer. The sink gets that same buffer, so its contents last only until the next
 * sample.
 */
#include "camera/directshow/csamplegrabbercb.h"

#include "base/sdkbinding.h"
#include "platform/capture/capturetypes.h"

#include <climits>
#include <cstring>
#include <new>

CSampleGrabberCB::CSampleGrabberCB(FrameSink sink, void *owner, bool isMjpg, bool isH264)
    : m_sink(sink), m_owner(owner), m_isMjpg(isMjpg), m_isH264(isH264)
{
}

CSampleGrabberCB::~CSampleGrabberCB()
{
    closeDecoder();
}

void CSampleGrabberCB::closeDecoder()
{
    if (m_decoder && sdkBinding && sdkBinding->MJPGDecoderClose)
        sdkBinding->MJPGDecoderClose(m_decoder);
    m_decoder = nullptr;
}

size_t CSampleGrabberCB::frameBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Rounds each row up to whole 4-byte units: width 5 needs 15 bytes, and (120 + 31) >> 3 is 18,
    // masked to 16.
    return size_t(((int64_t(width) * 24 + 31) >> 3) & ~int64_t(3)) * size_t(height);
}

void CSampleGrabberCB::prepare(int width, int height)
{
    // Dropping the buffer makes bufferCB allocate again at the new size.
    m_buffer.reset();
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    m_bufferSize = frameBytes(m_width, m_height);
    closeDecoder();
    if ((m_isMjpg || m_isH264) && m_bufferSize > 0 && sdkBinding && sdkBinding->MJPGDecoderOpen)
        m_decoder =
            sdkBinding->MJPGDecoderOpen(m_isMjpg ? FourccMjpg : FourccH264, m_width, m_height);
}

int CSampleGrabberCB::bufferCB(double, const uint8_t *data, size_t length)
{
    if (!m_sink || m_bufferSize == 0 || !data)
        return 0;
    if (!m_buffer) {
        m_buffer.reset(new (std::nothrow) uint8_t[m_bufferSize]);
        if (!m_buffer)
            return 0;
    }
    if (m_isMjpg || m_isH264) {
        // The decoder takes the length as an int, so a larger sample is dropped before the cast.
        if (!m_decoder || length > size_t(INT_MAX) || !sdkBinding->MJPGDecoderDecode ||
            sdkBinding->MJPGDecoderDecode(m_decoder, data, int(length), m_buffer.get()) < 0)
            return 0;
    } else {
        if (length < m_bufferSize)
            return 0;
        std::memcpy(m_buffer.get(), data, m_bufferSize);
    }
    m_sink(m_owner, m_width, m_height, m_buffer.get());
    return 0;
}
