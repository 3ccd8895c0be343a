// The network camera's road through the program: the window with the built
// network-camera library, its cameras listed once the library has looked round the
// network, a click opening one into a live tab, the panels driving it and showing
// what the device reports, and the camera going away.
#include "app/mainwindow.h"
#include "app/sdkloader.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "camera/kvncamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvtabwidget.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvflippanel.h"
#include "support/mainwindowrows.h"
#include "support/shellsetup.h"
#include "support/videoprobe.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int waitMs = 20000;

// Mean difference per byte of two RGB888 images of one size, on a sparse grid.
double difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 7)
        for (int x = 0; x < a.width(); x += 7) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    return sum / n;
}

} // namespace

class TestNetCameraRoad : public QObject
{
    Q_OBJECT

    SdkBinding binding;
    QStringList boxTexts;
    std::unique_ptr<QTemporaryDir> configDir;
    int runs = 0;

    // No camera-library camera; the network's cameras as given (each run another
    // network, whose cameras start from their defaults).
    void useNetwork(const QByteArray &text)
    {
        configDir = std::make_unique<QTemporaryDir>();
        const auto write = [this](const char *name, const QByteArray &content) {
            QFile f(configDir->filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
            f.write(content);
            return QFile::encodeName(f.fileName());
        };
        qputenv("KELVO_CONFIG", write("kelvo.ini", "[library]\nmodels =\n"));
        qputenv("DORVI_CONFIG",
                write("dorvi.ini", text + "\n; run " + QByteArray::number(++runs) + "\n"));
    }

    // The window with the network camera of that name open and streaming.
    std::unique_ptr<MainWindow> openNetworkCamera(const QString &name)
    {
        auto w = std::make_unique<MainWindow>(nullptr);
        w->show();
        KvLabel *row = nullptr;
        const bool listed = QTest::qWaitFor(
            [&] {
                for (KvLabel *r : cameraRows(*w))
                    if (r->text().contains(name))
                        row = r;
                return row != nullptr;
            },
            waitMs);
        if (!listed)
            return w;
        QTest::mouseClick(row, Qt::LeftButton);
        if (!w->ctrlPanel->camera() || !liveView(*w))
            return w;
        if (!QTest::qWaitFor([&] { return liveView(*w)->canvas()->acceptedFrames() >= 2; }, waitMs))
            qWarning("no frames in the live view");
        return w;
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::Empty);
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        answerMessageBoxes(boxTexts);
    }
    void cleanupTestCase()
    {
        qunsetenv("KELVO_CONFIG");
        qunsetenv("DORVI_CONFIG");
        tearDownShellTest();
    }
    void init()
    {
        QSettings().clear();
        boxTexts.clear();
    }

    // Listed, opened from the list into a tab titled by the camera, streaming; the
    // flip panel flips the picture; the auto exposure the device runs comes back
    // to the exposure panel; the record button records the device's stream.
    void opensAndFollowsThePanels()
    {
        useNetwork("[library]\ncameras = NC-210, NC-520\nnoise = 0\n");
        auto w = openNetworkCamera(QStringLiteral("NC-210"));
        auto *cam = qobject_cast<KvNCamera *>(w->ctrlPanel->camera());
        QVERIFY(cam);
        QCOMPARE(w->viewTabs->tabText(0), cam->title());
        KvVideoView *view = liveView(*w);
        QCOMPARE(view->imageSize(), QSize(1920, 1080));

        // The device's auto exposure reaches the exposure panel's time.
        auto *exposure = w->findChild<KvNExpPanel *>();
        QVERIFY(exposure && exposure->isAutoExp());
        const QString shownBefore = exposure->timeRow().valueText();
        cam->onExpTgtValueChanged(220); // as the target slider does
        QVERIFY(QTest::qWaitFor([&] { return exposure->timeRow().valueText() != shownBefore; },
                                waitMs));

        // Auto exposure off from the panel, then a still picture flipped by the panel.
        exposure->autoExpBox()->click();
        QVERIFY(!cam->currentParams[ParamAexp].value);
        QTest::qWait(300);
        const quint64 seen = view->canvas()->acceptedFrames();
        QVERIFY(
            QTest::qWaitFor([&] { return view->canvas()->acceptedFrames() > seen + 2; }, waitMs));
        const QImage upright = view->canvas()->imageCopy();
        auto *flip = w->findChild<KvFlipPanel *>();
        QVERIFY(flip && flip->vFlipBox()->isEnabled());
        flip->vFlipBox()->click();
        QCOMPARE(cam->currentParams[ParamVFlip].value, 1);
        const quint64 flippedFrom = view->canvas()->acceptedFrames();
        QVERIFY(QTest::qWaitFor([&] { return view->canvas()->acceptedFrames() > flippedFrom + 2; },
                                waitMs));
        const QImage flipped = view->canvas()->imageCopy();
        QVERIFY2(difference(flipped.mirrored(false, true), upright) < 3.0,
                 qPrintable(QString::number(difference(flipped.mirrored(false, true), upright))));

        // The record button records the device's stream into the video folder.
        QSignalSpy saved(w->ctrlPanel, &KvCtrlPanel::saveDone);
        auto *capture = w->ctrlPanel->capturePanel();
        QVERIFY(capture->recordButton()->isEnabled());
        capture->recordButton()->click();
        QVERIFY(cam->isRecording());
        const quint64 recordedFrom = view->canvas()->acceptedFrames();
        QVERIFY(QTest::qWaitFor(
            [&] { return view->canvas()->acceptedFrames() > recordedFrom + 10; }, waitMs));
        capture->recordButton()->click();
        QVERIFY(!cam->isRecording());
        // The panel is idle at once; the file is saved when it is complete.
        QCOMPARE(capture->recordButton()->text(), i18nText("ids_reco"));
        QVERIFY(QTest::qWaitFor([&] { return saved.count() == 1; }, waitMs));
        const VideoProbe p = VideoProbe::read(saved.at(0).at(0).toString());
        QCOMPARE(p.codec, QString("h264"));
        QCOMPARE(QSize(p.width, p.height), QSize(1920, 1080));
        QVERIFY(p.packets >= 5);
        QVERIFY(boxTexts.isEmpty());
    }

    // The camera leaves the network: error 2, and the camera is closed cleanly.
    void unplugClosesWithErrorTwo()
    {
        useNetwork("[library]\ncameras = NC-210\n[NC-210]\nunplug_after_frames = 20\n"
                   "replug_after_ms = -1\n");
        auto w = openNetworkCamera(QStringLiteral("NC-210"));
        QVERIFY(w->ctrlPanel->camera());
        QList<int> errors;
        connect(w->ctrlPanel, &KvCtrlPanel::errorOccured, this,
                [&errors](eErrors e) { errors << e; });
        QVERIFY(QTest::qWaitFor([&] { return errors.contains(ErrorCameraRemoved); }, waitMs));
        QVERIFY(!w->ctrlPanel->camera());
        QVERIFY(boxTexts.contains(i18nText("ids_surpriseremoval")));
        for (KvLabel *row : cameraRows(*w))
            QVERIFY(!row->text().contains(QLatin1String("NC-210")));
    }

    // A device error closes a network camera (it is not a camera-library camera).
    void deviceErrorCloses()
    {
        useNetwork("[library]\ncameras = NC-520\n[NC-520]\nerror_after_frames = 10\n");
        auto w = openNetworkCamera(QStringLiteral("NC-520"));
        QVERIFY(w->ctrlPanel->camera());
        // The message comes once the camera's call has returned.
        QVERIFY(QTest::qWaitFor([&] { return boxTexts.contains(i18nText("ids_deviceerror")); },
                                waitMs));
        QVERIFY(!w->ctrlPanel->camera());
        // Its tab went with it, and its row opens it again at once.
        QTRY_VERIFY(!liveView(*w));
        KvLabel *row = nullptr;
        for (KvLabel *r : cameraRows(*w))
            if (r->text().contains(QLatin1String("NC-520")))
                row = r;
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(w->ctrlPanel->camera());
        QVERIFY(liveView(*w));
        QCOMPARE(w->viewTabs->count(), 1);
        QVERIFY(!boxTexts.contains(i18nText("ids_previewfail")));
        // It streams again (until the device errs anew after its ten frames).
        QVERIFY(QTest::qWaitFor(
            [&] { return liveView(*w) && liveView(*w)->canvas()->acceptedFrames() >= 2; }, waitMs));
    }
};

QTEST_MAIN(TestNetCameraRoad)
#include "tst_netcameraroad.moc"
