// The work of a stitching session, without its thread. Each frame is placed in
// two steps: coarse, by phase correlation with the last placed frame on a
// reduced grey picture with its slow shading taken out (the sensor's
// vignetting does not move with the slide); then fine, at full resolution,
// against the panorama itself, on a patch of what was pasted there, preferring
// the oldest content the frame overlaps, so that errors do not add up frame
// after frame and a walk that comes back closes onto what it saw. A frame whose
// match is weak or that shows no texture (bare glass) is not pasted; it is
// reported where its motion says it should be. Frames are numbered by push, so
// that pushes the worker skipped still count in the motion. The panorama may be
// read from another thread while frames are processed.
#pragma once

#include "panoramastore.h"

#include <opencv2/core.hpp>

#include <mutex>
#include <vector>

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
    // offset, the frame is expected at the last place moved by it. sequence
    // numbers the pushes (0: the one after the last frame processed).
    Placement process(const uint8_t *rgb, size_t stride, bool hasOffset, int offsetX, int offsetY,
                      long sequence = 0);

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
    // The full-resolution correction of a frame placed at *pos against the
    // panorama's pixels, on patches where the frame shows texture (textured:
    // the reduced mask); false when no covered patch of the frame matched.
    bool refineOnPanorama(const cv::Mat &curGrey, const cv::Mat &textured, cv::Point2d *pos) const;
    // The bookkeeping of a paste: which cells of the panorama a frame at (x, y)
    // covers whole, and by which frame they were last written.
    void markCovered(int x, int y);

    int frameWidth_;
    int frameHeight_;
    double scale_; // coarse registration scale
    int patch_;    // refinement patch side, 0: none
    double minCorrelation_;
    double shadingSigma_; // of the blur whose difference takes the shading out

    cv::Mat refSmall_; // last placed frame, reduced, shading out, 32-bit float
    cv::Mat refCheck_; // the same smoothed
    cv::Mat window_;   // Hanning window of the reduced size
    bool haveRef_ = false;
    double posX_ = 0;
    double posY_ = 0;
    long lastSequence_ = 0;                // push number of the last frame placed
    long sequence_ = 0;                    // of the last frame processed
    double velocityX_ = 0, velocityY_ = 0; // pixels a push, from the last placements
    long placedFrames_ = 0;

    mutable std::mutex storeMutex_; // guards store_ and the crop bounds; the cells are
                                    // the processing thread's own
    PanoramaStore store_;
    // Cells of kCell x kCell panorama pixels: 0 where no frame covered them
    // whole, else the number of the frame that last wrote them (from 1).
    static constexpr int kCell = 16;
    int cellsX_ = 0, cellsY_ = 0;
    std::vector<int32_t> cells_;
    int cropLeft_ = 0, cropTop_ = 0, cropRight_ = 0, cropBottom_ = 0; // right/bottom exclusive
};

} // namespace vistra
