// The main road through the program: the window with the built simulated camera
// library, a click on a camera row, the live picture in its video tab, and every
// way the camera closes again.
#include "app/mainwindow.h"
#include "app/sdkloader.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "camera/kvucamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvlabel.h"
#include "panels/kvnavbar.h"
#include "panels/kvtoolbutton.h"
#include "panels/kvpanel.h"
#include "support/mainwindowrows.h"
#include "support/shellsetup.h"

#include <QAction>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int waitMs = 20000; // generous: frames come at the simulated camera's pace

} // namespace

class TestOpenRoad : public QObject
{
    Q_OBJECT

    SdkBinding binding;
    QStringList boxTexts;
    std::unique_ptr<QTemporaryDir> configDir;

    // The simulated library lists the cameras of this configuration from now on;
    // the network library lists none, or its default cameras.
    void useConfig(const QByteArray &text, bool networkCameras = false)
    {
        configDir = std::make_unique<QTemporaryDir>();
        const QString path = configDir->filePath(QStringLiteral("kelvo.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        qputenv("KELVO_CONFIG", QFile::encodeName(path));
        const QString net = configDir->filePath(QStringLiteral("dorvi.ini"));
        QFile n(net);
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.write(networkCameras ? "" : "[library]\ncameras =\n");
        n.close();
        qputenv("DORVI_CONFIG", QFile::encodeName(net));
    }

    // The simulated library's clock: stepped by the test, or the steady one.
    void setLibraryClockManual(bool manual)
    {
        using Fn = void (*)(int);
        if (auto fn = reinterpret_cast<Fn>(binding.cameraLibrary->resolve("KelvoSim_SetManualClock")))
            fn(manual ? 1 : 0);
    }
    void advanceLibraryClock(uint64_t microseconds)
    {
        using Fn = void (*)(uint64_t);
        if (auto fn = reinterpret_cast<Fn>(binding.cameraLibrary->resolve("KelvoSim_AdvanceClock")))
            fn(microseconds);
    }

    std::unique_ptr<MainWindow> showWindow()
    {
        auto w = std::make_unique<MainWindow>(nullptr);
        w->show();
        return w;
    }

    // The window shown, the control panel's errors kept in errors, and the first
    // camera row clicked.
    std::unique_ptr<MainWindow> clickFirstRow(QList<int> &errors)
    {
        auto w = showWindow();
        connect(w->ctrlPanel, &KvCtrlPanel::errorOccured, this,
                [&errors](eErrors e) { errors << e; });
        const QList<KvLabel *> rows = cameraRows(*w);
        if (!rows.isEmpty())
            QTest::mouseClick(rows.first(), Qt::LeftButton);
        return w;
    }

    // Clicks the first camera row and waits until its picture changes in the tab.
    void openFirstAndSeeFrames(MainWindow &w)
    {
        const QList<KvLabel *> rows = cameraRows(w);
        QVERIFY(!rows.isEmpty());
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        QVERIFY(w.ctrlPanel->camera());
        KvVideoView *view = liveView(w);
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->canvas()->acceptedFrames() >= 1, waitMs);
        const QImage first = view->canvas()->imageCopy();
        QTRY_VERIFY_WITH_TIMEOUT(view->canvas()->imageCopy() != first, waitMs);
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::Empty);
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        QVERIFY(binding.kelvo_Open && binding.kelvo_Close && binding.DllEnumCamera);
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
        useConfig("[library]\nmodels = KV-P130, KV-M400C\n");
    }

    // A click opens the camera of the row: a video tab titled by the camera at its
    // frame size, the camera actions on, the live picture changing, status texts
    // once a second. Clicks on other rows do nothing while it is open.
    void clickStreamsIntoVideoTab()
    {
        auto w = showWindow();
        QVERIFY(!w->autoCapAction->isEnabled());
        QSignalSpy fps(w->ctrlPanel, &KvCtrlPanel::notifyFpsInfo);
        openFirstAndSeeFrames(*w);
        KvCamera *cam = w->ctrlPanel->camera();
        QCOMPARE(w->viewTabs->count(), 1);
        QCOMPARE(w->viewTabs->tabText(0), cam->title());
        QVERIFY(cam->title().contains(QLatin1String("KV-P130")));
        KvVideoView *view = liveView(*w);
        QCOMPARE(w->ctrlPanel->cameraView(), view);
        const QSize frame(cam->frameHeader.biWidth, cam->frameHeader.biHeight);
        QVERIFY(frame.width() > 0 && frame.height() > 0);
        QCOMPARE(view->imageSize(), frame);
        QCOMPARE(view->canvas()->imageCopy().size(), frame);
        QVERIFY(w->autoCapAction->isEnabled());

        QTest::mouseClick(cameraRows(*w).at(1), Qt::LeftButton);
        QCOMPARE(w->ctrlPanel->camera(), cam);
        QCOMPARE(w->viewTabs->count(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(!fps.isEmpty(), waitMs);
        QVERIFY(!fps.first().first().toString().isEmpty());
        QVERIFY(boxTexts.isEmpty());
    }

    // A stream restart at another preview size starts the live view over at the
    // camera's new frame size.
    void streamRestartResizesView()
    {
        auto w = showWindow();
        openFirstAndSeeFrames(*w);
        KvCamera *cam = w->ctrlPanel->camera();
        if (cam->resolutions.size() < 2)
            QSKIP("the simulated camera has a single preview size");
        const QSize before(cam->frameHeader.biWidth, cam->frameHeader.biHeight);
        cam->onCurPreviewResIndexChanged(cam->resolutions.size() - 1);
        const QSize after(cam->frameHeader.biWidth, cam->frameHeader.biHeight);
        QVERIFY(after != before);
        KvVideoView *view = liveView(*w);
        QCOMPARE(view->imageSize(), after);
        const quint64 accepted = view->canvas()->acceptedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(view->canvas()->acceptedFrames() > accepted, waitMs);
        QCOMPARE(view->canvas()->imageCopy().size(), after);
    }

    // Closing the video view or the window closes the camera: the device is free,
    // the camera gone, the camera actions off; nothing arrives afterwards.
    void closingClosesCamera_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("video view closed") << false;
        QTest::newRow("window closed") << true;
    }
    void closingClosesCamera()
    {
        QFETCH(bool, closeWindow);
        auto w = showWindow();
        openFirstAndSeeFrames(*w);
        QPointer<KvCamera> cam = w->ctrlPanel->camera();
        const SdkDeviceRecord record = static_cast<KvUCamera *>(cam.data())->device();
        QPointer<KvVideoView> view = liveView(*w);
        if (closeWindow)
            QVERIFY(w->close());
        else
            emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!w->ctrlPanel->camera());
        QVERIFY(!w->ctrlPanel->cameraView());
        QVERIFY(cam.isNull());
        QVERIFY(view.isNull());
        QCOMPARE(w->viewTabs->count(), 0);
        QVERIFY(!w->autoCapAction->isEnabled());
        KvUCamera probe(record); // the same device opens again: it was closed
        QCOMPARE(probe.open(), 0);
        probe.close();
        QVERIFY(boxTexts.isEmpty());
    }

    // An open that fails reports error 0 and leaves no camera and no view; the
    // next click opens the camera once the device lets it.
    void failedOpenReportsError()
    {
        useConfig("[library]\nmodels = KV-P130\n[KV-P130]\nopen_fails = 1\n");
        QList<int> errors;
        auto w = clickFirstRow(errors);
        QCOMPARE(errors, QList<int>{ErrorOpenFailed});
        QCOMPARE(boxTexts, QStringList{i18nText("ids_previewfail")});
        QVERIFY(!i18nText("ids_previewfail").isEmpty());
        QVERIFY(!w->ctrlPanel->camera());
        QCOMPARE(w->viewTabs->count(), 0);
        QVERIFY(w->findChildren<KvVideoView *>().isEmpty());
        QVERIFY(!w->autoCapAction->isEnabled());

        setLibraryClockManual(false);
        openFirstAndSeeFrames(*w);
        QCOMPARE(errors.size(), 1);
    }

    // A device error is reported and a camera-library camera stays open until its view
    // is closed.
    void deviceErrorIsReported()
    {
        useConfig("[library]\nmodels = KV-P130\n[KV-P130]\nerror_after_frames = 5\n");
        QList<int> errors;
        auto w = clickFirstRow(errors);
        QVERIFY(w->ctrlPanel->camera());
        QTRY_VERIFY_WITH_TIMEOUT(errors.contains(ErrorDevice), waitMs);
        QCOMPARE(boxTexts, QStringList{i18nText("ids_deviceerror")});
        QVERIFY(w->ctrlPanel->camera());
        QCOMPARE(w->viewTabs->count(), 1);

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!w->ctrlPanel->camera());
        QCOMPARE(w->viewTabs->count(), 0);
    }

    // An unplugged camera is reported once, as removed, and closes with its tab; once it
    // is back its row opens it again; also among the network library's cameras.
    void unpluggedCameraComesBack_data()
    {
        QTest::addColumn<bool>("networkCameras");
        QTest::newRow("alone") << false;
        QTest::newRow("among network cameras") << true;
    }
    void unpluggedCameraComesBack()
    {
        QFETCH(bool, networkCameras);
        // Unplugged once, 1.5 s after it was first listed (a per-open frame count
        // would unplug the reopened camera too).
        // The library plans its faults afresh only for a configuration it has not
        // read yet: the row's name makes each row's text its own.
        useConfig("; " + QByteArray(QTest::currentDataTag()) +
                      "\n[library]\nmodels = KV-P130\n[KV-P130]\nunplug_after_ms = 1500\n"
                      "replug_after_ms = 300\n",
                  networkCameras);
        // The library's time stands until the test moves it, so the camera is open
        // before it is unplugged however slowly a loaded machine opens it.
        setLibraryClockManual(true);
        const auto realClockAtEnd = qScopeGuard([this] { setLibraryClockManual(false); });
        QList<int> errors;
        auto w = clickFirstRow(errors);
        QVERIFY(w->ctrlPanel->camera());
        QVERIFY(errors.isEmpty());
        advanceLibraryClock(1600 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), waitMs);
        QCOMPARE(errors, QList<int>{ErrorCameraRemoved});
        QCOMPARE(boxTexts, QStringList{i18nText("ids_surpriseremoval")});
        QVERIFY(!w->ctrlPanel->camera());
        QCOMPARE(w->viewTabs->count(), 0);

        // The library reports the return; the list shows the camera again.
        advanceLibraryClock(400 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !cameraRows(*w).isEmpty() &&
                cameraRows(*w).first()->text().contains(QLatin1String("KV-P130")),
            waitMs);
        setLibraryClockManual(false);
        openFirstAndSeeFrames(*w);
        QCOMPARE(errors.size(), 1);
    }
    // With every panel unfolded the column is taller than the dock: its scroll bar
    // shows beside the panels, not over their value labels.
    void unfoldedPanelsFitBesideTheScrollBar()
    {
        auto w = showWindow();
        openFirstAndSeeFrames(*w);
        for (KvPanel *p : w->ctrlPanel->findChildren<KvPanel *>())
            if (p->isVisible() && p->hideStatus())
                p->hideGroupBox();
        auto *scroll = w->ctrlPanel->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QTRY_COMPARE(scroll->widget()->width(), scroll->viewport()->width());
    }

    // The wheel scrolls the column over a panel's title bar too, on its caption and
    // on its fold button.
    void wheelOverTitleBarsScrollsTheColumn()
    {
        auto w = showWindow();
        w->resize(1000, 500);
        auto *scroll = w->ctrlPanel->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        KvPanel *last = nullptr;
        for (KvPanel *p : w->ctrlPanel->findChildren<KvPanel *>())
            if (p->isVisible() && p->titleBar())
                last = p;
        QVERIFY(last);
        KvNavBar *bar = last->titleBar();
        QScrollBar *vertical = scroll->verticalScrollBar();
        for (QWidget *target :
             {static_cast<QWidget *>(bar), static_cast<QWidget *>(bar->titleButton()),
              static_cast<QWidget *>(bar->collapseButton())}) {
            vertical->setValue(vertical->maximum());
            const int before = vertical->value();
            const QPoint at = target->rect().center();
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            QVERIFY2(vertical->value() < before, target->metaObject()->className());
        }
    }
};

QTEST_MAIN(TestOpenRoad)
#include "tst_openroad.moc"
