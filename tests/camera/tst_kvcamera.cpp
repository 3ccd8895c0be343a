/*
 * Drives the camera base class by calling its methods and slots directly, then checks what comes
 * out: signals caught by QSignalSpy, texts, and the calls a FakeCameraHost records. The camera is
 * not handed that host: a test declares it before the camera and sets its fields, and the camera's
 * requests for settings, paths and views arrive there. RecordingCamera overrides virtuals where a
 * camera kind matters, and fillFrame supplies pixels in place of a device.
 */
#include "camera/kvcamera.h"

#include "support/fakecamerahost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fitsio.h>

#include <vector>

using ResolutionList = QList<QPair<int, int>>;

namespace {

// A kind that overrides two slots whose panels send a bool.
class RecordingCamera : public KvCamera
{
public:
    int wbClicks = 0;
    int captureClicks = 0;
    // Starts at a code the test does not send, so a missing signal is noticed.
    int hideCode = -1;
    // Index 1 is half size. Index 2 answers 0.0, for the case in saveImageRoutes where the ratio
    // cannot be divided by.
    double ratios[3] = {1.0, 0.5, 0.0};
    void onWBClicked(bool) override { ++wbClicks; }
    void onCaptureImageClicked(bool) override { ++captureClicks; }
    void onPanelHideStatusChanged(int code) override { hideCode = code; }
    double resolutionRatio(int index) override
    {
        return index >= 0 && index < 3 ? ratios[index] : 1.0;
    }
    float temperature() override { return reading; }
    // Starts at the base camera's own answer, for which baseAnswers expects an empty text.
    float reading = -999.0f;
};

class FakePanel : public QObject
{
    Q_OBJECT
signals:
    void wbClicked(bool);
    void snapClicked(bool);
    void panelHidden(int);
};

// Gives the camera a picture to read. The buffer is laid out as 24-bit rows padded to 4 bytes
// whatever bits says, since bits goes into the header alone: a 64-bit camera still has an 8-bit
// picture in frameData. For w = 7 a row is (168 + 31) >> 3 = 24 bytes.
void fillFrame(KvCamera &cam, std::vector<uint8_t> &buffer, int w, int h, int bits)
{
    buffer.assign(size_t(((w * 24 + 31) >> 3) & ~3) * size_t(h), 0);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint8_t(i * 7);
    // The camera gets a bare pointer into the caller's vector, so the vector must not be resized
    // or destroyed while the camera may still read the frame.
    cam.frameData = buffer.data();
    cam.frameHeader.biWidth = w;
    cam.frameHeader.biHeight = h;
    cam.frameHeader.biBitCount = uint16_t(bits);
}

} // namespace

class TestKvCamera : public QObject
{
    Q_OBJECT
private slots:
    void baseAnswers()
    {
        KvCamera cam;
        QCOMPARE(cam.cameraType(), 0);
        QVERIFY(cam.open() != 0); // a base camera never streams
        QCOMPARE(cam.temperature(), -999.0f);
        QCOMPARE(cam.temperatureText(true), QString());
        QCOMPARE(cam.exportConfig("x.ini"), E_NOTIMPL);
        QVERIFY(cam.statusText().contains("0.0"));
        // 40 is the size of a BITMAPINFOHEADER, which its biSize field has to state.
        QCOMPARE(cam.frameHeader.biSize, 40u);
        QCOMPARE(int(cam.frameHeader.biBitCount), 24);
        cam.applyParams(new CameraParamBlock); // frees it
    }

    // Panels' signals reach the kind's override through the base's slot.
    void overridesReceivePanelSignals()
    {
        RecordingCamera cam;
        FakePanel panel;
        KvCamera *base = &cam;
        connect(&panel, &FakePanel::wbClicked, base, &KvCamera::onWBClicked);
        connect(&panel, &FakePanel::snapClicked, base, &KvCamera::onCaptureImageClicked);
        connect(&panel, &FakePanel::panelHidden, base, &KvCamera::onPanelHideStatusChanged);
        // Sender and receiver live in one thread, so each emit runs the slot before it returns and
        // the counts can be checked straight away.
        emit panel.wbClicked(true);
        emit panel.snapClicked(false);
        emit panel.panelHidden(14);
        QCOMPARE(cam.wbClicks, 1);
        QCOMPARE(cam.captureClicks, 1);
        QCOMPARE(cam.hideCode, 14);
    }

    void slider_data()
    {
        QTest::addColumn<int>("minUs");
        QTest::addColumn<int>("maxUs");
        QTest::addColumn<int>("sliderMin");
        QTest::addColumn<int>("sliderMax");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("us");
        // The rows follow a cube law: 1000 is half of 2000 and gives an eighth of 2000000, which
        // is 250000.
        QTest::newRow("middle") << 100 << 2000000 << 74 << 2000 << 1000 << 250000;
        // By the cube law position 74 would come to about 101, so the ends have to be answered
        // with the limits themselves.
        QTest::newRow("low end exact") << 100 << 2000000 << 74 << 2000 << 74 << 100;
        QTest::newRow("high end exact") << 100 << 2000000 << 74 << 2000 << 2000 << 2000000;
        QTest::newRow("below the low end raised") << 100 << 2000000 << 74 << 2000 << 3 << 100;
        // 700 us are 0 whole milliseconds, so the slider's maximum falls below its minimum of 1
        // and the position gives the upper limit.
        QTest::newRow("range below 1 ms") << 10 << 700 << 1 << 0 << 5 << 700;
    }
    void slider()
    {
        QFETCH(int, minUs);
        QFETCH(int, maxUs);
        QFETCH(int, sliderMin);
        QFETCH(int, sliderMax);
        QFETCH(int, position);
        QFETCH(int, us);
        KvCamera cam;
        // No row expects -1, so an output that is not written fails the comparison.
        int lo = -1, hi = -1;
        cam.setExpTimeRange(minUs, maxUs, &lo, &hi);
        QCOMPARE(lo, sliderMin);
        QCOMPARE(hi, sliderMax);
        QCOMPARE(cam.sliderToExpTime(position), us);
        // The way back need not return the same position (3 was raised to the low end), but it
        // must stay on the slider. The bounds are sorted because one row has them reversed.
        const int back = cam.expTimeToSlider(us);
        QVERIFY(back >= std::min(sliderMin, sliderMax) && back <= std::max(sliderMin, sliderMax));
    }

    void logExposure()
    {
        int v = 1000;
        // The value becomes a whole power of two in seconds: log2(0.001) is about -9.97, cut to
        // -9. Going back, 2^-9 s is 1953 us, so the round trip is not exact.
        microsecondsToLog2(v);
        QCOMPARE(v, -9);
        log2ToMicroseconds(v);
        QCOMPARE(v, 1953);
    }

    void maxResolution_data()
    {
        QTest::addColumn<ResolutionList>("list");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // Width alone decides; on a tie the earlier entry stays, so 2592 x 1600 does not replace
        // 2592 x 1944.
        QTest::newRow("first of the widest")
            << ResolutionList{{640, 480}, {2592, 1944}, {2592, 1600}} << 2592 << 1944;
        QTest::newRow("empty") << ResolutionList{} << 0 << 0;
        // A width must exceed 0 to be taken, so the height 7 is not reported either.
        QTest::newRow("no positive width") << ResolutionList{{0, 7}} << 0 << 0;
    }
    void maxResolution()
    {
        // The alias is needed here: QFETCH is a macro, and the comma in QPair<int, int> would
        // split its arguments.
        QFETCH(ResolutionList, list);
        QFETCH(int, w);
        QFETCH(int, h);
        KvCamera cam;
        cam.resolutions = list;
        QCOMPARE(cam.maxResolution(), qMakePair(w, h));
    }

    void temperatureShown()
    {
        RecordingCamera cam;
        cam.reading = -7.5f;
        QCOMPARE(cam.temperatureText(false), QString("-7.5"));
    }

    // Count limit 5: five images, the fifth followed by the end; a sixth step ends only.
    void timedCaptureCountLimit()
    {
        FakeCameraHost host;
        host.count = 5;
        KvCamera cam;
        std::vector<uint8_t> buf;
        fillFrame(cam, buf, 7, 5, 24);
        QSignalSpy spy(&cam, &KvCamera::imageAutoCaptured);
        cam.setAutoCapture(true);
        // With no timer running, the loop below is what takes the steps.
        QVERIFY(!cam.autoCaptureTimer);
        for (int i = 0; i < 6; ++i)
            cam.autoCaptureFrame();
        // Five images, the null image that follows the fifth, and another from the sixth step: 5 +
        // 1 + 1 = 7.
        QCOMPARE(spy.count(), 7);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!spy.at(i).at(0).value<QImage>().isNull());
        QCOMPARE(spy.at(4).at(0).value<QImage>().size(), QSize(7, 5));
        QVERIFY(spy.at(5).at(0).value<QImage>().isNull());
        QVERIFY(spy.at(6).at(0).value<QImage>().isNull());
        // The sixth step did not raise the count past the limit.
        QCOMPARE(cam.autoCaptureInfoText(), QString(": 5/5; 00:00:00"));
    }

    void timedCaptureTimerAndTexts()
    {
        FakeCameraHost host;
        host.interval = 0.5;
        host.totalTime = 2;
        KvCamera cam;
        std::vector<uint8_t> buf;
        fillFrame(cam, buf, 3, 2, 24);
        cam.setAutoCapture(true);
        QVERIFY(cam.autoCaptureTimer);
        // The host gives seconds, the timer takes milliseconds: 0.5 becomes 500.
        QCOMPARE(cam.autoCaptureTimer->interval(), 500);
        QSignalSpy spy(&cam, &KvCamera::imageAutoCaptured);
        // The timer cannot add steps of its own here, because the event loop does not run between
        // these calls.
        for (int i = 0; i < 4; ++i)
            cam.autoCaptureFrame();
        // Whole-second steps of a 0.5 s interval are 0: the time limit never ends it.
        QCOMPARE(spy.count(), 4);
        // Progress is set by hand to reach the texts: 75 seconds read as 00:01:15.
        cam.autoCaptureCount = 3;
        cam.autoCaptureElapsed = 75;
        host.totalTime = 0;
        host.count = 10;
        QCOMPARE(cam.autoCaptureInfoText(), QString(": 3/10; 00:01:15"));
        // A time limit replaces the count limit in the text, though count is still 10. 3725
        // seconds are 1 h 2 min 5 s, shown as hours and minutes.
        host.totalTime = 3725;
        QCOMPARE(cam.autoCaptureInfoText(), QString(": 3; 00:01:15/01:02"));
        cam.setAutoCapture(false);
        QVERIFY(!cam.autoCaptureTimer);
        QCOMPARE(cam.autoCaptureInfoText(), QString());
    }

    // One request serves one frame; high-bit-depth ROI saves read the 8-bit picture.
    void requestSinksServeOnce()
    {
        FakeCameraHost host;
        KvCamera cam;
        std::vector<uint8_t> buf;
        fillFrame(cam, buf, 7, 5, 64);
        QSignalSpy captured(&cam, &KvCamera::imageCaptured);
        QSignalSpy roi(&cam, &KvCamera::imageRoiSave);
        // Packed 16-bit RGB, three samples per pixel; the captured image is RGBX64, with four.
        std::vector<uint16_t> wide(7 * 5 * 3, 40000);
        // The flag is the request. The first call uses it up, so the second emits nothing.
        cam.capturePending = true;
        cam.emitCapturedImage(wide.data(), 7, 5);
        cam.emitCapturedImage(wide.data(), 7, 5);
        QCOMPARE(captured.count(), 1);
        QCOMPARE(captured.at(0).at(0).value<QImage>().format(), QImage::Format_RGBX64);

        // Arms the ROI save: the name and rectangle are kept in the camera, and the host is told
        // the rectangle.
        cam.onCaptureRoiImageClicked("cells", QRect(1, 2, 3, 2));
        QCOMPARE(host.auxRects.value(0), qMakePair(int(AuxRectSaveRoi), QRect(1, 2, 3, 2)));
        cam.saveRoiImage(cam.frameData, cam.saveRoi, cam.roiClassName);
        cam.saveRoiImage(cam.frameData, cam.saveRoi, cam.roiClassName);
        QCOMPARE(roi.count(), 1);
        // The crop's first pixel is frame byte 2 * 24 + 3 = 51, filled with 51 * 7 = 357, which
        // wraps to 101.
        const QImage crop = roi.at(0).at(0).value<QImage>();
        QCOMPARE(crop.size(), QSize(3, 2));
        QCOMPARE(crop.format(), QImage::Format_RGB888);
        QCOMPARE(roi.at(0).at(1).toString(), QString("cells"));
        // Pixel (1, 2) of a 7-wide frame: row 2 of 24 bytes, column 1.
        QCOMPARE(qRed(crop.pixel(0, 0)), int(uint8_t((2 * 24 + 3) * 7)));

        // Disabling prediction has to hide its rectangle, so the flag reaches the host inverted.
        cam.onClickedPredictEnable(false);
        QCOMPARE(host.auxHidden.value(0), qMakePair(int(AuxRectPredict), true));
    }

    void viewSink()
    {
        FakeCameraHost host;
        KvCamera cam;
        uint8_t px[12] = {};
        // View types 1 and -1 take no frames, 2 and 0 do, hence two shown out of four calls.
        host.viewType = 1;
        cam.showFrameInView(px, 2, 2);
        host.viewType = -1;
        cam.showFrameInView(px, 2, 2);
        QCOMPARE(host.framesShown, 0);
        host.viewType = 2;
        cam.showFrameInView(px, 2, 2);
        host.viewType = 0;
        cam.showFrameInView(px, 2, 2);
        QCOMPARE(host.framesShown, 2);
    }

    void saveImageRoutes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("resPre");
        QTest::addColumn<int>("resSnap");
        QTest::addColumn<bool>("layer");
        QTest::addColumn<int>("shapes"); // -1: written as FITS, no snapshot call
        QTest::addColumn<double>("resolution");
        QTest::addColumn<bool>("written");
        // The suffix picks the writer, and the match is case-sensitive: the next row differs in
        // that and ends up at the image writer.
        QTest::newRow("fits") << "a.fits" << 0 << 0 << true << -1 << 0.0 << true;
        // The image writer knows no "FITS" format, so nothing is written.
        QTest::newRow("upper-case FITS is an image")
            << "b.FITS" << 0 << 0 << true << int(KvCameraHost::SnapshotShapes::Layer) << 1000.0
            << false;
        QTest::newRow("burn mode") << "c.png" << 0 << 0 << false
                                   << int(KvCameraHost::SnapshotShapes::Burned) << 1000.0 << true;
        // Differing preview and snapshot indexes change the scale: 1000 times the ratio 0.5 of
        // index 1, against 1.0 for index 0, gives 500. This goes before the layer, which is
        // present here.
        QTest::newRow("other snapshot resolution")
            << "d.png" << 0 << 1 << true << int(KvCameraHost::SnapshotShapes::ResolutionOnly)
            << 500.0 << true;
        // The preview's ratio is 0.0, so no scale can be worked out from it and the host's 1000 is
        // kept.
        QTest::newRow("zero ratio from the device")
            << "e.png" << 2 << 1 << true << int(KvCameraHost::SnapshotShapes::ResolutionOnly)
            << 1000.0 << true;
    }
    void saveImageRoutes()
    {
        QFETCH(QString, file);
        QFETCH(int, resPre);
        QFETCH(int, resSnap);
        QFETCH(bool, layer);
        QFETCH(int, shapes);
        QFETCH(double, resolution);
        QFETCH(bool, written);
        QTemporaryDir tmp;
        FakeCameraHost host;
        host.withLayer = layer;
        host.resolution = 1000.0;
        host.paths = QStringList{tmp.filePath(file)};
        RecordingCamera cam;
        cam.currentParams[ParamResPre].value = resPre;
        cam.currentParams[ParamResSnap].value = resSnap;
        QSignalSpy done(&cam, &KvCamera::saveDone);
        QImage image(7, 5, QImage::Format_RGB888);
        image.fill(Qt::red);
        cam.saveImage(image);
        // saveDone stands for a file written, so a failed write must not emit it.
        QCOMPARE(done.count(), written ? 1 : 0);
        if (written)
            QCOMPARE(done.at(0).at(0).toString(), tmp.filePath(file));
        if (shapes < 0) {
            QVERIFY(host.snapshots.isEmpty());
            fitsfile *f = nullptr;
            // Must start at 0: cfitsio calls return without doing anything when the status they
            // are given is already an error.
            int status = 0;
            // The diskfile variant takes the name literally, so brackets in a temporary path are
            // not read as cfitsio's extended file syntax.
            fits_open_diskfile(&f, QFile::encodeName(tmp.filePath(file)).constData(), READONLY,
                               &status);
            QCOMPARE(status, 0);
            fits_close_file(f, &status);
        } else {
            QCOMPARE(host.snapshots.size(), 1);
            QCOMPARE(int(host.snapshots[0].shapes), shapes);
            QCOMPARE(host.snapshots[0].resolution, resolution);
        }
    }

    void saveImageFailures()
    {
        QTemporaryDir tmp;
        FakeCameraHost host;
        KvCamera cam;
        QSignalSpy done(&cam, &KvCamera::saveDone);
        QImage image(3, 2, QImage::Format_RGB888);
        // View type 1 is not a video view, so the save has to stop before it asks for a path.
        host.viewType = 1;
        host.paths = QStringList{tmp.filePath("x.png")};
        cam.saveImage(image);
        QCOMPARE(host.paths.size(), 1); // no path asked without a video view
        host.viewType = 0;
        host.paths = QStringList{};
        cam.saveImage(image); // no path
        QVERIFY(host.failedSaves.isEmpty()); // the shell told of the path itself
        // A write that fails (the host's, the image writer's into a folder that takes
        // no files, the FITS writer's) is reported once each, with its path.
        host.saveResult = false;
        host.paths = QStringList{tmp.filePath("y.png")};
        cam.saveImage(image);
        host.saveResult = true;
        // The proc file system accepts no new files, even from root, so this write fails whoever
        // runs the test.
        host.paths = QStringList{QStringLiteral("/proc/w.png")};
        cam.saveImage(image);
        host.paths = QStringList{tmp.filePath("missing/z.fits")};
        cam.saveImage(image);
        QCOMPARE(done.count(), 0);
        // The order matters too: the paths are listed as the saves were made, and the two earlier
        // attempts, which got no path, are absent.
        QCOMPARE(host.failedSaves, (QStringList{tmp.filePath("y.png"), "/proc/w.png",
                                                tmp.filePath("missing/z.fits")}));
    }
};

// Creates the application object that the capture timer's event handling relies on. The moc file
// is included below because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestKvCamera)
#include "tst_kvcamera.moc"
