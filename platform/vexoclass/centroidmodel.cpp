/*
 * Learns the mean feature vector of each class and labels a new vector with the class whose mean
 * lies nearest, after scaling each feature by its spread. train fills the shift, the scales and
 * the centroids, and classify must apply that same shift and scale to its input. names_ and
 * centroids_ belong together by index. save writes the model as text lines and load reads them
 * back through parse, which save also runs on its own text before touching the disk. train and
 * parse change the model only once their checks have passed.
 */
#include "centroidmodel.h"

#include "vexofeatures.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace vexo {

namespace {

// The size limit binds save as well as load, and the class limit binds train as well as parse, so
// a model that was saved can be loaded again.
constexpr size_t MaxFileBytes = 1 << 20;
constexpr size_t MaxClasses = 256;
constexpr size_t MaxNameBytes = 255;
const char *const Header = "VexoClass model 1";

// Reads at most limit + 1 bytes, so that a device or pipe without end cannot keep
// the reader going; false when the file is unreadable or larger than limit.
bool readBounded(const std::string &path, size_t limit, std::string *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->clear();
    char buffer[65536];
    while (in && out->size() <= limit) {
        in.read(buffer, sizeof buffer);
        out->append(buffer, size_t(in.gcount()));
    }
    // A file of exactly limit bytes passes: the extra read at its end adds nothing.
    return out->size() <= limit;
}

// Accepts exactly count numbers followed by nothing but spaces. On failure out may hold the
// numbers read so far.
bool parseNumbers(const std::string &text, size_t count, std::vector<float> *out)
{
    out->clear();
    const char *p = text.c_str();
    for (size_t i = 0; i < count; ++i) {
        char *end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would look like a failure.
        errno = 0;
        const double v = std::strtod(p, &end);
        // strtod also accepts "inf" and "nan", which the finite test refuses. The last test must
        // come before the cast, as converting a double beyond the float range is undefined.
        if (end == p || errno == ERANGE || !std::isfinite(v) ||
            std::fabs(v) > double(std::numeric_limits<float>::max()))
            return false;
        out->push_back(float(v));
        p = end;
    }
    while (*p == ' ')
        ++p;
    return *p == 0;
}

// Nine digits give every float back, but may round the largest ones above the
// float range the reader accepts (3.40282347e+38 for the largest float): those
// are written with all the digits of their exact value.
std::string numbers(const std::vector<float> &v)
{
    std::string s;
    char one[40];
    for (float x : v) {
        // Each number brings its own leading space, so the result can directly follow a key:
        // "mean" and {1, 0.5} give "mean 1 0.5".
        std::snprintf(one, sizeof one, " %.9g", double(x));
        if (std::fabs(std::strtod(one, nullptr)) > double(std::numeric_limits<float>::max()))
            std::snprintf(one, sizeof one, " %.17g", double(x));
        s += one;
    }
    return s;
}

// The text after "key " on a line that starts with it.
bool field(const std::string &line, const char *key, std::string *rest)
{
    const size_t n = std::strlen(key);
    // Requiring the space keeps "classes 3" from matching the key "class".
    if (line.size() < n + 1 || line.compare(0, n, key) != 0 || line[n] != ' ')
        return false;
    *rest = line.substr(n + 1);
    return true;
}

// The squared distance is enough for finding the nearest centroid. b must be at least as long as
// a.
double distance2(const std::vector<float> &a, const std::vector<float> &b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double e = double(a[i]) - double(b[i]);
        d += e * e;
    }
    return d;
}

} // namespace

// A name fills the rest of a line in the model file, so a line break inside it would split the
// record. The limit counts bytes, and the unsigned cast lets bytes from 0x80 up through, so UTF-8
// names work.
bool CentroidModel::validClassName(const std::string &name)
{
    if (name.empty() || name.size() > MaxNameBytes)
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

bool CentroidModel::train(const std::vector<Sample> &samples, std::string *error)
{
    if (samples.empty()) {
        *error = "no training images";
        return false;
    }
    const size_t n = size_t(FeatureCount);
    // All samples are checked before anything is summed, so the loops below can index n features
    // freely.
    for (const Sample &s : samples) {
        if (!validClassName(s.label)) {
            *error = "not a valid class name: \"" + s.label + "\"";
            return false;
        }
        if (s.features.size() != n) {
            *error = "a feature vector of the wrong length";
            return false;
        }
    }
    // Means per class, then each feature's spread within the classes (pooled):
    // distances in units of that spread weigh the features that separate the
    // classes most (a diagonal Mahalanobis distance).
    std::map<std::string, std::pair<std::vector<double>, int>> acc;
    std::vector<double> sum(n, 0.0), sum2(n, 0.0);
    for (const Sample &s : samples) {
        // The map sorts by label, so the order of the classes does not depend on the order of the
        // samples.
        auto &a = acc[s.label];
        a.first.resize(n, 0.0);
        for (size_t i = 0; i < n; ++i) {
            a.first[i] += s.features[i];
            sum[i] += s.features[i];
            sum2[i] += double(s.features[i]) * s.features[i];
        }
        ++a.second;
    }
    if (acc.size() > MaxClasses) {
        *error = "too many classes";
        return false;
    }
    // An entry exists only because a sample created it, so the count is at least 1.
    for (auto &entry : acc)
        for (double &v : entry.second.first)
            v /= entry.second.second;
    std::vector<double> within(n, 0.0);
    // A second pass is needed because deviations can be taken only from finished class means.
    for (const Sample &s : samples) {
        const std::vector<double> &m = acc[s.label].first;
        for (size_t i = 0; i < n; ++i) {
            const double e = s.features[i] - m[i];
            within[i] += e * e;
        }
    }
    mean_.assign(n, 0.0f);
    scale_.assign(n, 1.0f);
    // Example for one feature: class A has 1 and 3, class B has 7 and 9. The class means are 2 and
    // 8, the overall mean is 5, the variance within the classes is 1 and the total is 10. The
    // spread is sqrt(max(1, 0.1)) = 1, and the centroids become -3 and 3.
    for (size_t i = 0; i < n; ++i) {
        const double m = sum[i] / samples.size();
        // Rounding can bring this difference slightly below zero for a constant feature, and the
        // square root below needs a value that is not negative.
        const double total = std::max(0.0, sum2[i] / samples.size() - m * m);
        // A feature that hardly varies within the classes is not trusted beyond a
        // tenth of its whole spread (and one that never varies is left unscaled).
        const double spread = std::sqrt(std::max(within[i] / samples.size(), 0.01 * total));
        mean_[i] = float(m);
        // The threshold avoids dividing by almost nothing and keeps every scale above zero, as
        // parse requires.
        scale_[i] = spread > 1e-9 ? float(spread) : 1.0f;
    }
    // Training again replaces the earlier classes and does not add to them.
    names_.clear();
    centroids_.clear();
    for (const auto &entry : acc) {
        names_.push_back(entry.first);
        std::vector<float> c(n);
        for (size_t i = 0; i < n; ++i)
            c[i] = float((entry.second.first[i] - mean_[i]) / scale_[i]);
        centroids_.push_back(c);
    }
    return true;
}

// Returns an empty string when there is no model or the vector's length differs from the model's.
std::string CentroidModel::classify(const std::vector<float> &features) const
{
    if (names_.empty() || features.size() != mean_.size())
        return std::string();
    // In the example from train, a value of 4 becomes -1. Its squared distances to -3 and 3 are 4
    // and 16, so class A wins.
    std::vector<float> z(features.size());
    for (size_t i = 0; i < z.size(); ++i)
        z[i] = (features[i] - mean_[i]) / scale_[i];
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t k = 0; k < centroids_.size(); ++k) {
        const double d = distance2(z, centroids_[k]);
        // On a tie the earlier class stays, which after train is the one whose name sorts first.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return names_[best];
}

bool CentroidModel::save(const std::string &path, std::string *error) const
{
    if (names_.empty()) {
        *error = "the model is empty";
        return false;
    }
    std::ostringstream out;
    out << Header << "\n"
        << "features " << mean_.size() << "\n"
        << "mean" << numbers(mean_) << "\n"
        << "scale" << numbers(scale_) << "\n"
        << "classes " << names_.size() << "\n";
    for (size_t k = 0; k < names_.size(); ++k)
        out << "class " << names_[k] << "\n"
            << "centroid" << numbers(centroids_[k]) << "\n";
    // What the loader would refuse (a value beyond the float range, a scale of
    // zero, a name it does not take) is not written.
    CentroidModel check;
    // Preset for the size test: when that fails, parse is not run and cannot give a reason.
    std::string why = "larger than 1 MiB";
    if (out.str().size() > MaxFileBytes || !check.parse(out.str(), &why)) {
        *error = "the model holds values its file cannot keep (" + why + ")";
        return false;
    }
    // Written beside the target and renamed, so a failed write keeps the old model.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        // Flushing before the test brings out errors that buffering would hide until the file is
        // closed. The enclosing block closes the file before the rename.
        file.flush();
        if (!file) {
            std::remove(temporary.c_str());
            *error = "cannot write " + path;
            return false;
        }
    }
    // The temporary file lies in the target's directory, so the rename stays within one file
    // system and swaps the whole file in.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool CentroidModel::load(const std::string &path, std::string *error)
{
    std::string text;
    if (!readBounded(path, MaxFileBytes, &text)) {
        *error = "cannot read " + path + " (missing, unreadable or larger than 1 MiB)";
        return false;
    }
    return parse(text, error);
}

bool CentroidModel::parse(const std::string &text, std::string *error)
{
    std::istringstream in(text);
    std::string line, rest;
    auto next = [&] { return bool(std::getline(in, line)); };
    const size_t n = size_t(FeatureCount);
    // Everything is read into m and moved into this object at the end, so a damaged file leaves
    // the current model usable.
    CentroidModel m;
    if (!next() || line != Header) {
        *error = "not a model file";
        return false;
    }
    if (!next() || !field(line, "features", &rest) || rest != std::to_string(n)) {
        *error = "a model made with other features";
        return false;
    }
    if (!next() || !field(line, "mean", &rest) || !parseNumbers(rest, n, &m.mean_) || !next() ||
        !field(line, "scale", &rest) || !parseNumbers(rest, n, &m.scale_)) {
        *error = "a damaged model file";
        return false;
    }
    // classify divides by these. A text such as 1e-60 passes as a double but becomes 0 as a float,
    // and is caught here.
    for (float s : m.scale_)
        if (!(s > 0.0f)) {
            *error = "a damaged model file";
            return false;
        }
    char *end = nullptr;
    if (!next() || !field(line, "classes", &rest)) {
        *error = "a damaged model file";
        return false;
    }
    const unsigned long k = std::strtoul(rest.c_str(), &end, 10);
    // Refuses a missing number, trailing characters and counts outside 1 to 256. "-1" is refused
    // as well, since strtoul turns it into a huge value.
    if (end == rest.c_str() || *end != 0 || k < 1 || k > MaxClasses) {
        *error = "a damaged model file";
        return false;
    }
    for (unsigned long i = 0; i < k; ++i) {
        std::vector<float> centroid;
        if (!next() || !field(line, "class", &rest) || !validClassName(rest) || !next()) {
            *error = "a damaged model file";
            return false;
        }
        // Copied now because reading the centroid line overwrites rest.
        const std::string name = rest;
        if (!field(line, "centroid", &rest) || !parseNumbers(rest, n, &centroid)) {
            *error = "a damaged model file";
            return false;
        }
        m.names_.push_back(name);
        m.centroids_.push_back(centroid);
    }
    *this = std::move(m);
    return true;
}

} // namespace vexo
