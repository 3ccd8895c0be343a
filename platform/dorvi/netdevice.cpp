#include "netdevice.h"

#include "netbus.h"
#include "netmodel.h"
#include "videowriter.h"

#include "platform/capture/reversedrows.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double lampKelvin = 5600.0; // the illuminator: a little warmer than daylight
constexpr double daylightKelvin = 6503.0;
constexpr int sharpestFocus = 600;        // focus position of the sharpest picture
constexpr uint64_t eventRetryUs = 200000; // a frame event is repeated when none was pulled
constexpr int autoExposureEvery = 3;      // frames between automatic steps
constexpr int autoWhiteEvery = 4;
constexpr int afSearchSteps = 12;

int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

struct Region
{
    int left, top, right, bottom; // frame pixels, right and bottom exclusive
};

struct FrameStats
{
    double luma = 0;
    std::array<double, 3> whole{{0, 0, 0}};  // mean R, G, B
    std::array<double, 3> region{{0, 0, 0}}; // mean R, G, B inside the white-balance region
};

// Means of a sample of pixels: every step-th pixel of every step-th row.
FrameStats measure(const uint8_t *frame, int w, int h, const Region &r)
{
    FrameStats s;
    const int step = std::max(1, std::min(w, h) / 120);
    const int stride = rowBytes(w);
    double luma = 0;
    double sum[3] = {0, 0, 0};
    double total[3] = {0, 0, 0};
    long all = 0, inside = 0;
    for (int y = 0; y < h; y += step) {
        const uint8_t *row = frame + size_t(y) * stride;
        for (int x = 0; x < w; x += step) {
            const uint8_t *p = row + x * 3;
            luma += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            for (int c = 0; c < 3; ++c)
                total[c] += p[c];
            ++all;
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += p[c];
                ++inside;
            }
        }
    }
    s.luma = all ? luma / all : 0;
    for (int c = 0; c < 3; ++c) {
        s.whole[size_t(c)] = all ? total[c] / all : 0;
        s.region[size_t(c)] = inside ? sum[c] / inside : 0;
    }
    return s;
}

} // namespace

NetDevice::NetDevice(const NetCameraConfig &config, unsigned seed, bool noise,
                     std::unique_ptr<FrameSource> source, const std::map<int, int> &values)
    : config_(config), model_(*config.model), source_(std::move(source)), noise_(noise),
      wait_(std::make_shared<SimWaitPoint>())
{
    if (!source_)
        source_ = makeSpecimenSource(seed);
    for (const NetParamSpec &p : model_.params) {
        const auto kept = values.find(p.code);
        values_[p.code] = kept != values.end() ? kept->second : p.def;
    }
    // Nothing under way survives a close.
    values_[NetAfFeedback] = 0;
    const auto &res = model_.resolutions[size_t(
        std::clamp(values_[NetResolution], 0, int(model_.resolutions.size()) - 1))];
    width_ = reportedWidth_ = res.first;
    height_ = reportedHeight_ = res.second;
    SimClock::instance().registerWaiter(wait_);
    thread_ = std::thread([this] { run(); });
}

NetDevice::~NetDevice()
{
    {
        std::lock_guard<std::mutex> lock(wait_->mutex);
        quit_ = true;
        streaming_ = false;
        wait_->cv.notify_all();
    }
    thread_.join();
    SimClock::instance().unregisterWaiter(wait_);
    if (recorder_)
        recorder_->close();
    for (const auto &w : retired_)
        w->close();
}

// ---- calls from the program --------------------------------------------------

std::map<int, int> NetDevice::values()
{
    std::lock_guard<std::mutex> lock(wait_->mutex);
    return values_;
}

SdkResult NetDevice::start(DorviEventCallback callback, void *context)
{
    std::lock_guard<std::mutex> lock(wait_->mutex);
    if (gone_ || !NetBus::instance().present(config_.id))
        return E_FAIL;
    if (NetBus::instance().takeStartFailure(config_.id))
        return E_FAIL;
    callback_ = callback;
    context_ = context;
    streaming_ = true;
    frames_ = 0;
    streamStartUs_ = nextFrameUs_ = SimClock::instance().nowUs();
    wait_->cv.notify_all();
    return S_OK;
}

SdkResult NetDevice::stop()
{
    std::unique_lock<std::mutex> lock(wait_->mutex);
    streaming_ = false;
    // No event after this returns (unless called from inside one).
    if (std::this_thread::get_id() != thread_.get_id())
        wait_->cv.wait(lock, [this] { return inCallback_ == 0; });
    return S_OK;
}

int NetDevice::valueLocked(int code) const
{
    const auto it = values_.find(code);
    return it == values_.end() ? 0 : it->second;
}

SdkResult NetDevice::get(int code, int *value)
{
    if (!value)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(wait_->mutex);
    const auto it = values_.find(code);
    *value = it == values_.end() ? 0 : it->second;
    return it == values_.end() ? E_NOTIMPL : S_OK;
}

SdkResult NetDevice::put(int code, int value)
{
    std::lock_guard<std::mutex> lock(wait_->mutex);
    const NetParamSpec *spec = model_.spec(code);
    if (!spec)
        return E_NOTIMPL;
    int stored = std::clamp(value, spec->min, spec->max);
    if (code == NetAfZone) {
        // A zone index of the grid that the maximum describes.
        const int cells = std::max(1, (spec->max & 0xFF) * ((spec->max >> 16) & 0xFF));
        stored = std::clamp(value, 0, cells - 1);
    }
    const int before = valueLocked(code);
    values_[code] = stored;
    // The camera tells what it made of a value it could not take as given.
    if (stored != value)
        reports_.push_back(code);
    if (stored != before)
        applySideEffectsLocked(code, stored);
    return S_OK;
}

void NetDevice::applySideEffectsLocked(int code, int value)
{
    switch (code) {
    case NetResolution:
        resizeLocked(value);
        break;
    case NetAfMode:
        if (value == NetAfReset) {
            changeLocked(NetFocusPosition, model_.spec(NetFocusPosition)->def);
            if (model_.supports(NetZoom))
                changeLocked(NetZoom, model_.spec(NetZoom)->def);
            changeLocked(NetAfMode, NetAfManual);
        } else if (value != NetAfManual) {
            afStepsLeft_ = afSearchSteps;
            changeLocked(NetAfFeedback, NetAfSearching);
        }
        break;
    case NetAfZone:
        if (valueLocked(NetAfMode) == NetAfZoneFocus) {
            afStepsLeft_ = afSearchSteps;
            changeLocked(NetAfFeedback, NetAfSearching);
        }
        break;
    case NetPowerFrequency:
        // Under flickering light the exposure is best left to the camera.
        if ((model_.flags & NET_FLAG_HZ_AUTO_EXPOSURE) && value != NetPowerDC &&
            valueLocked(NetAutoExposure) == 0)
            changeLocked(NetAutoExposure, 1);
        break;
    default:
        break;
    }
}

void NetDevice::changeLocked(int code, int value)
{
    if (valueLocked(code) == value && code != NetAfFeedback)
        return;
    values_[code] = value;
    if (reports_.empty() || reports_.back() != code)
        reports_.push_back(code);
    wait_->cv.notify_all();
}

void NetDevice::resizeLocked(int index)
{
    const auto &res = model_.resolutions[size_t(index)];
    width_ = res.first;
    height_ = res.second;
    // The recording keeps the size it began with: it ends here.
    stopRecordingLocked();
}

SdkResult NetDevice::size(int *width, int *height)
{
    if (!width || !height)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(wait_->mutex);
    *width = reportedWidth_ = width_;
    *height = reportedHeight_ = height_;
    return S_OK;
}

SdkResult NetDevice::captureSize(int *width, int *height)
{
    if (!width || !height)
        return E_POINTER;
    *width = model_.resolutions.front().first;
    *height = model_.resolutions.front().second;
    return S_OK;
}

SdkResult NetDevice::pull(void *buffer, int bits, int *width, int *height)
{
    if (!buffer || !width || !height)
        return E_POINTER;
    if (bits != 24)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(wait_->mutex);
    if (!streaming_ || gone_ || latest_.sequence == 0 || latest_.sequence == pulled_)
        return E_FAIL; // no new frame
    // Never more than the caller knows of: a frame of another size waits until
    // the caller has read the new size.
    if (latest_.width != reportedWidth_ || latest_.height != reportedHeight_)
        return E_FAIL;
    const int w = latest_.width, h = latest_.height;
    const size_t stride = size_t(rowBytes(w));
    // Top-down R, G, B to bottom-up B, G, R in one pass.
    convertRowsReversed(latest_.pixels.data(), stride, CV_8UC3, static_cast<uint8_t *>(buffer),
                        stride, CV_8UC3, w, h, cv::COLOR_RGB2BGR);
    pulled_ = latest_.sequence;
    *width = w;
    *height = h;
    return S_OK;
}

SdkResult NetDevice::record(const char *utf8Path)
{
    VideoWriter::Settings s;
    std::vector<std::unique_ptr<VideoWriter>> ended;
    {
        std::lock_guard<std::mutex> lock(wait_->mutex);
        stopRecordingLocked();
        ended.swap(retired_);
        s.width = width_;
        s.height = height_;
        s.frameRate = int(std::lround(1e6 / framePeriodUsLocked()));
    }
    // The files are finished and the next one is made without the lock: the
    // stream goes on meanwhile, and the call returns when the file is complete.
    for (const auto &w : ended)
        w->close();
    ended.clear();
    if (!utf8Path)
        return S_OK;
    s.path = utf8Path;
    s.layout = VideoWriter::Layout::TopDownRgb;
    std::unique_ptr<VideoWriter> writer = VideoWriter::open(s);
    if (!writer)
        return E_FAIL;
    std::lock_guard<std::mutex> lock(wait_->mutex);
    // The resolution changed while the file was made: that recording is over.
    if (width_ != s.width || height_ != s.height) {
        retired_.push_back(std::move(writer));
        return E_FAIL;
    }
    stopRecordingLocked();
    recorder_ = std::move(writer);
    return S_OK;
}

std::vector<std::unique_ptr<VideoWriter>> NetDevice::takeRecordings()
{
    std::lock_guard<std::mutex> lock(wait_->mutex);
    stopRecordingLocked();
    std::vector<std::unique_ptr<VideoWriter>> ended;
    ended.swap(retired_);
    return ended;
}

void NetDevice::stopRecordingLocked()
{
    // Finished by the next caller without the lock (record, the camera's thread
    // or the destructor).
    if (recorder_) {
        retired_.push_back(std::move(recorder_));
        wait_->cv.notify_all();
    }
}

void NetDevice::finishRetired(std::unique_lock<std::mutex> &lock)
{
    if (retired_.empty())
        return;
    std::vector<std::unique_ptr<VideoWriter>> ended;
    ended.swap(retired_);
    lock.unlock();
    for (const auto &w : ended)
        w->close();
    ended.clear();
    lock.lock();
}

// ---- the camera's own thread --------------------------------------------------

NetPictureSettings NetDevice::pictureSettingsLocked() const
{
    NetPictureSettings s;
    s.width = width_;
    s.height = height_;
    s.captureWidth = model_.resolutions.front().first;
    s.captureHeight = model_.resolutions.front().second;
    const double light = model_.supports(NetLightSource) ? valueLocked(NetLightSource) / 60.0 : 1.0;
    s.exposure = valueLocked(NetExposureTime) / 20000.0 * valueLocked(NetGain) / 100.0 * light;
    // The lamp's colour, corrected by the white balance the camera assumes.
    double r = 1.0, g = 1.0, b = 1.0;
    if (model_.supports(NetTemperature)) {
        const double t = valueLocked(NetTemperature);
        r = std::pow(t / lampKelvin, 0.7);
        b = std::pow(lampKelvin / t, 0.7);
        g = std::pow(1000.0 / std::max(1, valueLocked(NetTint)), 0.5);
    } else {
        r = std::pow(daylightKelvin / lampKelvin, 0.7);
        b = std::pow(lampKelvin / daylightKelvin, 0.7);
    }
    if (model_.supports(NetWbRed)) {
        r *= valueLocked(NetWbRed) / 128.0;
        g *= valueLocked(NetWbGreen) / 128.0;
        b *= valueLocked(NetWbBlue) / 128.0;
    }
    s.wb = {{r, g, b}};
    s.hue = valueLocked(NetHue);
    s.saturation = valueLocked(NetSaturation);
    s.brightness = valueLocked(NetBrightness);
    s.contrast = valueLocked(NetContrast);
    s.gamma = valueLocked(NetGamma);
    s.monochrome = valueLocked(NetColorMode) != 0;
    s.vflip = valueLocked(model_.vflipCode()) != 0;
    s.hflip = valueLocked(model_.hflipCode()) != 0;
    s.skipSampling = valueLocked(NetSampling) != 0;
    s.sharpness = valueLocked(NetSharpness);
    s.noise = noise_ ? 0.8 * std::sqrt(valueLocked(NetGain) / 100.0) *
                           (1.0 - valueLocked(NetDenoise) / 150.0)
                     : 0.0;
    if (model_.supports(NetFocusPosition))
        s.defocusPx = std::abs(valueLocked(NetFocusPosition) - sharpestFocus) / 40.0;
    s.zoom = model_.supports(NetZoom) ? valueLocked(NetZoom) : 10;
    return s;
}

double NetDevice::framePeriodUsLocked() const
{
    const auto &cap = model_.resolutions.front();
    double fps =
        model_.frameRate * std::sqrt(double(cap.first) * cap.second / (double(width_) * height_));
    fps = std::min(fps, 60.0);
    if (config_.fps > 0)
        fps = std::min(fps, double(config_.fps));
    if (source_->frameRate() > 0)
        fps = std::min(fps, source_->frameRate());
    return std::max(1e6 / fps, double(valueLocked(NetExposureTime)));
}

void NetDevice::notify(std::unique_lock<std::mutex> &lock, int event, int value)
{
    if (!callback_)
        return;
    const DorviEventCallback callback = callback_;
    void *const context = context_;
    ++inCallback_;
    lock.unlock();
    callback(event, value, context);
    lock.lock();
    --inCallback_;
    wait_->cv.notify_all();
}

void NetDevice::run()
{
    std::unique_lock<std::mutex> lock(wait_->mutex);
    while (!quit_) {
        if (!retired_.empty()) {
            finishRetired(lock); // a recording the device ended (size change, full disk)
            continue;
        }
        if (!streaming_ || gone_) {
            wait_->cv.wait(lock);
            continue;
        }
        if (!reports_.empty()) {
            const int code = reports_.front();
            reports_.pop_front();
            notify(lock, DorviEventParamChanged, code);
            continue;
        }
        if (SimClock::instance().nowUs() >= nextFrameUs_) {
            makeFrame(lock);
            continue;
        }
        SimClock::instance().waitUntil(lock, *wait_, nextFrameUs_);
    }
}

void NetDevice::makeFrame(std::unique_lock<std::mutex> &lock)
{
    const uint64_t now = SimClock::instance().nowUs();
    const double period = framePeriodUsLocked();
    nextFrameUs_ = std::max(nextFrameUs_ + uint64_t(period), now);
    const NetPictureSettings settings = pictureSettingsLocked();
    // The white-balance region in frame pixels, in the picture's orientation.
    Region region{0, 0, settings.width, settings.height};
    if (model_.flags & NET_FLAG_WB_ROI) {
        const double sx = double(settings.width) / settings.captureWidth;
        const double sy = double(settings.height) / settings.captureHeight;
        region.left = int(valueLocked(NetWbRoiLeft) * sx);
        region.top = int(valueLocked(NetWbRoiTop) * sy);
        region.right = region.left + std::max(1, int(valueLocked(NetWbRoiWidth) * sx));
        region.bottom = region.top + std::max(1, int(valueLocked(NetWbRoiHeight) * sy));
        if (settings.hflip)
            region = {settings.width - region.right, region.top, settings.width - region.left,
                      region.bottom};
        if (settings.vflip)
            region = {region.left, settings.height - region.bottom, region.right,
                      settings.height - region.top};
    }
    const uint32_t number = ++frames_;
    const uint32_t timeMs = uint32_t((now - streamStartUs_) / 1000);
    std::vector<uint8_t> pixels;
    pixels.swap(spare_);
    pixels.resize(size_t(rowBytes(settings.width)) * size_t(settings.height));

    lock.unlock();
    const bool rendered = source_->render(number, settings, pixels.data());
    const FrameStats stats =
        rendered ? measure(pixels.data(), settings.width, settings.height, region) : FrameStats{};
    lock.lock();

    if (quit_ || !streaming_)
        return;
    if (!rendered) {
        // The footage ended or the stream broke: the device failed.
        if (!errorSent_) {
            errorSent_ = true;
            notify(lock, DorviEventError, 0);
        }
        nextFrameUs_ = UINT64_MAX;
        return;
    }
    if (settings.width != width_ || settings.height != height_)
        return; // the resolution changed while this frame was made
    // A frame the encoder has no room for is left out; a full disk ends the
    // recording, and the file keeps what it has.
    if (recorder_ && recorder_->write(pixels.data(), timeMs) < VideoWriter::Written)
        stopRecordingLocked();
    latest_.pixels.swap(pixels);
    spare_.swap(pixels); // the frame before becomes the next one's buffer
    latest_.width = settings.width;
    latest_.height = settings.height;
    ++latest_.sequence;
    ++totalFrames_;

    if (valueLocked(NetAutoExposure) && number % autoExposureEvery == 0)
        autoExposureLocked(stats.luma);
    // Automatic white balance: 1 over the whole picture, 2 in the region.
    if (const int awb = valueLocked(NetAutoWhiteBalance); awb && number % autoWhiteEvery == 0)
        autoWhiteBalanceLocked(awb == 2 ? stats.region : stats.whole);
    autoFocusStepLocked();

    const NetFaults &f = config_.faults;
    if (f.errorAfterFrames > 0 && totalFrames_ == uint64_t(f.errorAfterFrames) && !errorSent_) {
        errorSent_ = true;
        notify(lock, DorviEventError, 0);
    }
    if (f.unplugAfterFrames > 0 && totalFrames_ == uint64_t(f.unplugAfterFrames)) {
        lock.unlock();
        NetBus::instance().unplug(config_.id, f.replugAfterMs);
        lock.lock();
    }
    if (!NetBus::instance().present(config_.id)) {
        gone_ = true; // off the network: no more frames, pulls fail
        return;
    }
    // One frame event until the frame is pulled (repeated now and then, in case
    // an event was lost), so that a busy receiver is not flooded.
    const bool pulledLast = pulled_ + 1 == latest_.sequence;
    if (pulledLast || now - eventUs_ >= eventRetryUs) {
        eventUs_ = now;
        notify(lock, DorviEventImage, 0);
    }
}

void NetDevice::autoExposureLocked(double meanLuma)
{
    const double target = valueLocked(NetExposureTarget);
    if (std::abs(meanLuma - target) <= 4.0)
        return;
    const double ratio = std::clamp(target / std::max(meanLuma, 1.0), 0.6, 1.6);
    const NetParamSpec &time = *model_.spec(NetExposureTime);
    const NetParamSpec &gain = *model_.spec(NetGain);
    // Exposure first, up to the frame period of the nominal rate; then gain,
    // which low-light compensation lets go higher.
    const int longest = std::min(time.max, int(1e6 / std::max(1, model_.frameRate)));
    const bool lowLight = model_.supports(NetLowLightComp) && valueLocked(NetLowLightComp);
    const int gainMax = lowLight || !model_.supports(NetLowLightComp) ? gain.max : gain.max / 4;
    double t = valueLocked(NetExposureTime) * ratio;
    double g = valueLocked(NetGain);
    if (t > longest) {
        g = std::clamp(g * t / longest, double(gain.min), double(gainMax));
        t = longest;
    } else if (g > gain.min && ratio < 1.0) {
        g = std::max(double(gain.min), g * ratio);
        t = valueLocked(NetExposureTime);
    }
    changeLocked(NetExposureTime, std::clamp(int(std::lround(t)), time.min, time.max));
    changeLocked(NetGain, int(std::lround(g)));
}

void NetDevice::autoWhiteBalanceLocked(const std::array<double, 3> &mean)
{
    const double r = std::max(mean[0], 1.0), g = std::max(mean[1], 1.0), b = std::max(mean[2], 1.0);
    auto step = [this](int code, double factor) {
        const NetParamSpec &s = *model_.spec(code);
        const int v = std::clamp(int(std::lround(valueLocked(code) * factor)), s.min, s.max);
        changeLocked(code, v);
    };
    if (model_.supports(NetWbRed)) {
        // Half a step a round, towards equal means.
        step(NetWbRed, std::sqrt(g / r));
        step(NetWbBlue, std::sqrt(g / b));
    } else if (model_.supports(NetTemperature)) {
        // Red over blue goes with temperature^1.4, green with tint^-0.5.
        step(NetTemperature, std::pow(b / r, 0.5 / 1.4));
        step(NetTint, std::pow(g / ((r + b) / 2), 0.5 / 0.5));
    }
}

void NetDevice::autoFocusStepLocked()
{
    if (afStepsLeft_ <= 0)
        return;
    const int pos = valueLocked(NetFocusPosition);
    changeLocked(NetFocusPosition, pos + (sharpestFocus - pos) / afStepsLeft_);
    if (--afStepsLeft_ == 0)
        changeLocked(NetAfFeedback, NetAfFocused);
}
