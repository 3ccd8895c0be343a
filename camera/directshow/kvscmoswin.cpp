/*
 * Runs one capture device through binding, format choice, preview path and streaming. open clears
 * what an earlier session left, then calls buildGraph, buildPreviewPath and start;
 * changeResolution keeps the source bound and repeats the last two after choosing a format. The
 * boolean members record how far this has come and decide which steps may run or need undoing.
 * Samples pass from the device through CSampleGrabberCB to frameCallback, which emits imageCome.
 */
#include "camera/directshow/kvscmoswin.h"

#include "camera/directshow/csamplegrabbercb.h"
#include "camera/directshow/kvscmosxuwin.h"
#include "camera/scmos/scmosmodels.h"
#include "platform/capture/capturedevice.h"

#include <cstdlib>
#include <cstring>

// Family and model both follow from the display name alone. m_model may be null, so each use tests
// it.
KVSCMOSWIN::KVSCMOSWIN(const QString &displayName, std::unique_ptr<CaptureDevice> device,
                       const ScmosIdTables &tables)
    : m_displayName(displayName), m_device(std::move(device)), m_tables(tables)
{
    m_family = m_tables.familyOf(m_displayName);
    m_modelKind = m_tables.modelOf(m_displayName);
    m_model = createScmosModel(m_modelKind);
}

KVSCMOSWIN::~KVSCMOSWIN()
{
    // The stream stops before the callback object it feeds goes.
    if (m_device) {
        // Goes to the device directly, so the stream is stopped whatever m_running says.
        m_device->stop();
        m_device->teardown();
    }
}

// ---- life --------------------------------------------------------------------------

bool KVSCMOSWIN::open()
{
    // Undoes an earlier session in reverse order of its building: stream, preview path, then
    // source binding.
    if (m_running)
        stop();
    if (m_previewBuilt)
        teardown();
    releaseInterfaces();
    if (buildGraph() < 0)
        return false;
    if (buildPreviewPath() < 0)
        return false;
    return start();
}

// The object must come from new and must not be touched after this call. The device is released
// first, so the destructor finds it null and skips its own shutdown.
void KVSCMOSWIN::closeAndDelete()
{
    stop();
    teardown();
    releaseInterfaces();
    m_device.reset();
    delete this;
}

QList<QSize> KVSCMOSWIN::resolutions()
{
    return m_captureSizes;
}

QSize KVSCMOSWIN::frameSize()
{
    const auto format = currentCapture();
    if (!format ||
        (format->block != FormatBlock::VideoInfo && format->block != FormatBlock::VideoInfo2))
        return QSize(0, 0);
    // The height of a video format is negative for top-down images, so only its magnitude is used.
    return QSize(format->width, std::abs(format->height));
}

bool KVSCMOSWIN::changeResolution(int index)
{
    if (!m_builder)
        return false;
    stop();
    if (m_previewBuilt)
        teardown();
    // An index outside the size list changes nothing, and the stream restarts with the format
    // already set.
    selectFormat(index, -1);
    if (m_model) {
        // The model expresses its window in the frame now selected; the sensor size
        // is the largest width and height the camera lists.
        const QSize size = frameSize();
        int sensorWidth = 0, sensorHeight = 0;
        for (const QSize &s : qAsConst(m_captureSizes)) {
            sensorWidth = std::max(sensorWidth, s.width());
            sensorHeight = std::max(sensorHeight, s.height());
        }
        m_model->setCaptureSize(size.width(), size.height());
        m_model->setSensorSize(sensorWidth, sensorHeight);
        // These options mark 40 and 60 percent of the frame: at 1920x1080 they are 768, 432, 1152
        // and 648. Multiplying before dividing keeps the integer result from collapsing to 0.
        m_model->setOption(9, size.width() * 400 / 1000);
        m_model->setOption(10, size.height() * 400 / 1000);
        m_model->setOption(11, size.width() * 600 / 1000);
        m_model->setOption(12, size.height() * 600 / 1000);
    }
    if (buildPreviewPath() < 0)
        return false;
    return start();
}

// ---- graph -------------------------------------------------------------------------

int32_t KVSCMOSWIN::buildGraph()
{
    if (!m_device)
        return E_FAIL;
    m_builder = true;
    const int32_t bound = m_device->bindSource();
    if (bound < 0) {
        releaseInterfaces();
        return bound;
    }
    // Set before the stream configuration is checked, so that releaseInterfaces unbinds the source
    // if that check fails.
    m_sourceBound = true;
    if (!m_device->caps()) {
        // Without a stream configuration there is nothing to stream.
        releaseInterfaces();
        return E_FAIL;
    }
    listCaptureFormats(m_tables.hasSecondVendorId(m_displayName));
    bool dropsLast = false;
    if (int(ScmosModel::M1B) < m_tables.models.size())
        for (const QString &id : m_tables.models[int(ScmosModel::M1B)])
            dropsLast = dropsLast || m_displayName.contains(id);
    // Has to come before selectFormat, whose index refers to the shortened list.
    if (dropsLast && !m_captureSizes.isEmpty())
        m_captureSizes.removeLast();
    m_cameraControl = m_device->hasPropSet(PropSet::CameraControl);
    if (!m_cameraControl)
        return CaptureNoInterface;
    m_procAmp = m_device->hasPropSet(PropSet::VideoProcAmp);
    if (!m_procAmp)
        return CaptureNoInterface;
    selectFormat(0, -1);
    if (m_model)
        m_model->findNodes(m_device.get());
    // Asks the device directly because currentCapture gives nothing until m_captureConfig is set,
    // which happens only after this check passes.
    const auto format = m_device->currentFormat();
    if (!format ||
        (format->block != FormatBlock::VideoInfo && format->block != FormatBlock::VideoInfo2)) {
        releaseInterfaces();
        return E_FAIL;
    }
    m_captureConfig = true;
    return S_OK;
}

// Without everySubtype only MJPG sizes are collected and the fourcc list gains nothing.
void KVSCMOSWIN::listCaptureFormats(bool everySubtype)
{
    const auto caps = m_device->caps();
    if (!caps)
        return;
    for (const MediaCap &cap : *caps) {
        if (!cap.isVideo ||
            (cap.block != FormatBlock::VideoInfo && cap.block != FormatBlock::VideoInfo2))
            continue;
        if (!everySubtype && cap.subtype != FourccMjpg)
            continue;
        const QSize size(cap.width, std::abs(cap.height));
        // The size list is not emptied between opens, so this test prevents duplicates on a reopen
        // as well as for sizes offered in several formats.
        if (!m_captureSizes.contains(size))
            m_captureSizes.append(size);
        if (everySubtype && !m_captureFourccs.contains(int(cap.compression)))
            m_captureFourccs.append(int(cap.compression));
    }
}

// Both callers pass -1 as fourccIndex, which selects MJPG. If no capability matches, the device
// keeps its current format.
void KVSCMOSWIN::selectFormat(int sizeIndex, int fourccIndex)
{
    const auto caps = m_device->caps();
    if (!caps || sizeIndex < 0 || sizeIndex >= m_captureSizes.size())
        return;
    const bool byFourcc =
        !m_captureFourccs.isEmpty() && fourccIndex >= 0 && fourccIndex < m_captureFourccs.size();
    const uint32_t wanted = byFourcc ? uint32_t(m_captureFourccs[fourccIndex]) : FourccMjpg;
    const QSize size = m_captureSizes[sizeIndex];
    for (size_t i = 0; i < caps->size(); ++i) {
        const MediaCap &cap = (*caps)[i];
        if (!cap.isVideo || cap.subtype != wanted ||
            (cap.block != FormatBlock::VideoInfo && cap.block != FormatBlock::VideoInfo2))
            continue;
        if (cap.width == size.width() && std::abs(cap.height) == size.height()) {
            // The device expects a position in its capability list, not in m_captureSizes; the
            // first match wins.
            m_device->setFormat(i);
            return;
        }
    }
}

std::optional<MediaCap> KVSCMOSWIN::currentCapture()
{
    if (!m_device || !m_captureConfig)
        return std::nullopt;
    return m_device->currentFormat();
}

int32_t KVSCMOSWIN::buildPreviewPath()
{
    // S_FALSE is not negative, so callers testing for a result below 0 treat an existing path as
    // success.
    if (m_previewBuilt)
        return S_FALSE;
    if (m_running)
        return E_FAIL;
    if (!m_sourceBound)
        return E_INVALIDARG;
    const auto format = currentCapture();
    // Any format other than MJPG or H264 is requested as RGB24, which bufferCB copies without a
    // decoder.
    uint32_t subtype = FourccRgb24;
    if (format && format->subtype == FourccMjpg)
        subtype = FourccMjpg;
    else if (format && format->subtype == FourccH264)
        subtype = FourccH264;
    // A new callback (and so a new decoder) for every build.
    m_callback = std::make_unique<CSampleGrabberCB>(&KVSCMOSWIN::frameCallback, this,
                                                    subtype == FourccMjpg, subtype == FourccH264);
    // The lambda holds a plain pointer, so m_callback must outlive the device's use of it; it is
    // replaced only while no preview path is built.
    CSampleGrabberCB *cb = m_callback.get();
    const int32_t hr = m_device->renderPreview(
        subtype, [cb](const uint8_t *data, size_t length) { cb->bufferCB(0.0, data, length); });
    // A missing preview pin counts as success. Any other result fails, and a non-negative one
    // becomes E_FAIL so that callers testing the sign notice it.
    if (hr != S_OK && hr != CaptureNoPreviewPin) {
        m_previewBuilt = false;
        teardown();
        return hr < 0 ? hr : E_FAIL;
    }
    m_previewBuilt = true;
    return S_OK;
}

bool KVSCMOSWIN::start()
{
    if (m_running)
        return true;
    if (!m_previewBuilt || !m_callback)
        return false;
    const QSize size = frameSize();
    if (size.isEmpty())
        return false;
    // Must precede run: samples arrive on the streaming thread, which uses the size, buffer and
    // decoder set here.
    m_callback->prepare(size.width(), size.height());
    // A stream that does not run is a failure: the camera must not look open with
    // no frames coming.
    if (m_device->run() < 0) {
        m_device->stop();
        return false;
    }
    m_running = true;
    return true;
}

bool KVSCMOSWIN::stop()
{
    if (!m_running)
        return false;
    m_device->stop();
    m_running = false;
    return true;
}

// Also called when building the preview fails, so it does not test m_previewBuilt. The callback
// object stays until the next build replaces it.
void KVSCMOSWIN::teardown()
{
    if (m_device)
        m_device->teardown();
    m_previewBuilt = false;
}

// Unbinds only a source that was bound, which makes repeated calls harmless. The lists of sizes
// and fourccs are kept.
void KVSCMOSWIN::releaseInterfaces()
{
    if (m_device && m_sourceBound)
        m_device->unbindSource();
    m_sourceBound = false;
    m_builder = false;
    m_cameraControl = false;
    m_procAmp = false;
    m_captureConfig = false;
}

void KVSCMOSWIN::frameCallback(void *owner, int width, int height, uint8_t *buffer)
{
    auto *self = static_cast<KVSCMOSWIN *>(owner);
    if (height >= 2) {
        const size_t row = CSampleGrabberCB::frameBytes(width, 1);
        // Overwrites the last row in memory with the one before it. Rows run bottom-up, so this is
        // the top line of the picture: at 1920x1080, row 1078 is copied over row 1079, 5760 bytes.
        // A frame of one row has no neighbour to copy.
        std::memcpy(buffer + row * size_t(height - 1), buffer + row * size_t(height - 2), row);
    }
    // Emitted on the streaming thread with the reused buffer, so a receiver that runs later must
    // have its own copy of the pixels.
    emit self->imageCome(buffer, width, height);
}
