/*
 * Merges frames of one size into a picture that takes each pixel from its sharpest frame. process
 * measures a frame into the scratch matrices before it takes the lock, so a reader waits only for
 * the merge. The first frame fixes the size and seeds both result_ and best_. Calls to process
 * must not overlap, because the scratch matrices are used outside the lock.
 */
#include "focusstacker.h"

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace vistra {

namespace {
// Side of the window the Laplacian magnitude is averaged over: large enough that
// a region is decided as a whole, small enough to follow the specimen's relief.
constexpr int kWindow = 7;
} // namespace

// The Laplacian is signed and can exceed 8 bits, hence the 16-bit step; convertScaleAbs then caps
// its magnitude at 255. A lone pixel of 255 averages to only 5 over the 49 of the window.
void FocusStacker::measure(const cv::Mat &frame)
{
    cv::cvtColor(frame, grey_, cv::COLOR_RGB2GRAY);
    cv::Laplacian(grey_, laplacian_, CV_16S, 3);
    cv::convertScaleAbs(laplacian_, energy_);
    cv::blur(energy_, focus_, cv::Size(kWindow, kWindow));
}

FocusStacker::Status FocusStacker::process(const uint8_t *rgb, size_t stride, int width, int height)
{
    if (!rgb || width <= 0 || height <= 0 || stride < rgbRowBytes(width))
        return Status::BadFrame;
    if (frames_ > 0 && (width != width_ || height != height_))
        return Status::BadFrame;
    const cv::Mat frame(height, width, CV_8UC3, const_cast<uint8_t *>(rgb), stride);
    measure(frame);
    const size_t rowBytes = rgbRowBytes(width);

    std::lock_guard<std::mutex> lock(resultMutex_);
    if (frames_ == 0) {
        // On failure frames_ stays 0, so the next frame is treated as the first again.
        if (!result_.reserve(rowBytes * size_t(height)))
            return Status::NoMemory;
        width_ = width;
        height_ = height;
        // Copying row by row drops the source's padding; result_ is packed.
        for (int y = 0; y < height; ++y)
            std::memcpy(result_.data() + rowBytes * y, rgb + stride * y, rowBytes);
        // A deep copy is needed: plain assignment would share the buffer that the next measure
        // overwrites.
        focus_.copyTo(best_);
        ++frames_;
        return Status::Ok;
    }
    // Where this frame is sharper, its colour and measure replace the kept ones.
    for (int y = 0; y < height; ++y) {
        const uint8_t *f = focus_.ptr<uint8_t>(y);
        uint8_t *b = best_.ptr<uint8_t>(y);
        const uint8_t *src = rgb + stride * y;
        uint8_t *dst = result_.data() + rowBytes * y;
        for (int x = 0; x < width; ++x) {
            // On a tie the earlier frame's colour stays.
            if (f[x] > b[x]) {
                b[x] = f[x];
                dst[3 * x] = src[3 * x];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x + 2];
            }
        }
    }
    ++frames_;
    return Status::Ok;
}

bool FocusStacker::read(uint8_t *dst, size_t dstStride) const
{
    std::lock_guard<std::mutex> lock(resultMutex_);
    const size_t rowBytes = rgbRowBytes(width_);
    if (frames_ == 0 || !dst || dstStride < rowBytes)
        return false;
    // Only rowBytes of each destination row are written; its padding is left alone.
    for (int y = 0; y < height_; ++y)
        std::memcpy(dst + dstStride * y, result_.data() + rowBytes * y, rowBytes);
    return true;
}

} // namespace vistra
