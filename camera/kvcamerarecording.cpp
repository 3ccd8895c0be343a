// KvCamera's recorder: the recording toggle, the file name of the save rule, the
// frame feed with its time stamps and the recording-time text. The frames go to
// the network library's video file writer (_OpenVideo, _WriteVideo, _CloseVideo).
//
// recordMutex guards recording, videoWriter and videoSize: frames may arrive on
// another thread than the GUI thread that starts and stops. The signals are
// emitted after the lock is released.
#include "camera/kvcamera.h"

#include "base/i18n.h"
#include "base/sdkbinding.h"
#include "base/settingshelpers.h"
#include "base/shellcodes.h"
#include "camera/kvcamerahost.h"

#include <QMutexLocker>

#include <chrono>

namespace {

// The encoder every recording uses, and the writer's best quality.
constexpr const char *videoCodec = "libx264";
constexpr int videoQuality = 100;

} // namespace

qint64 KvCamera::recordClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool KvCamera::isRecording()
{
    QMutexLocker lock(&recordMutex);
    return recording;
}

QString KvCamera::nextVideoPath()
{
    const QString path = cameraHost()->makeSavePath(true);
    if (path.isEmpty())
        emit sendEvent(EventWarning, WarningMakePath);
    return path;
}

void KvCamera::startRecording(int width, int height)
{
    if (isRecording()) {
        stopRecording();
        return;
    }
    const QString path = nextVideoPath();
    if (path.isEmpty())
        return;
    // The rate is a hint for the encoder; the frame times set the file's pace.
    const QByteArray file = path.toUtf8();
    DorviWriterHandle writer = nullptr;
    if (sdkBinding && sdkBinding->dorvi_OpenVideo)
        writer = sdkBinding->dorvi_OpenVideo(width, height, int(meanFrameRate), 0, videoQuality,
                                             file.constData(), videoCodec);
    if (!writer) {
        emit startedRecVideo(1);
        return;
    }
    {
        QMutexLocker lock(&recordMutex);
        videoWriter = writer;
        videoSize = QSize(width, height);
        recording = true;
        videoPath = path;
    }
    recordStart = recordClockMs();
    emit startedRecVideo(0);
}

void KvCamera::stopRecording()
{
    bool closed = false;
    QString path;
    {
        QMutexLocker lock(&recordMutex);
        recording = false;
        if (videoWriter) {
            sdkBinding->dorvi_CloseVideo(videoWriter);
            videoWriter = nullptr;
            closed = true;
        }
        path = videoPath;
    }
    if (closed)
        emit stopedRecVideo(0, path);
}

void KvCamera::writeVideoFrame(const void *pixels, int width, int height)
{
    int flag = 0;
    QString path;
    {
        QMutexLocker lock(&recordMutex);
        if (!recording || !videoWriter)
            return;
        if (QSize(width, height) == videoSize) {
            // Stream time: frames count from the start of streaming.
            const SdkResult r = sdkBinding->dorvi_WriteVideo(
                videoWriter, static_cast<const uint8_t *>(pixels), uint32_t(streamClock.elapsed()));
            if (r >= 0)
                return;
            flag = 1; // the writer refused it (disk full): what was written is kept
        }
        // Either way the recording ends here; a frame of another size never
        // reaches the writer, whose file keeps the size it began with.
        sdkBinding->dorvi_CloseVideo(videoWriter);
        videoWriter = nullptr;
        recording = false;
        path = videoPath;
    }
    emit stopedRecVideo(flag, path);
}

QString KvCamera::recordInfoText()
{
    if (!isRecording())
        return QString();
    const qint64 elapsedMs = std::max<qint64>(0, recordClockMs() - recordStart);
    int minutes = 0, seconds = 0, ms = 0, us = 0;
    splitMicroseconds(uint64_t(elapsedMs) * 1000u, minutes, seconds, ms, us);
    const QByteArray label = i18nText("ids_record").toUtf8();
    return QString::asprintf("%s: %.2d:%.2d", label.constData(), minutes, seconds);
}
