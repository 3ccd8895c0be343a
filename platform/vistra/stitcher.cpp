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
constexpr int kPatches[5] = {0, 192, 320, 384, 512};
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
// Spread (8-bit levels, reduced picture, shading out) below which a frame
// shows nothing to register: bare glass, where only the sensor's own column
// pattern and noise are left, and these do not move with the slide.
constexpr double kMinTexture = 3.0;
// The share of a frame that must show texture for it to be registered.
constexpr double kMinTextureShare = 0.1;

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
    shadingSigma_ = std::max(4.0, std::max(small.width, small.height) / 12.0);
    cellsX_ = (store_.width() + kCell - 1) / kCell;
    cellsY_ = (store_.height() + kCell - 1) / kCell;
    cells_.assign(size_t(cellsX_) * cellsY_, 0);
}

cv::Point2d Stitcher::correlate(const cv::Mat &ref, const cv::Mat &cur, const cv::Mat &window,
                                double *response) const
{
    // Phase correlation whose cross-power spectrum leaves out the two lines
    // through zero frequency: a pattern of columns or of rows that stays with
    // the sensor (its column gains) lies wholly on them and would otherwise
    // pull every match towards no movement. The finest frequencies, where the
    // slide's picture is weak and the sensor's fixed pattern and noise are
    // strong, count less.
    // Windowed and padded with zeros to a size the transform is quick at.
    const cv::Size padded(cv::getOptimalDFTSize(ref.cols), cv::getOptimalDFTSize(ref.rows));
    cv::Mat a = cv::Mat::zeros(padded, CV_32F), b = cv::Mat::zeros(padded, CV_32F), fa, fb, cross;
    cv::multiply(ref, window, a(cv::Rect(0, 0, ref.cols, ref.rows)));
    cv::multiply(cur, window, b(cv::Rect(0, 0, ref.cols, ref.rows)));
    cv::dft(a, fa, cv::DFT_COMPLEX_OUTPUT);
    cv::dft(b, fb, cv::DFT_COMPLEX_OUTPUT);
    cv::mulSpectrums(fa, fb, cross, 0, true);
    const int rows = cross.rows, cols = cross.cols;
    double weightSum = 0;
    for (int y = 0; y < rows; ++y) {
        cv::Vec2f *p = cross.ptr<cv::Vec2f>(y);
        const double fy = double(std::min(y, rows - y)) / rows;
        for (int x = 0; x < cols; ++x) {
            const double fx = double(std::min(x, cols - x)) / cols;
            if (x == 0 || y == 0) {
                p[x] = cv::Vec2f(0, 0);
                continue;
            }
            const double weight = std::exp(-(fx * fx + fy * fy) / (2 * 0.2 * 0.2));
            const double m = std::hypot(p[x][0], p[x][1]);
            const double k = m > 1e-12 ? weight / m : 0.0;
            p[x] = cv::Vec2f(float(p[x][0] * k), float(p[x][1] * k));
            weightSum += weight;
        }
    }
    cv::Mat surface;
    cv::idft(cross, surface, cv::DFT_REAL_OUTPUT);
    cv::Point peak;
    double best = 0;
    cv::minMaxLoc(surface, nullptr, &best, nullptr, &peak);
    // The peak's place to a fraction of a pixel: the weighted centre of its
    // 3 x 3 neighbourhood (cyclic).
    double sx = 0, sy = 0, sw = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const float v =
                surface.at<float>((peak.y + dy + rows) % rows, (peak.x + dx + cols) % cols);
            if (v <= 0)
                continue;
            sx += v * dx, sy += v * dy, sw += v;
        }
    double px = peak.x + (sw > 0 ? sx / sw : 0), py = peak.y + (sw > 0 ? sy / sw : 0);
    if (px > cols / 2.0)
        px -= cols;
    if (py > rows / 2.0)
        py -= rows;
    if (response)
        *response = weightSum > 0 ? best / weightSum : 0.0;
    // The surface peaks at the shift of ref's content against cur's; the view
    // moved by the same amount.
    return cv::Point2d(px, py);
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
    // The pictures carry no shading and are zero where they show no texture:
    // only structure that both show counts.
    cv::matchTemplate(ref(inRef), cur(inRef - cv::Point(dx, dy)), ncc, cv::TM_CCORR_NORMED);
    return double(ncc.at<float>(0, 0));
}

bool Stitcher::refineOnPanorama(const cv::Mat &curGrey, const cv::Mat &textured,
                                cv::Point2d *pos) const
{
    // At most half the frame a side, so that some patch lies in what the frame
    // before covered whole.
    const int side = std::min(patch_, std::min(frameWidth_, frameHeight_) / 2) & ~1;
    if (side < 32)
        return false;
    const int px = int(std::lround(pos->x)), py = int(std::lround(pos->y));
    // Patches of the frame where the panorama is covered whole; the one whose
    // content is oldest first (a walk that came back meets what it saw first),
    // the centre first among equals.
    struct Candidate
    {
        int x0, y0;
        int32_t newest;
    };
    std::vector<Candidate> candidates;
    static const double at[3] = {0.5, 1.0 / 6, 5.0 / 6};
    for (double fy : at)
        for (double fx : at) {
            const int x0 = std::clamp(int(fx * frameWidth_) - side / 2, 0, frameWidth_ - side);
            const int y0 = std::clamp(int(fy * frameHeight_) - side / 2, 0, frameHeight_ - side);
            const int gx = px + x0, gy = py + y0;
            if (gx < 0 || gy < 0 || gx + side > store_.width() || gy + side > store_.height())
                continue;
            int32_t newest = 0;
            bool covered = true;
            for (int cy = gy / kCell; covered && cy <= (gy + side - 1) / kCell; ++cy)
                for (int cx = gx / kCell; cx <= (gx + side - 1) / kCell; ++cx) {
                    const int32_t c = cells_[size_t(cy) * cellsX_ + cx];
                    if (c == 0) {
                        covered = false;
                        break;
                    }
                    newest = std::max(newest, c);
                }
            if (covered)
                candidates.push_back({x0, y0, newest});
        }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.newest < b.newest; });
    cv::Mat window;
    cv::createHanningWindow(window, cv::Size(side, side), CV_32F);
    cv::Mat rgb(side, side, CV_8UC3), grey, clean, panPatch, curPatch, shading;
    int tried = 0;
    for (const Candidate &c : candidates) {
        if (++tried > 3)
            break;
        // A patch of bare glass has nothing to match; it counts as tried.
        const cv::Rect inSmall(int(c.x0 * scale_), int(c.y0 * scale_),
                               std::max(1, int(side * scale_)), std::max(1, int(side * scale_)));
        if (cv::countNonZero(textured(inSmall & cv::Rect(0, 0, textured.cols, textured.rows))) <
            0.25 * inSmall.area())
            continue;
        {
            std::lock_guard<std::mutex> lock(storeMutex_);
            store_.read(rgb.data, rgb.step, side, side, px + c.x0, py + c.y0, side, side);
        }
        // Hot pixels stay with the sensor: at full resolution they would pull
        // the frame back to where the frame before showed them. A 3 x 3 median
        // takes them out of both patches.
        cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
        cv::medianBlur(grey, clean, 3);
        clean.convertTo(panPatch, CV_32F);
        cv::medianBlur(curGrey(cv::Rect(c.x0, c.y0, side, side)), clean, 3);
        clean.convertTo(curPatch, CV_32F);
        // The shading across the patch (the frame's vignetting, the seams of
        // the frames that wrote the panorama there) is taken out of both.
        cv::GaussianBlur(panPatch, shading, cv::Size(0, 0), side / 16.0);
        panPatch -= shading;
        cv::GaussianBlur(curPatch, shading, cv::Size(0, 0), side / 16.0);
        curPatch -= shading;
        double r = 0;
        const cv::Point2d residual = correlate(panPatch, curPatch, window, &r);
        // The coarse step is good to about a reduced pixel: a correction much
        // larger is a repeating pattern (the micrometer's ticks) answering.
        const double reach = std::min(side / 4.0, 3.0 / scale_);
        if (r < kMinPeak || std::abs(residual.x) > reach || std::abs(residual.y) > reach)
            continue;
        *pos = cv::Point2d(px + residual.x, py + residual.y);
        return true;
    }
    return false;
}

void Stitcher::markCovered(int x, int y)
{
    const int first = std::max(0, (x + kCell - 1) / kCell),
              last = std::min(cellsX_, (x + frameWidth_) / kCell);
    const int top = std::max(0, (y + kCell - 1) / kCell),
              bottom = std::min(cellsY_, (y + frameHeight_) / kCell);
    for (int cy = top; cy < bottom; ++cy)
        for (int cx = first; cx < last; ++cx)
            cells_[size_t(cy) * cellsX_ + cx] = int32_t(placedFrames_);
}

Stitcher::Placement Stitcher::process(const uint8_t *rgb, size_t stride, bool hasOffset,
                                      int offsetX, int offsetY, long sequence)
{
    Placement out;
    const cv::Mat frame(frameHeight_, frameWidth_, CV_8UC3, const_cast<uint8_t *>(rgb), stride);
    cv::Mat grey, small8, small, shading;
    cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
    cv::resize(grey, small8, window_.size(), 0, 0, cv::INTER_AREA);
    small8.convertTo(small, CV_32F);
    // The slow shading (vignetting) stays with the sensor while the slide
    // moves: it is taken out, so that only the slide's own structure matches.
    // Slow enough to be found on a picture eight times smaller.
    cv::Mat tiny;
    cv::resize(small, tiny, cv::Size(std::max(1, small.cols / 8), std::max(1, small.rows / 8)), 0,
               0, cv::INTER_AREA);
    cv::GaussianBlur(tiny, tiny, cv::Size(0, 0), std::max(0.5, shadingSigma_ / 8));
    cv::resize(tiny, shading, small.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat structure = small - shading;
    // Where the slide shows nothing (bare glass) only the sensor's own column
    // pattern, hot pixels and noise are left, and they match best where the
    // frame before showed them: not moved at all. Such parts are left out.
    cv::Mat localMean, localSquare, textured;
    const cv::Size block(9, 9);
    cv::boxFilter(structure, localMean, CV_32F, block);
    cv::boxFilter(structure.mul(structure), localSquare, CV_32F, block);
    cv::compare(localSquare - localMean.mul(localMean), kMinTexture * kMinTexture, textured,
                cv::CMP_GT);
    const double textureShare = cv::countNonZero(textured) / double(textured.total());
    structure.setTo(0, ~textured);
    // Smoothed for the overlap check, so that a shift rounded to whole pixels
    // still compares alike.
    cv::Mat check;
    cv::GaussianBlur(structure, check, cv::Size(0, 0), 1.0);
    cv::Scalar mean, dev;

    cv::Mat lap;
    cv::Laplacian(small8, lap, CV_16S);
    cv::meanStdDev(lap, mean, dev);
    const double variance = dev[0] * dev[0];
    out.sharpness = float(variance / (variance + kHalfSharpVariance));

    const long seq = sequence > 0 ? sequence : sequence_ + 1;
    const long pushes = haveRef_ ? std::max(1L, seq - lastSequence_) : 1;
    sequence_ = seq;
    // Where the motion so far puts this frame.
    const cv::Point2d predicted(posX_ + velocityX_ * pushes, posY_ + velocityY_ * pushes);

    bool placed = true;
    bool weak = false;
    cv::Point2d place;
    if (!haveRef_) {
        // The first frame starts the panorama at its centre, once it shows
        // something that later frames can be matched to.
        place =
            cv::Point2d((store_.width() - frameWidth_) / 2, (store_.height() - frameHeight_) / 2);
        placed = hasOffset || textureShare >= kMinTextureShare;
        posX_ = place.x;
        posY_ = place.y;
    } else if (hasOffset) {
        // The stage says where the frame is; the panorama only refines it.
        place = cv::Point2d(posX_ + offsetX, posY_ + offsetY);
        weak = !refineOnPanorama(grey, textured, &place);
    } else if (textureShare < kMinTextureShare) {
        placed = false;
    } else {
        double response = 0;
        cv::Point2d shift = correlate(refSmall_, structure, window_, &response);
        // The overlap must look alike at that shift: a peak alone also rises
        // between unrelated pictures.
        double match = response < kMinPeak ? -1.0 : overlapCorrelation(refCheck_, check, shift);
        if (match < minCorrelation_ && placedFrames_ > 1) {
            // The peak was elsewhere (a repeating pattern, little overlap): the
            // motion's own guess may still hold.
            const cv::Point2d guess((predicted.x - posX_) * scale_, (predicted.y - posY_) * scale_);
            const double m = overlapCorrelation(refCheck_, check, guess);
            if (m > match)
                shift = guess, match = m;
        }
        if (match < minCorrelation_) {
            placed = false;
        } else {
            weak = match < minCorrelation_ + kWeakMargin;
            place = cv::Point2d(posX_ + shift.x / scale_, posY_ + shift.y / scale_);
            refineOnPanorama(grey, textured, &place);
        }
    }

    if (!placed) {
        out.posX = int(std::lround(predicted.x));
        out.posY = int(std::lround(predicted.y));
        out.quality = VISTRA_QUALITY_LOST;
        return out;
    }
    if (haveRef_ && !hasOffset) {
        const double vx = (place.x - posX_) / pushes, vy = (place.y - posY_) / pushes;
        const bool first = placedFrames_ < 2;
        velocityX_ = first ? vx : 0.5 * (velocityX_ + vx);
        velocityY_ = first ? vy : 0.5 * (velocityY_ + vy);
    }
    posX_ = place.x;
    posY_ = place.y;
    lastSequence_ = seq;
    out.posX = int(std::lround(posX_));
    out.posY = int(std::lround(posY_));
    out.quality = weak ? VISTRA_QUALITY_WEAK : VISTRA_QUALITY_GOOD;
    refSmall_ = structure;
    refCheck_ = check;
    haveRef_ = true;
    ++placedFrames_;

    const int w = store_.width(), h = store_.height();
    out.outside =
        out.posX < 0 || out.posY < 0 || out.posX + frameWidth_ > w || out.posY + frameHeight_ > h;
    std::lock_guard<std::mutex> lock(storeMutex_);
    out.noMemory = !store_.paste(rgb, stride, frameWidth_, frameHeight_, out.posX, out.posY);
    markCovered(out.posX, out.posY);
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
