/*
 * Converts a frame in bands of 16 rows, each going through optional mirroring, colour conversion
 * and an optional copy into reversed order. Small frames run on the calling thread and large ones
 * through OpenCV's parallel loop, with the same band function. Bands write separate output rows,
 * so they need no lock.
 */
#include "platform/capture/reversedrows.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// A pass over memory runs at memory speed on one thread: below this size, waking
// the worker pool costs more than it saves (its threads spin after each frame).
constexpr int64_t kParallelPixels = 8'000'000;
constexpr int64_t kMaxStripes = 4;
constexpr int kBandRows = 16;
} // namespace

void convertRowBands(const uint8_t *src, size_t srcStride, int srcType, uint8_t *dst,
                     size_t dstStride, int dstType, int width, int height, int code,
                     bool reverseRows, bool mirror)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    // Rounded up so the last band may be short: 1080 rows give 68 bands, the last starting at row
    // 1072 with 8 rows.
    const int bands = (height + kBandRows - 1) / kBandRows;
    const size_t rowBytes = size_t(width) * size_t(CV_ELEM_SIZE(dstType));
    const size_t srcRowBytes = size_t(width) * size_t(CV_ELEM_SIZE(srcType));
    const auto convertBands = [&](const cv::Range &range) {
        // The buffers belong to one call of the lambda, so parallel stripes never share them; 1920
        // BGR pixels need 92160 bytes for a band.
        std::vector<uint8_t> scratch(reverseRows ? rowBytes * kBandRows : 0);
        std::vector<uint8_t> mirrored(mirror ? srcRowBytes * kBandRows : 0);
        for (int b = range.start; b < range.end; ++b) {
            const int y0 = b * kBandRows;
            const int rows = std::min(kBandRows, height - y0);
            cv::Mat in(rows, width, srcType, const_cast<uint8_t *>(src) + srcStride * y0,
                       srcStride);
            // Mirroring works on a copy because the source is read-only; the assignment after it
            // only redirects the matrix header and copies no pixels.
            if (mirror) {
                cv::Mat flipped(rows, width, srcType, mirrored.data(), srcRowBytes);
                cv::flip(in, flipped, 1);
                in = flipped;
            }
            if (!reverseRows) {
                // dstType must be the type the code produces, or cvtColor allocates a new matrix
                // and nothing reaches dst.
                cv::Mat out(rows, width, dstType, dst + dstStride * y0, dstStride);
                cv::cvtColor(in, out, code);
                continue;
            }
            cv::Mat out(rows, width, dstType, scratch.data(), rowBytes);
            cv::cvtColor(in, out, code);
            for (int r = 0; r < rows; ++r)
                std::memcpy(dst + dstStride * size_t(height - 1 - (y0 + r)),
                            scratch.data() + rowBytes * r, rowBytes);
        }
    };
    const int64_t pixels = int64_t(width) * height;
    if (pixels < kParallelPixels) {
        convertBands(cv::Range(0, bands));
        return;
    }
    // One stripe for each 4 million pixels, at most four: 8 million give 2, 12 million give 3, 16
    // million and more give 4.
    const double stripes = double(std::min<int64_t>(kMaxStripes, pixels / (kParallelPixels / 2)));
    cv::parallel_for_(cv::Range(0, bands), convertBands, stripes);
}

void convertRowsReversed(const uint8_t *src, size_t srcStride, int srcType, uint8_t *dst,
                         size_t dstStride, int dstType, int width, int height, int code)
{
    convertRowBands(src, srcStride, srcType, dst, dstStride, dstType, width, height, code, true,
                    false);
}
