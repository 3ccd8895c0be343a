// The video writer and the frame decoder of the built network-camera library,
// bound as the program binds it; every file is read back with libavformat.
#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include "dorvisim.h"
#include "support/filesizelimit.h"
#include "support/videoprobe.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <cstring>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

// A top-down RGB frame (rows padded): a gradient with a bright square that moves
// with n, so that every frame differs from the one before.
QByteArray movingFrame(int width, int height, int n)
{
    QByteArray f(rowBytes(width) * height, '\0');
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<uint8_t *>(f.data()) + y * rowBytes(width);
        for (int x = 0; x < width; ++x) {
            const bool square = std::abs(x - (n * 7) % width) < width / 10 &&
                                std::abs(y - height / 2) < height / 10;
            row[x * 3 + 0] = square ? 250 : uint8_t(x * 200 / width);
            row[x * 3 + 1] = square ? 250 : uint8_t(y * 200 / height);
            row[x * 3 + 2] = square ? 250 : 60;
        }
    }
    return f;
}

QByteArray noiseFrame(int width, int height, std::mt19937 &random)
{
    QByteArray f(rowBytes(width) * height, '\0');
    for (char &c : f)
        c = char(random());
    return f;
}

// The bytes of an image in the decoder's layout: rows bottom first, B, G, R.
QImage fromBottomUpBgr(const QByteArray &frame, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        const auto *src = reinterpret_cast<const uint8_t *>(frame.constData()) +
                          (height - 1 - y) * rowBytes(width);
        uchar *dst = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3 + 0];
        }
    }
    return image;
}

// Mean and largest difference of two RGB888 images of one size, per byte.
QPair<double, int> difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const int d = std::abs(int(p[x]) - int(q[x]));
            sum += d;
            largest = std::max(largest, d);
        }
    }
    return {sum / (a.width() * a.height() * 3.0), largest};
}


// A JPEG of the given chroma layout (full-range 4:2:0 or 4:2:2) made by libavcodec's
// encoder: a flat grey with a coloured left half.
QByteArray encodeJpeg(int width, int height, AVPixelFormat format)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext *c = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *f = av_frame_alloc();
    AVPacket *pkt = av_packet_alloc();
    QByteArray jpeg;
    if (c && f && pkt) {
        c->width = width;
        c->height = height;
        c->pix_fmt = format;
        c->time_base = AVRational{1, 25};
        c->color_range = AVCOL_RANGE_JPEG;
        f->format = format;
        f->width = width;
        f->height = height;
        if (avcodec_open2(c, codec, nullptr) >= 0 && av_frame_get_buffer(f, 0) >= 0) {
            const int chromaRows = format == AV_PIX_FMT_YUVJ420P ? (height + 1) / 2 : height;
            for (int y = 0; y < height; ++y)
                std::memset(f->data[0] + y * f->linesize[0], 128, size_t(width));
            for (int y = 0; y < chromaRows; ++y) {
                for (int x = 0; x < (width + 1) / 2; ++x) {
                    const bool left = x < width / 4;
                    f->data[1][y * f->linesize[1] + x] = left ? 60 : 128;
                    f->data[2][y * f->linesize[2] + x] = left ? 200 : 128;
                }
            }
            if (avcodec_send_frame(c, f) >= 0 && avcodec_receive_packet(c, pkt) >= 0)
                jpeg = QByteArray(reinterpret_cast<const char *>(pkt->data), pkt->size);
        }
    }
    av_packet_free(&pkt);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return jpeg;
}

} // namespace

class TestDorviVideo : public QObject
{
    Q_OBJECT
private:
    SdkBinding sdk;
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    PFN_DorviSim_WriterBacklog backlog = nullptr;
    PFN_DorviSim_HoldEncoders holdEncoders = nullptr;

    // Until the writers encoded every frame they took (the writer never makes
    // its caller wait: a caller ahead of the encoder loses frames).
    bool waitForEncoders() const
    {
        QElapsedTimer since;
        since.start();
        while (backlog() > 0 && since.elapsed() < 60000)
            QThread::msleep(1);
        return backlog() == 0;
    }

    // Writes count frames every intervalMs from startMs, each after the encoder
    // took the one before; the frames taken.
    int writeFrames(DorviWriterHandle w, int width, int height, int count, uint32_t startMs,
                    uint32_t intervalMs)
    {
        int written = 0;
        for (int i = 0; i < count && waitForEncoders(); ++i) {
            const QByteArray f = movingFrame(width, height, i);
            if (sdk.dorvi_WriteVideo(w, reinterpret_cast<const uint8_t *>(f.constData()),
                                     startMs + uint32_t(i) * intervalMs) == S_OK)
                ++written;
        }
        return written;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(bindSdkLibraries(&sdk, QStringLiteral(OSTREL_BIN_DIR)));
        QVERIFY(sdk.dorvi_OpenVideo && sdk.dorvi_WriteVideo && sdk.dorvi_CloseVideo);
        QVERIFY(sdk.MJPGDecoderOpen && sdk.MJPGDecoderDecode && sdk.MJPGDecoderClose);
        backlog = reinterpret_cast<PFN_DorviSim_WriterBacklog>(
            sdk.networkLibrary->resolve("DorviSim_WriterBacklog"));
        holdEncoders = reinterpret_cast<PFN_DorviSim_HoldEncoders>(
            sdk.networkLibrary->resolve("DorviSim_HoldEncoders"));
        QVERIFY(backlog && holdEncoders);
        QVERIFY(dir.isValid());
    }

    // What a player sees: codec, size, frame count and a duration of count frames
    // at the pace they came; an odd side loses its last column or row.
    void writesPlayableH264_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("frameRate");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("1080p 60 at 30 fps")
            << 1920 << 1080 << 60 << 33 << 30 << "a.mp4" << QSize(1920, 1080);
        QTest::newRow("odd sides, 10 fps, rate 0")
            << 323 << 241 << 25 << 100 << 0 << "b.mp4" << QSize(322, 240);
        QTest::newRow("matroska by name")
            << 320 << 240 << 20 << 40 << 25 << "c.mkv" << QSize(320, 240);
    }
    void writesPlayableH264()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, count);
        QFETCH(int, intervalMs);
        QFETCH(int, frameRate);
        QFETCH(QString, name);
        QFETCH(QSize, stored);
        const QByteArray file = path(name).toUtf8();
        DorviWriterHandle w =
            sdk.dorvi_OpenVideo(width, height, frameRate, 0, 100, file.constData(), "libx264");
        QVERIFY(w);
        // Streaming began 40 s before the recording: the file still starts at 0.
        QCOMPARE(writeFrames(w, width, height, count, 40000, uint32_t(intervalMs)), count);
        sdk.dorvi_CloseVideo(w);

        const VideoProbe p = VideoProbe::read(path(name));
        QVERIFY(p.opened);
        QCOMPARE(p.codec, QString("h264"));
        QCOMPARE(QSize(p.width, p.height), stored);
        QCOMPARE(p.packets, count);
        QCOMPARE(p.decoded, count);
        QCOMPARE(p.decodeErrors, 0);
        const double expected = count * intervalMs / 1000.0;
        QVERIFY2(std::abs(p.durationSeconds - expected) <= intervalMs / 1000.0,
                 qPrintable(
                     QString("duration %1 s, expected %2 s").arg(p.durationSeconds).arg(expected)));
        QVERIFY(!p.ptsMs.isEmpty());
        QCOMPARE(*std::min_element(p.ptsMs.begin(), p.ptsMs.end()), qint64(0));
        if (name.endsWith(".mkv"))
            QVERIFY(p.container.contains("matroska"));
        else
            QVERIFY(p.container.contains("mp4"));
    }

    // Irregular frame times are kept; a time that does not advance steps past the
    // one before, so no two frames share a time.
    void keepsTheFrameTimes()
    {
        const QByteArray file = path("times.mp4").toUtf8();
        DorviWriterHandle w =
            sdk.dorvi_OpenVideo(160, 120, 30, 0, 100, file.constData(), "libx264");
        QVERIFY(w);
        const uint32_t times[] = {5000, 5040, 5140, 5140, 5100, 5400};
        for (int i = 0; i < 6; ++i) {
            const QByteArray f = movingFrame(160, 120, i);
            QCOMPARE(
                sdk.dorvi_WriteVideo(w, reinterpret_cast<const uint8_t *>(f.constData()), times[i]),
                S_OK);
        }
        sdk.dorvi_CloseVideo(w);
        VideoProbe p = VideoProbe::read(path("times.mp4"));
        std::sort(p.ptsMs.begin(), p.ptsMs.end());
        QCOMPARE(p.ptsMs, (QList<qint64>{0, 40, 140, 141, 142, 400}));
    }

    // The encoder is behind (held): the writer takes what its queue holds and
    // leaves the rest out at once (S_FALSE), never making the caller wait; once
    // the encoder caught up it takes frames again. The frames taken keep their
    // times, so the file lasts as long as the recording did, gaps included.
    void leavesOutWhatTheEncoderCannotTake_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("queue");
        QTest::newRow("small frames: 16") << 320 << 240 << 16;
        QTest::newRow("5 MP: 16") << 2592 << 1944 << 16;
        QTest::newRow("20 MP: 6") << 5440 << 3648 << 6;
    }
    void leavesOutWhatTheEncoderCannotTake()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, queue);
        const QByteArray file = path(QStringLiteral("behind%1.mp4").arg(width)).toUtf8();
        DorviWriterHandle w =
            sdk.dorvi_OpenVideo(width, height, 15, 0, 100, file.constData(), "libx264");
        QVERIFY(w);
        const QByteArray f = movingFrame(width, height, 1);
        const auto *pixels = reinterpret_cast<const uint8_t *>(f.constData());
        holdEncoders(1);
        QList<SdkResult> results;
        for (int i = 0; i < queue + 3; ++i)
            results << sdk.dorvi_WriteVideo(w, pixels, uint32_t(i * 50));
        holdEncoders(0);
        QVERIFY(waitForEncoders());
        const SdkResult later = sdk.dorvi_WriteVideo(w, pixels, uint32_t((queue + 3) * 50));
        sdk.dorvi_CloseVideo(w);
        QList<SdkResult> expected;
        for (int i = 0; i < queue + 3; ++i)
            expected << (i < queue ? S_OK : S_FALSE);
        QCOMPARE(results, expected);
        QCOMPARE(later, S_OK);

        VideoProbe p = VideoProbe::read(path(QStringLiteral("behind%1.mp4").arg(width)));
        QCOMPARE(p.packets, queue + 1);
        QCOMPARE(p.decoded, queue + 1);
        std::sort(p.ptsMs.begin(), p.ptsMs.end());
        QCOMPARE(p.ptsMs.last(), qint64((queue + 3) * 50));
        // From the first frame to one mean interval past the last.
        const double span = (queue + 3) * 0.05;
        QVERIFY2(std::abs(p.durationSeconds - (span + span / queue)) <= 0.002,
                 qPrintable(QString::number(p.durationSeconds)));
    }

    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("codec");
        QTest::newRow("folder missing") << dir.filePath("none/x.mp4") << 320 << "libx264";
        QTest::newRow("unwritable folder") << "/proc/x.mp4" << 320 << "libx264";
        QTest::newRow("unknown codec") << dir.filePath("u.mp4") << 320 << "nocodec";
        QTest::newRow("no width") << dir.filePath("z.mp4") << 0 << "libx264";
    }
    void refusesWhatItCannotWrite()
    {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(QString, codec);
        const QByteArray name = file.toUtf8();
        const QByteArray codecName = codec.toUtf8();
        QVERIFY(
            !sdk.dorvi_OpenVideo(width, 240, 25, 0, 100, name.constData(), codecName.constData()));
        // A handle the library never made is refused, not followed.
        int notAWriter = 0;
        const uint8_t pixel[4] = {};
        QVERIFY(sdk.dorvi_WriteVideo(reinterpret_cast<DorviWriterHandle>(&notAWriter), pixel, 0) <
                0);
        sdk.dorvi_CloseVideo(reinterpret_cast<DorviWriterHandle>(&notAWriter));
    }

    // The disk fills during a recording: the writer says so, refuses what follows,
    // and the file written so far plays.
    void diskFullLeavesPlayableFile()
    {
        const int width = 640, height = 480;
        const QByteArray file = path("full.mp4").toUtf8();
        std::mt19937 random(7);
        int accepted = 0;
        SdkResult refusal = S_OK;
        {
            FileSizeLimit limit(3 * 1024 * 1024);
            DorviWriterHandle w =
                sdk.dorvi_OpenVideo(width, height, 25, 0, 100, file.constData(), "libx264");
            QVERIFY(w);
            for (int i = 0; i < 400 && refusal == S_OK && waitForEncoders(); ++i) {
                const QByteArray f = noiseFrame(width, height, random);
                refusal = sdk.dorvi_WriteVideo(w, reinterpret_cast<const uint8_t *>(f.constData()),
                                               uint32_t(i * 40));
                accepted += refusal == S_OK;
            }
            // The full disk surfaces once the encoder reached it.
            QVERIFY(waitForEncoders());
            const QByteArray f = noiseFrame(width, height, random);
            QCOMPARE(
                sdk.dorvi_WriteVideo(w, reinterpret_cast<const uint8_t *>(f.constData()), 99999),
                DORVI_E_DISK_FULL);
            sdk.dorvi_CloseVideo(w);
        }
        QCOMPARE(refusal, DORVI_E_DISK_FULL);
        QVERIFY(accepted > 5);
        const VideoProbe p = VideoProbe::read(path("full.mp4"));
        QVERIFY(p.opened);
        QCOMPARE(p.codec, QString("h264"));
        QVERIFY2(p.packets > 0 && p.packets <= accepted,
                 qPrintable(QString("%1 stored of %2").arg(p.packets).arg(accepted)));
        QCOMPARE(p.decoded, p.packets);
        QCOMPARE(p.decodeErrors, 0);
        QVERIFY(QFileInfo(path("full.mp4")).size() <= 3 * 1024 * 1024);
    }

    // A JPEG made by Qt comes back as the same picture, bottom row first in B, G, R.
    void decodesJpeg_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("even") << QSize(64, 48);
        QTest::newRow("odd width, padded rows") << QSize(63, 47);
    }
    void decodesJpeg()
    {
        QFETCH(QSize, size);
        QImage source(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                source.setPixel(
                    x, y, y < size.height() / 2 ? qRgb(200, 30, 40) : qRgb(20, 40 + x * 2, 220));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&buffer, "JPG", 95));

        DorviDecoderHandle d = sdk.MJPGDecoderOpen(DORVI_FOURCC_MJPG, size.width(), size.height());
        QVERIFY(d);
        QByteArray frame(rowBytes(size.width()) * size.height(), '\x5a');
        QVERIFY(sdk.MJPGDecoderDecode(d, jpeg.constData(), jpeg.size(), frame.data()) >= 0);
        // Against Qt's own reading of the file: two JPEG decoders agree but for
        // rounding and the smoothing of the subsampled colours at the edge.
        const QImage qtRead = QImage::fromData(jpeg, "JPG").convertToFormat(QImage::Format_RGB888);
        const auto diff = difference(fromBottomUpBgr(frame, size.width(), size.height()), qtRead);
        QVERIFY2(diff.first < 2.5 && diff.second < 64,
                 qPrintable(QString("mean %1, largest %2").arg(diff.first).arg(diff.second)));
        // Damaged data and a picture of another size give no picture.
        QVERIFY(sdk.MJPGDecoderDecode(d, jpeg.constData(), 40, frame.data()) < 0);
        QByteArray other;
        QBuffer otherBuffer(&other);
        otherBuffer.open(QIODevice::WriteOnly);
        source.scaled(size * 2).save(&otherBuffer, "JPG");
        QVERIFY(sdk.MJPGDecoderDecode(d, other.constData(), other.size(), frame.data()) < 0);
        sdk.MJPGDecoderClose(d);
    }

    // The decoder writes the bitmap and nothing past it, at every width: the colour
    // conversion's vector code writes whole blocks, past the end of a row whose width
    // is 8 above a multiple of 16 (424x240 is a common camera mode).
    void staysInsideTheFrame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("format");
        const QList<QSize> sizes = {{8, 8},   {24, 16},  {40, 16},   {56, 16},   {72, 24},
                                    {424, 240}, {1944, 16}, {648, 486}, {640, 480}, {17, 9}};
        for (const QSize &size : sizes) {
            using Layout = QPair<const char *, int>;
            for (const Layout &layout : {Layout("4:2:0", int(AV_PIX_FMT_YUVJ420P)),
                                         Layout("4:2:2", int(AV_PIX_FMT_YUVJ422P))}) {
                QTest::addRow("%dx%d %s", size.width(), size.height(), layout.first)
                    << size.width() << size.height() << layout.second;
            }
        }
    }
    void staysInsideTheFrame()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, format);
        const QByteArray jpeg = encodeJpeg(width, height, AVPixelFormat(format));
        QVERIFY(!jpeg.isEmpty());
        DorviDecoderHandle d = sdk.MJPGDecoderOpen(DORVI_FOURCC_MJPG, width, height);
        QVERIFY(d);
        const auto closeAtEnd = qScopeGuard([&] { sdk.MJPGDecoderClose(d); });
        // The bitmap, then guard bytes that must stay as they are.
        const int bytes = rowBytes(width) * height;
        const int guard = 256;
        std::vector<uint8_t> frame(size_t(bytes + guard), 0xa5);
        QVERIFY(sdk.MJPGDecoderDecode(d, jpeg.constData(), jpeg.size(), frame.data()) >= 0);
        for (int i = bytes; i < bytes + guard; ++i)
            QVERIFY2(frame[size_t(i)] == 0xa5, qPrintable(QString("byte %1 past the frame written")
                                                               .arg(i - bytes)));
        // The picture is whole: the grey right half reaches the last column of the
        // top row (the last row of the bitmap) and of the bottom row.
        for (int row : {0, height - 1}) {
            const uint8_t *last = frame.data() + row * rowBytes(width) + (width - 1) * 3;
            QVERIFY2(std::abs(last[0] - 128) < 8 && std::abs(last[1] - 128) < 8 &&
                         std::abs(last[2] - 128) < 8,
                     qPrintable(QString("%1 %2 %3").arg(last[0]).arg(last[1]).arg(last[2])));
        }
    }

    void refusesUnknownDecoders()
    {
        QVERIFY(!sdk.MJPGDecoderOpen(DORVI_FOURCC('Y', 'U', 'Y', '2'), 64, 48));
        QVERIFY(!sdk.MJPGDecoderOpen(DORVI_FOURCC_MJPG, 0, 48));
        int notADecoder = 0;
        char frame[16];
        QVERIFY(sdk.MJPGDecoderDecode(reinterpret_cast<DorviDecoderHandle>(&notADecoder), frame, 16,
                                      frame) < 0);
    }

    // An H.264 stream in Annex B form (the writer's raw output), one access unit a
    // sample as a capture pin delivers it: every picture comes back.
    void decodesH264()
    {
        const int width = 320, height = 240, count = 12;
        const QByteArray file = path("raw.h264").toUtf8();
        DorviWriterHandle w =
            sdk.dorvi_OpenVideo(width, height, 25, 0, 100, file.constData(), "libx264");
        QVERIFY(w);
        QCOMPARE(writeFrames(w, width, height, count, 0, 40), count);
        sdk.dorvi_CloseVideo(w);

        DorviDecoderHandle d = sdk.MJPGDecoderOpen(DORVI_FOURCC_H264, width, height);
        QVERIFY(d);
        QByteArray frame(rowBytes(width) * height, '\0');
        int pictures = 0;
        const QList<QByteArray> samples = VideoProbe::samples(path("raw.h264"));
        QCOMPARE(samples.size(), count);
        for (const QByteArray &sample : samples)
            pictures +=
                sdk.MJPGDecoderDecode(d, sample.constData(), sample.size(), frame.data()) >= 0;
        sdk.MJPGDecoderClose(d);
        QCOMPARE(pictures, count); // one picture a sample, none held back
        // The last picture is one of the stream's, as a player decodes it.
        const QImage last = fromBottomUpBgr(frame, width, height);
        double closest = 255;
        for (const QImage &shown : VideoProbe::read(path("raw.h264"), true).frames)
            closest = std::min(closest, difference(last, shown).first);
        QVERIFY2(closest < 2.0, qPrintable(QString::number(closest)));
    }
};

QTEST_GUILESS_MAIN(TestDorviVideo)
#include "tst_dorvivideo.moc"
