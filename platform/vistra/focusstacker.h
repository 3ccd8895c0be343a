// The work of a depth-of-field session, without its thread: a focus measure per
// pixel (the absolute 3 x 3 Laplacian of the grey picture, averaged over a small
// window) and, per pixel, the colour of the frame that measured highest so far.
// The result may be read from another thread while frames are processed.
#pragma once

#include "vistrablock.h"

#include <opencv2/core.hpp>

#include <mutex>

namespace vistra {

class FocusStacker
{
public:
    enum class Status
    {
        Ok,
        BadFrame, // another size than the first frame
        NoMemory,
    };

    Status process(const uint8_t *rgb, size_t stride, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    size_t stride() const { return rgbRowBytes(width_); }
    bool hasResult() const { return frames_ > 0; }
    const void *storeAddress() const { return &result_; }
    // Copies the result into rows of dstStride bytes; false before the first
    // frame or when dstStride is shorter than a result row.
    bool read(uint8_t *dst, size_t dstStride) const;

private:
    void measure(const cv::Mat &frame);

    int width_ = 0;
    int height_ = 0;
    long frames_ = 0;
    cv::Mat grey_, laplacian_, energy_, focus_; // scratch, reused
    cv::Mat best_;                              // highest focus measure so far, 8-bit
    mutable std::mutex resultMutex_;            // guards result_
    Block result_;
};

} // namespace vistra
