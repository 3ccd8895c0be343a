// The classifier: nearest centroid in a standardised feature space.
//
// Training takes the feature vectors of labelled regions, centres each feature on
// its mean and scales it by its spread within the classes (so the features that
// separate the classes weigh most, colour fractions and log-sharpness alike), and
// keeps one centroid per class. A region is named after the class whose centroid
// lies nearest.
//
// Model file (UTF-8 text, one item a line, numbers in decimal):
//   VexoClass model 1
//   features <n>                 n = vexo::FeatureCount of the features it was made with
//   mean <n numbers>             per-feature mean over the training set
//   scale <n numbers>            per-feature spread within the classes (> 0)
//   classes <k>                  1 <= k <= 256
//   class <name>                 k times: the name to the end of the line (no tab,
//   centroid <n numbers>         CR or LF, at most 255 bytes), then its centroid
// A file that is larger than 1 MiB, has another header or feature count, a number
// that is not finite, or fewer items than announced, is refused whole.
#pragma once

#include <string>
#include <vector>

namespace vexo {

struct Sample
{
    std::string label;
    std::vector<float> features;
};

class CentroidModel
{
public:
    // False (and *error set) when there is no sample, a label is not a valid class
    // name, or a feature vector has the wrong length.
    bool train(const std::vector<Sample> &samples, std::string *error);
    // The nearest class, or an empty text for an empty model or a vector of the
    // wrong length.
    std::string classify(const std::vector<float> &features) const;

    // Writes only a file that load reads back as this model: a model holding a
    // value or a name that its file cannot keep is refused.
    bool save(const std::string &path, std::string *error) const;
    bool load(const std::string &path, std::string *error);
    // The model of a file's text, as load reads it.
    bool parse(const std::string &text, std::string *error);

    bool empty() const { return names_.empty(); }
    const std::vector<std::string> &classes() const { return names_; }

    // Whether a name can be a class name in the model file: 1 to 255 bytes without
    // control bytes (a NUL would cut the name in the C result, a line break would
    // end its line).
    static bool validClassName(const std::string &name);

private:
    std::vector<float> mean_;
    std::vector<float> scale_;
    std::vector<std::string> names_;
    std::vector<std::vector<float>> centroids_;
};

} // namespace vexo
