#include "platform/capture/reversedrows.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

void convertRowsReversed(const uint8_t *src, size_t srcStride, int srcType, uint8_t *dst,
                         size_t dstStride, int dstType, int width, int height, int code)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    constexpr int band = 16;
    const int bands = (height + band - 1) / band;
    const size_t rowBytes = size_t(width) * size_t(CV_ELEM_SIZE(dstType));
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range &range) {
        std::vector<uint8_t> scratch(rowBytes * band);
        for (int b = range.start; b < range.end; ++b) {
            const int y0 = b * band;
            const int rows = std::min(band, height - y0);
            const cv::Mat in(rows, width, srcType, const_cast<uint8_t *>(src) + srcStride * y0,
                             srcStride);
            cv::Mat out(rows, width, dstType, scratch.data(), rowBytes);
            cv::cvtColor(in, out, code);
            for (int r = 0; r < rows; ++r)
                std::memcpy(dst + dstStride * size_t(height - 1 - (y0 + r)),
                            scratch.data() + rowBytes * r, rowBytes);
        }
    });
}
