// The work of a stitching session, without its thread: each frame is placed
// relative to the last placed frame by phase correlation (coarse on a reduced
// grey picture, then refined at full resolution on a patch of the overlap) and
// pasted into the panorama. A frame whose match is too weak is not pasted; it
// is reported where it was expected. The panorama may be read from another
// thread while frames are processed.
#pragma once

#include "panoramastore.h"

#include <opencv2/core.hpp>

#include <mutex>

namespace vistra {

class Stitcher
{
public:
    struct Placement
    {
        int posX = 0;
        int posY = 0;
        int quality = 0;        // VISTRA_QUALITY_*
        float sharpness = 0.0f; // 0..1
        bool pasted = false;
        bool outside = false; // the frame reaches beyond the panorama
        bool noMemory = false;
    };

    Stitcher(int frameWidth, int frameHeight, int precision, int threshold);

    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    int panoramaWidth() const { return store_.width(); }
    int panoramaHeight() const { return store_.height(); }
    const void *storeAddress() const { return &store_; }

    // One frame of the session's size (rows of stride bytes). With a stage
    // offset, the frame is expected at the last place moved by it.
    Placement process(const uint8_t *rgb, size_t stride, bool hasOffset, int offsetX, int offsetY);

    void read(uint8_t *dst, size_t dstStride, int dstW, int dstH, int sx, int sy, int sw,
              int sh) const;
    // Bounding rectangle of what was pasted; w = h = 0 when nothing was.
    void cropRect(int *x, int *y, int *w, int *h) const;
    size_t panoramaBytes() const;

private:
    // Shift of cur against ref (cur shows the world moved by the result).
    cv::Point2d correlate(const cv::Mat &ref, const cv::Mat &cur, const cv::Mat &window,
                          double *response) const;
    // Normalised cross-correlation of the overlap of two pictures of one size
    // at that shift; -1 when they overlap too little.
    static double overlapCorrelation(const cv::Mat &ref, const cv::Mat &cur, cv::Point2d shift);
    bool refine(const cv::Mat &refGrey, const cv::Mat &curGrey, cv::Point2d *shift,
                double *response) const;

    int frameWidth_;
    int frameHeight_;
    double scale_; // coarse registration scale
    int patch_;    // refinement patch side, 0: none
    double minCorrelation_;

    cv::Mat refGrey_;  // last placed frame, full resolution, 8-bit
    cv::Mat refSmall_; // the same reduced, 32-bit float
    cv::Mat refCheck_; // the reduced picture smoothed
    cv::Mat window_;   // Hanning window of the reduced size
    bool haveRef_ = false;
    double posX_ = 0;
    double posY_ = 0;

    mutable std::mutex storeMutex_; // guards store_ and the crop bounds
    PanoramaStore store_;
    int cropLeft_ = 0, cropTop_ = 0, cropRight_ = 0, cropBottom_ = 0; // right/bottom exclusive
};

} // namespace vistra
