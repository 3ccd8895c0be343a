// Colour and texture features of an image region, the input of the classifier.
//
// The region is brought to 8-bit RGB and resampled to 96 x 96 pixels, so regions
// of any size compare. Then:
//   - colour: a hue x saturation histogram (8 x 4 bins, weighted by value so dark
//     pixels count little), and the mean and spread of R, G and B;
//   - texture: the log of the Laplacian's variance at full and at half scale (how
//     sharp the picture is), and an 8-bin histogram of gradient magnitudes on a
//     logarithmic scale with their log mean (how much structure and how strong).
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace vexo {

// Number of values in a feature vector; part of the model file, so a model made
// with other features is refused.
constexpr int FeatureCount = 32 + 6 + 2 + 8 + 1;

// An 8-bit RGB copy of a region (VEXO_PIXEL_RGB8 or VEXO_PIXEL_RGBA16); empty when
// the arguments do not describe a readable region.
cv::Mat regionToRgb8(const unsigned char *pixels, int width, int height, int pixelType);

// The features of an 8-bit, 3-channel RGB image (empty for any other image).
std::vector<float> computeFeatures(const cv::Mat &rgb);

} // namespace vexo
