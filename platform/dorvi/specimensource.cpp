// The synthetic specimen of the camera library's renderer, seen through the
// network camera's settings.
#include "framesource.h"

#include "specimenrenderer.h"

#include <algorithm>
#include <cmath>

namespace {

class SpecimenSource : public FrameSource
{
public:
    explicit SpecimenSource(unsigned seed) : seed_(seed) {}

    bool render(uint32_t n, const NetPictureSettings &s, uint8_t *out) override
    {
        SpecimenGeometry g;
        g.sensorWidth = std::max(s.captureWidth, s.width);
        g.sensorHeight = std::max(s.captureHeight, s.height);
        g.resWidth = s.width;
        g.resHeight = s.height;
        g.skipSampling = s.skipSampling;
        g.hflip = s.hflip;
        g.vflip = s.vflip;
        // A quarter micrometre a sensor pixel at zoom 1x; zooming in narrows it.
        g.umPerSensorPixel = 0.25 * 10.0 / std::max(10, s.zoom);
        g.defocusPx = s.defocusPx;
        g.sharpenStrength = s.sharpness * 3;
        g.seed = seed_;
        renderer_.setGeometry(g);

        SpecimenTone t;
        t.exposureUs = 20000.0 * s.exposure; // the renderer's nominal picture at 20 ms
        t.wb = s.wb;
        t.hue = s.hue;
        t.saturation = s.saturation;
        t.brightness = s.brightness * 4;
        t.contrast = int(std::lround(s.contrast * 2.55));
        t.gamma = s.gamma;
        t.monochrome = s.monochrome;
        t.noiseSigma = s.noise;
        renderer_.setTone(t);
        renderer_.renderFrame(n, out, nullptr);
        return true;
    }

private:
    unsigned seed_;
    SpecimenRenderer renderer_;
};

} // namespace

std::unique_ptr<FrameSource> makeSpecimenSource(unsigned seed)
{
    return std::make_unique<SpecimenSource>(seed);
}
