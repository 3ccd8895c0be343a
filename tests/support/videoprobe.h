#pragma once

#include <QImage>
#include <QList>
#include <QString>

// A video file read back with libavformat and libavcodec, as a player reads it.
struct VideoProbe
{
    bool opened = false;
    QString container; // the demuxer's name, "mov,mp4,m4a,3gp,3g2,mj2" for MP4
    QString codec;     // "h264"
    int width = 0;
    int height = 0;
    double durationSeconds = 0; // the container's duration
    int packets = 0;            // frames stored
    int decoded = 0;            // frames that decoded
    int decodeErrors = 0;
    QList<qint64> ptsMs; // presentation times of the stored frames, in order of storage
    QImage lastFrame;    // the last decoded frame as RGB888
    QImage firstFrame;
    QList<QImage> frames; // every decoded frame, when asked for

    static VideoProbe read(const QString &path, bool keepFrames = false);
    // The stored frames' data in order of storage (one compressed sample each).
    static QList<QByteArray> samples(const QString &path);
};
