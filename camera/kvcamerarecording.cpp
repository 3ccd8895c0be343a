// KvCamera's recorder: the recording toggle, the file name of the save rule, the
// frame feed with its time stamps and the recording-time text. The frames go to
// the network library's video file writer (_OpenVideo, _WriteVideo, _CloseVideo).
//
// recordMutex guards recording, videoWriter, videoSize and videoDropped: frames
// may arrive on another thread than the GUI thread that starts and stops. The
// frame road never waits for the encoder: _WriteVideo copies the frame or leaves
// it out (counted and shown). Stop returns at once: the file is finished off the
// GUI thread (the status bar says so meanwhile), and stopedRecVideo comes when it
// is complete. The signals are emitted after the lock is released.
#include "camera/kvcamera.h"

#include "base/i18n.h"
#include "base/sdkbinding.h"
#include "base/settingshelpers.h"
#include "base/shellcodes.h"
#include "camera/kvcamerahost.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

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
    // The rate chooses the encoder's preset; the frame times set the file's pace.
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
        videoDropped = 0;
        recording = true;
        videoPath = path;
    }
    recordStart = recordClockMs();
    emit startedRecVideo(0);
}

void KvCamera::stopRecording()
{
    DorviWriterHandle writer = nullptr;
    QString path;
    {
        QMutexLocker lock(&recordMutex);
        recording = false;
        std::swap(writer, videoWriter);
        path = videoPath;
    }
    if (writer) {
        const PFN_dorvi_CloseVideo closeVideo = sdkBinding->dorvi_CloseVideo;
        finishVideoFile(path, 0, [closeVideo, writer] { closeVideo(writer); });
    }
}

void KvCamera::finishVideoFile(const QString &path, int flag, std::function<void()> finish)
{
    {
        std::lock_guard<std::mutex> lock(finishMutex);
        finishingFiles.append(path);
        // One file after another, in the order the recordings stopped.
        const QFuture<void> before = finishingTask;
        finishingTask = QtConcurrent::run([this, before, finish, flag, path] {
            QFuture<void>(before).waitForFinished();
            finish();
            {
                std::lock_guard<std::mutex> done(finishMutex);
                finishedFiles.append({flag, path});
            }
            QMetaObject::invokeMethod(this, &KvCamera::deliverFinishedVideos,
                                      Qt::QueuedConnection);
        });
    }
    emit recordingFinishing(path);
}

void KvCamera::deliverFinishedVideos()
{
    QList<QPair<int, QString>> done;
    {
        std::lock_guard<std::mutex> lock(finishMutex);
        done.swap(finishedFiles);
        for (const auto &file : done)
            finishingFiles.removeOne(file.second);
    }
    for (const auto &file : done)
        emit stopedRecVideo(file.first, file.second);
}

bool KvCamera::isFinishingVideo()
{
    std::lock_guard<std::mutex> lock(finishMutex);
    return !finishingFiles.isEmpty();
}

void KvCamera::waitForVideoFiles()
{
    QFuture<void> task;
    {
        std::lock_guard<std::mutex> lock(finishMutex);
        task = finishingTask;
    }
    task.waitForFinished();
    deliverFinishedVideos();
}

void KvCamera::writeVideoFrame(const void *pixels, int width, int height, qint64 timeMs)
{
    int flag = 0;
    QString path;
    DorviWriterHandle ended = nullptr;
    {
        QMutexLocker lock(&recordMutex);
        if (!recording || !videoWriter)
            return;
        if (QSize(width, height) == videoSize) {
            // Stream time: frames count from the start of streaming.
            const qint64 ms = timeMs >= 0 ? timeMs : streamClock.elapsed();
            const SdkResult r = sdkBinding->dorvi_WriteVideo(
                videoWriter, static_cast<const uint8_t *>(pixels), uint32_t(ms));
            if (r == S_FALSE)
                ++videoDropped; // the encoder is behind: this frame is left out
            if (r >= 0)
                return;
            flag = 1; // the writer refused it (disk full): what was written is kept
        }
        // Either way the recording ends here; a frame of another size never
        // reaches the writer, whose file keeps the size it began with.
        std::swap(ended, videoWriter);
        recording = false;
        path = videoPath;
    }
    const PFN_dorvi_CloseVideo closeVideo = sdkBinding->dorvi_CloseVideo;
    finishVideoFile(path, flag, [closeVideo, ended] { closeVideo(ended); });
}

QString KvCamera::recordInfoText()
{
    qint64 dropped = 0;
    {
        QMutexLocker lock(&recordMutex);
        if (!recording) {
            lock.unlock();
            std::lock_guard<std::mutex> finishing(finishMutex);
            if (finishingFiles.isEmpty())
                return QString();
            return i18nFormat("ids_recordfinishing",
                              {QFileInfo(finishingFiles.first()).fileName()});
        }
        dropped = videoDropped;
    }
    const qint64 elapsedMs = std::max<qint64>(0, recordClockMs() - recordStart);
    int minutes = 0, seconds = 0, ms = 0, us = 0;
    splitMicroseconds(uint64_t(elapsedMs) * 1000u, minutes, seconds, ms, us);
    const QByteArray label = i18nText("ids_record").toUtf8();
    QString text = QString::asprintf("%s: %.2d:%.2d", label.constData(), minutes, seconds);
    if (dropped > 0)
        text += QStringLiteral(", ") + i18nFormat("ids_recorddropped", {QString::number(dropped)});
    return text;
}
