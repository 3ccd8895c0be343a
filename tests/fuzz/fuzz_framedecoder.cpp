// A camera's compressed samples are outside input: whatever a sample holds, the
// decoder answers with a picture or a refusal, and writes nothing beyond the
// bitmap of the size given at open. The first two bytes choose the size (a
// width up to 1023, often 8 above a multiple of 16, where the colour conversion
// writes whole blocks) and the code; the rest is the sample.
#include "dorvi.h"
#include "framedecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int width = 1 + ((data[0] | (data[1] & 0x03) << 8) & 1023);
    const int height = (((data[1] >> 2) & 31) + 1) * 8;
    const uint32_t fourcc = (data[1] & 0x80) ? DORVI_FOURCC_H264 : DORVI_FOURCC_MJPG;
    auto decoder = FrameDecoder::open(fourcc, width, height);
    if (!decoder)
        return 0;
    // The bitmap, then guard bytes: the colour conversion's own vector code is not
    // seen by the address checks, so the guard tells of a byte written past it.
    const size_t stride = size_t(((width * 24 + 31) >> 3) & ~3);
    const size_t bytes = stride * size_t(height);
    const size_t guard = 256;
    std::vector<uint8_t> frame(bytes + guard, 0xa5);
    decoder->decode(data + 2, int(size - 2), frame.data());
    for (size_t i = bytes; i < bytes + guard; ++i)
        if (frame[i] != 0xa5)
            std::abort();
    return 0;
}
