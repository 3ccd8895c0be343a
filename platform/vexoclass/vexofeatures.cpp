/*
 * Turns a raw pixel buffer into a feature vector of fixed length. regionToRgb8 checks the
 * arguments and makes an 8-bit RGB picture that owns its memory; computeFeatures shrinks that to
 * Side x Side and appends the colour values, then the texture values. The order of the appends is
 * part of the model: means, scales and centroids are matched to features by position, so a
 * reordered block would keep the length and still spoil every model already written. Neither
 * function keeps state between calls.
 */
#include "vexofeatures.h"

#include "vexoclass.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <limits>

namespace vexo {

namespace {

constexpr int Side = 96;
constexpr int HueBins = 8;
constexpr int SatBins = 4;
constexpr int GradientBins = 8;
// The largest region taken: 2^14 pixels a side keeps every size product in range.
constexpr int MaxSide = 1 << 14;

// Squares the standard deviation to get the variance. log1p maps a flat picture, whose variance is
// 0, to 0, where a plain log would give minus infinity.
double logVarianceOfLaplacian(const cv::Mat &gray)
{
    cv::Mat lap;
    cv::Laplacian(gray, lap, CV_32F, 3);
    cv::Scalar mean, dev;
    cv::meanStdDev(lap, mean, dev);
    return std::log1p(dev[0] * dev[0]);
}

} // namespace

cv::Mat regionToRgb8(const unsigned char *pixels, int width, int height, int pixelType)
{
    if (!pixels || width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        return cv::Mat();
    if (pixelType == VEXO_PIXEL_RGB8) {
        // The view borrows the caller's buffer and takes rows as packed, width * 3 bytes each; the
        // clone lets the result outlive that buffer.
        const cv::Mat view(height, width, CV_8UC3, const_cast<unsigned char *>(pixels));
        return view.clone();
    }
    if (pixelType == VEXO_PIXEL_RGBA16) {
        const cv::Mat view(height, width, CV_16UC4, const_cast<unsigned char *>(pixels));
        cv::Mat rgb16, rgb8;
        // Drops the alpha channel without blending it into the colours.
        cv::cvtColor(view, rgb16, cv::COLOR_RGBA2RGB);
        // 65535 / 257 is exactly 255, so the full 16-bit range maps onto the full 8-bit range.
        rgb16.convertTo(rgb8, CV_8U, 1.0 / 257.0);
        return rgb8;
    }
    return cv::Mat();
}

std::vector<float> computeFeatures(const cv::Mat &rgb)
{
    if (rgb.empty() || rgb.type() != CV_8UC3)
        return {};
    std::vector<float> f;
    f.reserve(FeatureCount);

    cv::Mat small;
    cv::resize(rgb, small, cv::Size(Side, Side), 0, 0, cv::INTER_AREA);

    // Colour: hue x saturation, weighted by value.
    cv::Mat hsv;
    // The FULL variant spreads hue over 0 to 255; the plain one stops at 179 and would leave the
    // upper hue bins empty.
    cv::cvtColor(small, hsv, cv::COLOR_RGB2HSV_FULL);
    std::vector<double> hs(HueBins * SatBins, 0.0);
    double weight = 0.0;
    for (int y = 0; y < Side; ++y) {
        const cv::Vec3b *row = hsv.ptr<cv::Vec3b>(y);
        for (int x = 0; x < Side; ++x) {
            // Hue 200 and saturation 130 give h = 6 and s = 2, hence bin 6 * 4 + 2 = 26.
            const int h = row[x][0] * HueBins / 256;
            const int s = row[x][1] * SatBins / 256;
            const double v = row[x][2] / 255.0;
            hs[size_t(h * SatBins + s)] += v;
            weight += v;
        }
    }
    // The shares add up to 1, except for an entirely black picture, whose weight of 0 yields zeros
    // and no division.
    for (double b : hs)
        f.push_back(float(weight > 0 ? b / weight : 0.0));
    cv::Scalar mean, dev;
    cv::meanStdDev(small, mean, dev);
    for (int c = 0; c < 3; ++c)
        f.push_back(float(mean[c] / 255.0));
    for (int c = 0; c < 3; ++c)
        f.push_back(float(dev[c] / 255.0));

    // Texture: sharpness at two scales, gradient strengths.
    cv::Mat gray, half;
    cv::cvtColor(small, gray, cv::COLOR_RGB2GRAY);
    f.push_back(float(logVarianceOfLaplacian(gray)));
    cv::resize(gray, half, cv::Size(Side / 2, Side / 2), 0, 0, cv::INTER_AREA);
    f.push_back(float(logVarianceOfLaplacian(half)));

    cv::Mat gx, gy, magnitude;
    cv::Sobel(gray, gx, CV_32F, 1, 0, 3);
    cv::Sobel(gray, gy, CV_32F, 0, 1, 3);
    cv::magnitude(gx, gy, magnitude);
    std::vector<double> bins(GradientBins, 0.0);
    double logSum = 0.0;
    const int count = magnitude.rows * magnitude.cols;
    for (int y = 0; y < magnitude.rows; ++y) {
        const float *row = magnitude.ptr<float>(y);
        for (int x = 0; x < magnitude.cols; ++x) {
            const double l = std::log1p(double(row[x]));
            // A magnitude of 100 gives l = 4.62 and bin 4; the min below keeps a value at the
            // upper limit inside the last bin.
            logSum += l;
            // log1p of a Sobel magnitude of 8-bit pixels stays below about 7.5.
            const int b = std::min(GradientBins - 1, int(l * GradientBins / 7.5));
            bins[size_t(b)] += 1.0;
        }
    }
    for (double b : bins)
        f.push_back(float(b / count));
    f.push_back(float(logSum / count));
    return f;
}

} // namespace vexo
