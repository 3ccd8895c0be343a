#include "netmodel.h"

#include <cstring>

namespace {

// What every model has: exposure, colour, mains frequency, sampling, bit rate,
// sharpness, denoise, the resolution index and the colour mode.
std::vector<NetParamSpec> common(int exposureMaxUs, int resolutions, int defaultResolution)
{
    return {
        {NetExposureTime, 50, exposureMaxUs, 16000},
        {NetGain, 100, 1600, 100}, // percent
        {NetExposureTarget, 16, 235, 118},
        {NetContrast, -100, 100, 0},
        {NetHue, -180, 180, 0},
        {NetSaturation, 0, 255, 128},
        {NetBrightness, -64, 64, 0},
        {NetGamma, 20, 180, 100},
        {NetAutoExposure, 0, 1, 1},
        {NetSampling, 0, 1, 0},         // 0 bin, 1 skip
        {NetPowerFrequency, 0, 2, 1},   // 0 60 Hz, 1 50 Hz, 2 direct current
        {NetBitRate, 512, 20000, 8000}, // kbit/s of the device's stream
        {NetSharpness, 0, 100, 40},
        {NetDenoise, 0, 100, 20},
        {NetResolution, 0, resolutions - 1, defaultResolution},
        {NetColorMode, 0, 1, 0},
    };
}

NetModel zoomCamera()
{
    // A 2 MP zoom camera: white balance by red, green and blue gains, automatic
    // over the whole picture (1) or in a region of it (2); auto focus in a 3 x 3
    // zone grid; optical zoom.
    NetModel m{"NC-210",
               "nc210",
               NET_FLAG_WB_ROI | NET_FLAG_WB_RGB,
               {{1920, 1080}, {1280, 720}, {640, 360}},
               0,
               30,
               common(1000000, 3, 0)};
    const int capW = 1920, capH = 1080;
    m.params.insert(m.params.end(),
                    {
                        {NetWbRed, 1, 255, 128}, // 128 is unit gain
                        {NetWbGreen, 1, 255, 128},
                        {NetWbBlue, 1, 255, 128},
                        {NetAutoWhiteBalance, 0, 2, 0}, // 0 manual, 1 whole picture, 2 region
                        {NetFocusPosition, 0, 1000, 500},
                        {NetAfMode, 0, 3, 0},
                        {NetAfZone, 0, netAfZoneGrid(3, 3), 4},
                        {NetAfFeedback, 0, 5, 0}, // 1 focused, 2 focusing, 3 out of focus
                        {NetAfAbsolutePosition, 0, 20000, 10000},
                        {NetWbRoiLeft, 0, capW, (capW - 320) / 2},
                        {NetWbRoiTop, 0, capH, (capH - 240) / 2},
                        {NetWbRoiWidth, 1, capW, 320},
                        {NetWbRoiHeight, 1, capH, 240},
                        {NetVFlip, 0, 1, 0},
                        {NetHFlip, 0, 1, 0},
                        {NetZoom, 10, 40, 10}, // tenths of a magnification: 1x to 4x
                    });
    return m;
}

NetModel sensorCamera()
{
    // A 5 MP camera: white balance by red, green and blue gains with a one-push
    // automatic, an illuminator, low-light compensation; leaving DC turns auto
    // exposure on; its flips have no descriptors (codes 129 and 130).
    NetModel m{"NC-520",
               "nc520",
               NET_FLAG_WB_RGB | NET_FLAG_HZ_AUTO_EXPOSURE,
               {{2592, 1944}, {1296, 972}, {648, 486}},
               1,
               15,
               common(2000000, 3, 1)};
    m.params.insert(m.params.end(), {
                                        {NetWbRed, 1, 255, 128},
                                        {NetWbGreen, 1, 255, 128},
                                        {NetWbBlue, 1, 255, 128},
                                        {NetAutoWhiteBalance, 0, 1, 0},
                                        {NetLowLightComp, 0, 1, 0},
                                        {NetLightSource, 0, 100, 60},
                                        {NetVFlipLegacy, 0, 1, 0},
                                        {NetHFlipLegacy, 0, 1, 0},
                                    });
    return m;
}

NetModel temperatureCamera()
{
    // A 1 MP camera with white balance by colour temperature and tint only.
    NetModel m{"NC-130", "nc130", 0, {{1280, 720}, {640, 360}}, 0, 30, common(500000, 2, 0)};
    m.params.insert(m.params.end(), {
                                        {NetTemperature, 2000, 15000, 6503},
                                        {NetTint, 200, 2500, 1000},
                                        {NetAutoWhiteBalance, 0, 1, 0},
                                        {NetVFlip, 0, 1, 0},
                                        {NetHFlip, 0, 1, 0},
                                    });
    return m;
}

NetModel lowLightCamera()
{
    // A small camera with automatic white balance and low-light exposure.
    NetModel m{"NC-110", "nc110", NET_FLAG_WB_AUTO_LOWLIGHT, {{1280, 720}, {640, 360}},
               0,        30,      common(500000, 2, 0)};
    m.params.insert(m.params.end(), {
                                        {NetTemperature, 2000, 15000, 6503},
                                        {NetTint, 200, 2500, 1000},
                                        {NetAutoWhiteBalance, 0, 1, 1},
                                        {NetLowLightComp, 0, 1, 1},
                                        {NetVFlip, 0, 1, 0},
                                        {NetHFlip, 0, 1, 0},
                                    });
    return m;
}

} // namespace

const char *const netDefaultModels[2] = {"NC-210", "NC-520"};

const NetParamSpec *NetModel::spec(int code) const
{
    for (const NetParamSpec &p : params)
        if (p.code == code)
            return &p;
    return nullptr;
}

void NetModel::describe(NetDeviceRecord &record) const
{
    record.flags = flags;
    for (int code = 0; code < NET_PARA_COUNT; ++code) {
        NetParaDescriptor &d = record.para[code];
        const NetParamSpec *p = spec(code);
        d.unsupported = p ? 0 : 1;
        d.min = p ? p->min : 0;
        d.max = p ? p->max : 0;
        d.def = p ? p->def : 0;
    }
}

const std::vector<const NetModel *> &netModels()
{
    static const NetModel models[] = {zoomCamera(), sensorCamera(), temperatureCamera(),
                                      lowLightCamera()};
    static const std::vector<const NetModel *> list = {&models[0], &models[1], &models[2],
                                                       &models[3]};
    return list;
}

const NetModel *netModelByName(const std::string &name)
{
    for (const NetModel *m : netModels())
        if (name == m->name)
            return m;
    return nullptr;
}
