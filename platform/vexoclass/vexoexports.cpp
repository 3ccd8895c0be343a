// The two C entries of libVexoClass.so. One model for the process, replaced whole
// by initNorvSmartPredictTool; classifications read it under a shared lock, so
// they may run side by side while a new model waits for them to end.
#include "vexoclass.h"

#include "centroidmodel.h"
#include "vexofeatures.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

std::shared_mutex modelLock;
std::unique_ptr<vexo::CentroidModel> model;

void writeResult(char *result, const std::string &text)
{
    const size_t n = std::min(text.size(), size_t(VEXO_RESULT_SIZE - 1));
    std::memcpy(result, text.data(), n);
    result[n] = 0;
}

} // namespace

extern "C" {

int initNorvSmartPredictTool(int width, int height, const char *modelPath)
{
    try {
        auto loaded = std::make_unique<vexo::CentroidModel>();
        std::string error;
        const bool ok = modelPath && width > 0 && height > 0 && loaded->load(modelPath, &error);
        std::unique_lock<std::shared_mutex> g(modelLock);
        if (!ok) {
            model.reset();
            return -1;
        }
        model = std::move(loaded);
        return int(model->classes().size());
    } catch (...) {
        return -1;
    }
}

int VexoExcuteCls(const unsigned char *pixels, int width, int height, int pixelType, char *result)
{
    if (!result)
        return -2;
    result[0] = 0;
    try {
        const cv::Mat rgb = vexo::regionToRgb8(pixels, width, height, pixelType);
        if (rgb.empty())
            return -2;
        const std::vector<float> features = vexo::computeFeatures(rgb);
        std::shared_lock<std::shared_mutex> g(modelLock);
        if (!model)
            return -1;
        writeResult(result, model->classify(features));
        return 0;
    } catch (...) {
        result[0] = 0;
        return -2;
    }
}

} // extern "C"
