#include "stitcher.h"

#include "vistra.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace vistra {

namespace {

// By precision 0..4: the scale of the coarse registration and the side of the
// full-resolution refinement patch.
constexpr double kScales[5] = {1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2};
constexpr int kPatches[5] = {0, 128, 256, 256, 384};
// By threshold 0..4: the normalised cross-correlation of the overlap that a
// match needs; below that plus kWeakMargin it is a weak match.
constexpr double kMinCorrelation[5] = {0.2, 0.3, 0.4, 0.5, 0.6};
constexpr double kWeakMargin = 0.25;
// The phase-correlation peak below which a shift is not even checked, and the
// least overlap (a fraction of the frame) a match needs.
constexpr double kMinPeak = 0.02;
constexpr double kMinOverlap = 0.125;
// Laplacian variance (reduced grey picture) that counts as half sharp.
constexpr double kHalfSharpVariance = 60.0;

int clampIndex(int v)
{
    return std::clamp(v, 0, 4);
}

} // namespace

Stitcher::Stitcher(int frameWidth, int frameHeight, int precision, int threshold)
    : frameWidth_(frameWidth), frameHeight_(frameHeight), patch_(kPatches[clampIndex(precision)]),
      minCorrelation_(kMinCorrelation[clampIndex(threshold)]),
      store_(4 * frameWidth, 4 * frameHeight)
{
    // The reduced picture keeps at least 64 pixels a side.
    const double least = 64.0 / std::max(1, std::min(frameWidth, frameHeight));
    scale_ = std::min(1.0, std::max(kScales[clampIndex(precision)], least));
    const cv::Size small(std::max(1, int(std::lround(frameWidth * scale_))),
                         std::max(1, int(std::lround(frameHeight * scale_))));
    cv::createHanningWindow(window_, small, CV_32F);
}

cv::Point2d Stitcher::correlate(const cv::Mat &ref, const cv::Mat &cur, const cv::Mat &window,
                                double *response) const
{
    // phaseCorrelate gives the shift of cur's content against ref's; the view
    // moved the opposite way.
    const cv::Point2d s = cv::phaseCorrelate(ref, cur, window, response);
    return cv::Point2d(-s.x, -s.y);
}

double Stitcher::overlapCorrelation(const cv::Mat &ref, const cv::Mat &cur, cv::Point2d shift)
{
    const int dx = int(std::lround(shift.x)), dy = int(std::lround(shift.y));
    const int left = std::max(0, dx), right = std::min(ref.cols, ref.cols + dx);
    const int top = std::max(0, dy), bottom = std::min(ref.rows, ref.rows + dy);
    if (right - left < 4 || bottom - top < 4 ||
        double(right - left) * (bottom - top) < kMinOverlap * ref.cols * ref.rows)
        return -1.0;
    const cv::Rect inRef(left, top, right - left, bottom - top);
    cv::Mat ncc;
    cv::matchTemplate(ref(inRef), cur(inRef - cv::Point(dx, dy)), ncc, cv::TM_CCOEFF_NORMED);
    return double(ncc.at<float>(0, 0));
}

bool Stitcher::refine(const cv::Mat &refGrey, const cv::Mat &curGrey, cv::Point2d *shift,
                      double *response) const
{
    if (patch_ <= 0)
        return false;
    const int dx = int(std::lround(shift->x)), dy = int(std::lround(shift->y));
    // The overlap in reference coordinates, and a patch at its centre.
    const int left = std::max(0, dx), right = std::min(frameWidth_, frameWidth_ + dx);
    const int top = std::max(0, dy), bottom = std::min(frameHeight_, frameHeight_ + dy);
    const int side = std::min({patch_, right - left, bottom - top}) & ~1;
    if (side < 32)
        return false;
    const int x0 = (left + right - side) / 2, y0 = (top + bottom - side) / 2;
    cv::Mat refPatch, curPatch;
    refGrey(cv::Rect(x0, y0, side, side)).convertTo(refPatch, CV_32F);
    curGrey(cv::Rect(x0 - dx, y0 - dy, side, side)).convertTo(curPatch, CV_32F);
    cv::Mat window;
    cv::createHanningWindow(window, refPatch.size(), CV_32F);
    double r = 0;
    const cv::Point2d residual = correlate(refPatch, curPatch, window, &r);
    if (r < kMinPeak || std::abs(residual.x) > side / 4.0 || std::abs(residual.y) > side / 4.0)
        return false;
    *shift = cv::Point2d(dx + residual.x, dy + residual.y);
    *response = r;
    return true;
}

Stitcher::Placement Stitcher::process(const uint8_t *rgb, size_t stride, bool hasOffset,
                                      int offsetX, int offsetY)
{
    Placement out;
    const cv::Mat frame(frameHeight_, frameWidth_, CV_8UC3, const_cast<uint8_t *>(rgb), stride);
    cv::Mat grey, small8, small;
    cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
    cv::resize(grey, small8, window_.size(), 0, 0, cv::INTER_AREA);
    small8.convertTo(small, CV_32F);
    // Smoothed for the overlap check, so that a shift rounded to whole pixels
    // still compares alike.
    cv::Mat check;
    cv::GaussianBlur(small, check, cv::Size(0, 0), 1.0);

    cv::Mat lap;
    cv::Laplacian(small8, lap, CV_16S);
    cv::Scalar mean, dev;
    cv::meanStdDev(lap, mean, dev);
    const double variance = dev[0] * dev[0];
    out.sharpness = float(variance / (variance + kHalfSharpVariance));

    bool placed = true;
    bool weak = false;
    if (!haveRef_) {
        posX_ = (store_.width() - frameWidth_) / 2;
        posY_ = (store_.height() - frameHeight_) / 2;
    } else {
        cv::Point2d shift;
        double response = 0;
        if (hasOffset) {
            // The stage says where the frame is; correlation only refines it.
            shift = cv::Point2d(offsetX, offsetY);
            weak = !refine(refGrey_, grey, &shift, &response);
        } else {
            shift = correlate(refSmall_, small, window_, &response);
            // The overlap must look alike at that shift: a peak alone also
            // rises between unrelated pictures.
            const double match =
                response < kMinPeak ? -1.0 : overlapCorrelation(refCheck_, check, shift);
            if (match < minCorrelation_) {
                placed = false;
            } else {
                weak = match < minCorrelation_ + kWeakMargin;
                shift *= 1.0 / scale_;
                double fine = 0;
                refine(refGrey_, grey, &shift, &fine);
            }
        }
        if (placed) {
            posX_ += shift.x;
            posY_ += shift.y;
        }
    }

    out.posX = int(std::lround(posX_));
    out.posY = int(std::lround(posY_));
    if (!placed) {
        out.quality = VISTRA_QUALITY_LOST;
        return out;
    }
    out.quality = weak ? VISTRA_QUALITY_WEAK : VISTRA_QUALITY_GOOD;
    refGrey_ = grey;
    refSmall_ = small;
    refCheck_ = check;
    haveRef_ = true;

    const int w = store_.width(), h = store_.height();
    out.outside =
        out.posX < 0 || out.posY < 0 || out.posX + frameWidth_ > w || out.posY + frameHeight_ > h;
    std::lock_guard<std::mutex> lock(storeMutex_);
    out.noMemory = !store_.paste(rgb, stride, frameWidth_, frameHeight_, out.posX, out.posY);
    const int left = std::max(out.posX, 0), top = std::max(out.posY, 0);
    const int right = std::min(out.posX + frameWidth_, w),
              bottom = std::min(out.posY + frameHeight_, h);
    if (left < right && top < bottom) {
        out.pasted = true;
        if (cropRight_ <= cropLeft_) {
            cropLeft_ = left, cropTop_ = top, cropRight_ = right, cropBottom_ = bottom;
        } else {
            cropLeft_ = std::min(cropLeft_, left);
            cropTop_ = std::min(cropTop_, top);
            cropRight_ = std::max(cropRight_, right);
            cropBottom_ = std::max(cropBottom_, bottom);
        }
    }
    return out;
}

void Stitcher::read(uint8_t *dst, size_t dstStride, int dstW, int dstH, int sx, int sy, int sw,
                    int sh) const
{
    std::lock_guard<std::mutex> lock(storeMutex_);
    store_.read(dst, dstStride, dstW, dstH, sx, sy, sw, sh);
}

void Stitcher::cropRect(int *x, int *y, int *w, int *h) const
{
    std::lock_guard<std::mutex> lock(storeMutex_);
    *x = cropLeft_;
    *y = cropTop_;
    *w = cropRight_ - cropLeft_;
    *h = cropBottom_ - cropTop_;
}

size_t Stitcher::panoramaBytes() const
{
    std::lock_guard<std::mutex> lock(storeMutex_);
    return store_.bytesHeld();
}

} // namespace vistra
