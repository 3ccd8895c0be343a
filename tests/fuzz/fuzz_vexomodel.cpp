// A classifier model file is outside input: whatever it holds, the loader takes a
// model or refuses it, and a model it takes is saved as a file it reads back the
// same.
#include "centroidmodel.h"
#include "vexofeatures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vexo::CentroidModel model;
    std::string error;
    if (!model.parse(std::string(reinterpret_cast<const char *>(data), size), &error))
        return 0;
    static const std::string path = "/tmp/fuzz_vexomodel." + std::to_string(getpid());
    if (!model.save(path, &error))
        std::abort(); // a model the loader took that its saver cannot write
    vexo::CentroidModel again;
    if (!again.load(path, &error) || again.classes() != model.classes())
        std::abort();
    const std::vector<float> features(size_t(vexo::FeatureCount), 0.5f);
    if (again.classify(features) != model.classify(features))
        std::abort();
    return 0;
}
