// The dock as the camera's control surface, end to end: the main window with the
// built simulated camera library, a click on the KV-C2600's row, and the panels
// changing the picture the live view shows.
#include "app/kvautocapturedlg.h"
#include "app/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/mainwindow.h"
#include "app/sdkloader.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "camera/kvcamera.h"
#include "camera/kvucamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvlabel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "support/shellsetup.h"
#include "support/signalpeek.h"
#include "support/simkelvo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int waitMs = 20000; // frames come at the simulated camera's pace

double meanLevel(const QImage &image)
{
    const QImage small = image.scaled(64, 48).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            sum += qGray(small.pixel(x, y));
    return sum / (small.width() * small.height());
}

// Mean difference of two pictures of one size, on a coarse grid.
double difference(const QImage &a, const QImage &b)
{
    const QImage sa = a.scaled(64, 48).convertToFormat(QImage::Format_Grayscale8);
    const QImage sb = b.scaled(64, 48).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < sa.height(); ++y)
        for (int x = 0; x < sa.width(); ++x)
            sum += std::abs(qGray(sa.pixel(x, y)) - qGray(sb.pixel(x, y)));
    return sum / (sa.width() * sa.height());
}

// A picture drawn after now (two more frames accepted).
QImage nextPicture(KvVideoView *view)
{
    const quint64 seen = view->canvas()->acceptedFrames();
    if (!QTest::qWaitFor([&] { return view->canvas()->acceptedFrames() >= seen + 2; }, waitMs))
        return QImage();
    return view->canvas()->imageCopy();
}

// The shown row of the camera list that names this camera, or null.
KvLabel *cameraRow(KvCtrlPanel *panel, const QString &name)
{
    for (KvLabel *label : panel->cameraList()->findChildren<KvLabel *>())
        if (!label->isHidden() && label->text().contains(name))
            return label;
    return nullptr;
}

} // namespace

class TestCtrlPanelRoad : public QObject
{
    Q_OBJECT

    SdkBinding binding;
    QTemporaryDir configDir;
    QTemporaryDir saveDir;
    QStringList boxTexts;

    // The main window, shown, with that camera opened through a click on its row.
    static std::unique_ptr<MainWindow> windowWithCamera(const QString &name)
    {
        auto w = std::make_unique<MainWindow>(nullptr);
        w->show();
        if (KvLabel *row = cameraRow(w->ctrlPanel, name))
            QTest::mouseClick(row, Qt::LeftButton);
        return w;
    }
    int deviceOption(KvUCamera *cam, unsigned code) const
    {
        int v = -1;
        binding.kelvo_get_Option(cam->deviceHandle(), code, &v);
        return v;
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::Empty);
        QVERIFY(useKelvoConfig(configDir.filePath(QStringLiteral("kelvo.ini")),
                               "[library]\nmodels = KV-C2600, KV-M400C\n"));
        qputenv("OSTREL_SIM_VIDEO", "off");
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        answerMessageBoxes(boxTexts);
        QSettings().clear();
    }
    void cleanupTestCase() { tearDownShellTest(); }

    void panelsDriveTheCamera()
    {
        auto w = std::make_unique<MainWindow>(nullptr);
        w->show();
        KvCtrlPanel *panel = w->ctrlPanel;
        QList<QObject *> senders;
        for (KvPanel *p : panel->allPanels())
            senders << p;
        senders << panel;
        auto connections = [&senders] {
            int n = 0;
            for (QObject *s : senders)
                n += receiverCount(s);
            return n;
        };
        const int unwired = connections();

        // Open through a click on the camera's row.
        KvLabel *row = cameraRow(panel, QStringLiteral("KV-C2600"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        KvCamera *cam = panel->camera();
        QVERIFY(cam);
        auto *view = qobject_cast<KvVideoView *>(w->currentView);
        QVERIFY(view);
        QVERIFY(connections() > unwired + 100);

        // The camera's own values and ranges, and only its panels. With trigger support
        // the trigger panel carries the exposure (the OEM edition's capture panel has
        // none: the exposure panel, wired though hidden, stands in for it there).
        KvCapturePanel *capture = panel->capturePanel();
        KvTriggerPanel *trigger = panel->triggerPanel();
        const bool triggerPanel = capture == trigger;
        QCOMPARE(triggerPanel, !panel->hasOemCapturePanel());
        QCOMPARE(capture->previewCombo()->count(), cam->resolutions.size());
        QVERIFY(capture->previewCombo()->count() > 1);
        QSlider *gain =
            triggerPanel ? trigger->gainRow().slider : panel->exposurePanel()->gainRow().slider;
        QCOMPARE(gain->maximum(), int(cam->currentParams[ParamExpGain].max));
        QCOMPARE(panel->tecPanel()->isHidden(), !cam->currentParams[ParamTecTemp].valid &&
                                                    !cam->currentParams[ParamFanSpeed].valid);

        // Exposure: auto exposure off, the time slider moved to three times the time.
        QCheckBox *autoBox =
            triggerPanel ? trigger->autoExposureCheck() : panel->exposurePanel()->autoExpBox();
        if (autoBox->isChecked())
            autoBox->click();
        QTRY_COMPARE_WITH_TIMEOUT(int(cam->currentParams[ParamAexp].value), 0, waitMs);
        const QImage dim = nextPicture(view);
        QVERIFY(!dim.isNull());
        const int before = int(cam->currentParams[ParamExpTime].value);
        QSlider *time =
            triggerPanel ? trigger->timeRow().slider : panel->exposurePanel()->timeRow().slider;
        time->setSliderDown(true);
        time->setValue(cam->expTimeToSlider(before * 3));
        time->setSliderDown(false);
        QVERIFY(cam->currentParams[ParamExpTime].value > before * 2);
        nextPicture(view);
        const QImage bright = nextPicture(view);
        QVERIFY2(meanLevel(bright) > meanLevel(dim) * 1.3,
                 qPrintable(QStringLiteral("%1 -> %2").arg(meanLevel(dim)).arg(meanLevel(bright))));

        // Flip: the picture is mirrored.
        const QImage upright = nextPicture(view);
        panel->flipPanel()->hFlipBox()->click();
        nextPicture(view);
        const QImage flipped = nextPicture(view);
        QVERIFY(difference(flipped, upright.mirrored(true, false)) <
                difference(flipped, upright) / 2);
        panel->flipPanel()->hFlipBox()->click();

        // Another preview resolution restarts the stream at its size.
        const int other = capture->previewCombo()->count() - 1;
        capture->previewCombo()->setCurrentIndex(other);
        const QSize size(cam->resolutions.at(other).first, cam->resolutions.at(other).second);
        QCOMPARE(QSize(cam->frameHeader.biWidth, cam->frameHeader.biHeight), size);
        QCOMPARE(view->imageSize(), size);
        QCOMPARE(nextPicture(view).size(), size);

        // A software-triggered sequence of one frame in trigger mode saves one file under
        // the trigger naming rule (the trigger options' "save" mode).
        if (triggerPanel) {
            SaveNamingRule rule;
            rule.path = saveDir.path();
            rule.prefix = QStringLiteral("snap");
            rule.rules = 4;
            rule.number = 7;
            w->triggerDlg->savePanel()->setRule(SaveNamingPair{rule, rule});
            w->triggerShowMode = 2;
            trigger->triggerRadio()->click();
            QVERIFY(trigger->isTriggerMode());
            const int software = trigger->sourceCombo()->findData(trigger->softwareSource());
            QVERIFY(software >= 0);
            trigger->sourceCombo()->setCurrentIndex(software);
            trigger->numberSpin()->setValue(1);
            QTest::mousePress(trigger->sequenceButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(QDir(saveDir.path()).entryList(QDir::Files).size(), 1,
                                      waitMs);
            const QString file = QDir(saveDir.path()).entryList(QDir::Files).first();
            QVERIFY2(file.startsWith(QLatin1String("snap0007")), qPrintable(file));
            QVERIFY(!QImage(saveDir.filePath(file)).isNull());
            QTest::qWait(300);
            QCOMPARE(QDir(saveDir.path()).entryList(QDir::Files).size(), 1);
            trigger->videoRadio()->click();
        }

        // Closing leaves no connection behind.
        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
        QCOMPARE(connections(), unwired);
        QVERIFY(boxTexts.isEmpty());
    }

    // Quick save (F4) of the live camera into a folder that takes no files: the
    // user is told once, with the file's path, for an image and for FITS alike,
    // and the next quick save is told again.
    void quickSaveIntoUnwritableFolder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("jpg") << 0 << ".jpg";
        QTest::newRow("fits") << 3 << ".fits";
    }
    void quickSaveIntoUnwritableFolder()
    {
        QFETCH(int, type);
        QFETCH(QString, suffix);
        auto w = windowWithCamera(QStringLiteral("KV-C2600"));
        QVERIFY(w->ctrlPanel->camera());
        auto *view = qobject_cast<KvVideoView *>(w->currentView);
        QVERIFY(view);
        QVERIFY(!nextPicture(view).isNull());
        SaveNamingRule rule;
        rule.path = QStringLiteral("/proc"); // a folder no one can make files in
        rule.prefix = QStringLiteral("quick");
        rule.type = type;
        w->setDlg->imageSavePanel()->setRule(SaveNamingPair{rule, w->videoSaveRule});
        boxTexts.clear();
        QVERIFY(w->quickSaveAction->isEnabled());
        w->quickSaveAction->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts.size(), 1, waitMs);
        QVERIFY2(boxTexts.first().contains(QStringLiteral("/proc/quick")) &&
                     boxTexts.first().contains(suffix),
                 qPrintable(boxTexts.first()));
        QTest::qWait(300); // later frames bring no second message
        QCOMPARE(boxTexts.size(), 1);
        w->quickSaveAction->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts.size(), 2, waitMs);
        boxTexts.clear();
    }

    // The black-level slider counts in the current bit depth: the camera starts at the
    // value the panel shows and takes every slider value at 8 and at 12 bits, and a bit
    // depth change keeps the same level on both sides.
    void blackLevelReachesTheCameraAtEveryBitDepth()
    {
        auto w = windowWithCamera(QStringLiteral("KV-C2600"));
        KvCtrlPanel *panel = w->ctrlPanel;
        auto *cam = qobject_cast<KvUCamera *>(panel->camera());
        QVERIFY(cam);
        auto deviceLevel = [&] { return deviceOption(cam, KelvoOptionBlackLevel); };
        QSlider *level = panel->blackLevelPanel()->slider();
        QCOMPARE(level->maximum(), 31);
        QCOMPARE(deviceLevel(), level->value());

        panel->bitdepthPanel()->highRadio()->click();
        QCOMPARE(level->maximum(), 496);
        level->setValue(400);
        QCOMPARE(deviceLevel(), 400);
        level->setValue(496);
        QCOMPARE(deviceLevel(), 496);
        level->setValue(400);

        panel->bitdepthPanel()->lowRadio()->click();
        QCOMPARE(level->maximum(), 31);
        QCOMPARE(level->value(), 25);
        QCOMPARE(deviceLevel(), 25);
        level->setValue(31);
        QCOMPARE(deviceLevel(), 31);

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
        QVERIFY(boxTexts.isEmpty());
    }

    // A finished flat-field or fixed-pattern capture makes the enable box usable and
    // leaves the correction as the box shows it; the box then switches the camera's
    // correction on and off.
    void correctionFollowsItsBox_data()
    {
        QTest::addColumn<bool>("flatField");
        QTest::newRow("flat field") << true;
        QTest::newRow("fixed-pattern noise") << false;
    }
    void correctionFollowsItsBox()
    {
        QFETCH(bool, flatField);
        auto w = windowWithCamera(QStringLiteral("KV-C2600"));
        KvCtrlPanel *panel = w->ctrlPanel;
        auto *cam = qobject_cast<KvUCamera *>(panel->camera());
        QVERIFY(cam);
        KvCorrectionPanel *correction =
            flatField ? static_cast<KvCorrectionPanel *>(panel->ffcPanel()) : panel->fpncPanel();
        const unsigned option = flatField ? KelvoOptionFfc : KelvoOptionFpnc;
        auto deviceOn = [&] { return (deviceOption(cam, option) & 1) != 0; };
        QVERIFY(!correction->enableBox()->isEnabled()); // nothing captured yet
        correction->quantitySpin()->setValue(3);
        correction->captureButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(correction->enableBox()->isEnabled(), waitMs);
        QCOMPARE(correction->statusLabel()->text(), QString());
        QCOMPARE(deviceOn(), correction->enableBox()->isChecked());
        correction->enableBox()->click();
        QVERIFY(correction->enableBox()->isChecked());
        QVERIFY(deviceOn());
        correction->enableBox()->click();
        QVERIFY(!deviceOn());

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
        QVERIFY(boxTexts.isEmpty());
    }

    // Auto exposure off, through the panel that carries the exposure.
    static void autoExposureOff(KvCtrlPanel *panel, KvCamera *cam)
    {
        KvTriggerPanel *trigger = panel->triggerPanel();
        QCheckBox *autoBox = panel->capturePanel() == trigger
                                 ? trigger->autoExposureCheck()
                                 : panel->exposurePanel()->autoExpBox();
        if (autoBox->isChecked())
            autoBox->click();
        QTRY_COMPARE_WITH_TIMEOUT(int(cam->currentParams[ParamAexp].value), 0, waitMs);
    }

    // The exposure dialog and slider offer no more than the camera's own maximum
    // (not the 5 s of trigger cameras); a time the camera refuses anyway leaves the
    // camera, its block and every panel at the time it keeps, with one message.
    void exposureIsWhatTheCameraHolds()
    {
        auto w = windowWithCamera(QStringLiteral("KV-C2600"));
        KvCtrlPanel *panel = w->ctrlPanel;
        auto *cam = qobject_cast<KvUCamera *>(panel->camera());
        QVERIFY(cam);
        autoExposureOff(panel, cam);
        const int maximum = int(cam->currentParams[ParamExpTime].max);
        QVERIFY(cam->currentParams[ParamTrigger].valid);
        QVERIFY(maximum > 0 && maximum < 5000000);

        QString offered;
        QTimer::singleShot(0, panel, [&] {
            if (auto *dialog =
                    panel->findChild<KvExpTimeEditDialog *>(QStringLiteral("expTimeEditDialog"))) {
                offered = dialog->maximumText();
                dialog->reject();
            }
        });
        panel->onValueExpTimeEdit();
        QCOMPARE(offered, KvExpTimeEditDialog(0, 0, maximum, false).limitText(maximum));
        KvTriggerPanel *trigger = panel->triggerPanel();
        const bool triggerPanel = panel->capturePanel() == trigger;
        const SliderRow &row =
            triggerPanel ? trigger->timeRow() : panel->exposurePanel()->timeRow();
        QVERIFY(cam->sliderToExpTime(row.slider->maximum()) <= maximum);

        uint32_t held = 0;
        QCOMPARE(binding.kelvo_get_ExpoTime(cam->deviceHandle(), &held), 0);
        const QString shownCapture = row.valueText();
        const QString shownExposure = panel->exposurePanel()->timeRow().valueText();
        const int position = row.slider->value();
        cam->onExpTimeValueChanged(maximum * 2);
        QTRY_COMPARE(boxTexts.size(), 1);
        QCOMPARE(boxTexts.first(), i18nText("ids_exptimerefused"));
        QVERIFY(!boxTexts.first().isEmpty());
        uint32_t after = 0;
        binding.kelvo_get_ExpoTime(cam->deviceHandle(), &after);
        QCOMPARE(after, held);
        QCOMPARE(cam->currentParams[ParamExpTime].value, int64_t(held));
        QCOMPARE(row.valueText(), shownCapture);
        QCOMPARE(panel->exposurePanel()->timeRow().valueText(), shownExposure);
        QCOMPARE(row.slider->value(), position);
        QTest::qWait(100);
        QCOMPARE(boxTexts.size(), 1);
        boxTexts.clear();

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
    }

    // The frame-rate limit set at one frame size means the same frames per second
    // at another, where the new range allows it, else the nearest end.
    void frameRateLimitKeepsItsMeaning_data()
    {
        QTest::addColumn<int>("limit"); // tenths of frames per second; 0 the maximum
        QTest::newRow("within both ranges") << 195;
        QTest::newRow("above the full size's range") << 800;
        QTest::newRow("the maximum (no limit) stays the maximum") << 0;
    }
    void frameRateLimitKeepsItsMeaning()
    {
        QFETCH(int, limit);
        auto w = windowWithCamera(QStringLiteral("KV-C2600"));
        KvCtrlPanel *panel = w->ctrlPanel;
        auto *cam = qobject_cast<KvUCamera *>(panel->camera());
        QVERIFY(cam);
        QComboBox *preview = panel->capturePanel()->previewCombo();
        const int full = preview->findText(QStringLiteral("2592 x 1944"));
        const int half = preview->findText(QStringLiteral("1296 x 972"));
        QVERIFY(full >= 0);
        preview->setCurrentIndex(full);
        QVERIFY(half >= 0 && half != full);
        preview->setCurrentIndex(half);
        QSlider *precise = panel->framePanel()->preciseSlider();
        QVERIFY(precise->maximum() > limit);
        if (limit == 0)
            limit = precise->maximum();
        precise->setValue(limit);
        QCOMPARE(deviceOption(cam, KelvoOptionPrecise), limit);

        preview->setCurrentIndex(full);
        const int top = deviceOption(cam, KelvoOptionPreciseMax);
        QVERIFY2(top > 195 && top < 800, qPrintable(QString::number(top)));
        const int expected = std::min(limit, top);
        QCOMPARE(deviceOption(cam, KelvoOptionPrecise), expected);
        QCOMPARE(precise->value(), expected);
        QCOMPARE(cam->preciseFrameRate(), expected);

        // Back at the small size: a limit at the full size's maximum is no limit and
        // gives the small size's maximum; another stays.
        preview->setCurrentIndex(half);
        const int halfTop = deviceOption(cam, KelvoOptionPreciseMax);
        QVERIFY(halfTop > 800);
        QCOMPARE(deviceOption(cam, KelvoOptionPrecise), expected == top ? halfTop : expected);

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
        QVERIFY(boxTexts.isEmpty());
    }

    // Timed capture at the high bit depth writes 16-bit files, as the other captures
    // do, with the samples shifted up to fill 16 bits.
    void timedCaptureKeepsTheBitDepth_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("PNG") << 1;
        QTest::newRow("TIFF") << 2;
    }
    void timedCaptureKeepsTheBitDepth()
    {
        QFETCH(int, type);
        auto w = windowWithCamera(QStringLiteral("KV-C2600"));
        KvCtrlPanel *panel = w->ctrlPanel;
        auto *cam = qobject_cast<KvUCamera *>(panel->camera());
        QVERIFY(cam);
        panel->bitdepthPanel()->highRadio()->click();
        QCOMPARE(cam->frameHeader.biBitCount, 64);
        // Frames already under way when the depth changed carry no 16-bit picture.
        QTRY_VERIFY_WITH_TIMEOUT(cam->displayedFrame().picture16 != nullptr, waitMs);
        QTemporaryDir dir;
        QTimer::singleShot(0, w->autoCapDlg, [&] {
            w->autoCapDlg->everyFrameButton()->click();
            w->autoCapDlg->totalBox()->setChecked(true);
            w->autoCapDlg->countSpin()->setValue(2);
            w->autoCapDlg->savePanel()->setRule(
                SaveNamingPair{SaveNamingRule{dir.path(), 0, QStringLiteral("tc"), 4, 1, 1, type},
                               SaveNamingRule{}});
            w->autoCapDlg->accept();
        });
        w->onAutoCap();
        QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList(QDir::Files).size(), 2, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!cam->timedCaptureOn, waitMs);
        for (const QString &file : QDir(dir.path()).entryList(QDir::Files)) {
            QImageReader reader(dir.filePath(file));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(file));
            QVERIFY2(image.depth() == 64,
                     qPrintable(file + QStringLiteral(": %1 bits").arg(image.depth())));
            // 12 significant bits shifted up: the lowest four bits of every sample are 0.
            bool shifted = true;
            quint16 brightest = 0;
            for (int y = 0; y < image.height(); y += 37) {
                const auto *px = reinterpret_cast<const QRgba64 *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); x += 41) {
                    shifted = shifted && (px[x].red() & 0xF) == 0 && (px[x].green() & 0xF) == 0;
                    brightest = std::max(brightest, px[x].green());
                }
            }
            QVERIFY(shifted);
            QVERIFY(brightest > 0x1000);
        }

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
        QVERIFY(boxTexts.isEmpty());
    }

    // A camera-library camera stays open after its device error (it only reports),
    // but its tab says it stopped, and a click on its row opens it anew.
    void deviceErrorStopsTheTabAndTheRowReopens()
    {
        QVERIFY(useKelvoConfig(configDir.filePath(QStringLiteral("faulty.ini")),
                               "[library]\nmodels = KV-P130\n[KV-P130]\n"
                               "error_after_frames = 30\n"));
        auto w = windowWithCamera(QStringLiteral("KV-P130"));
        KvCtrlPanel *panel = w->ctrlPanel;
        KvCamera *first = panel->camera();
        QVERIFY(first);
        const QString title = w->viewTabs->tabText(0);
        QTRY_VERIFY_WITH_TIMEOUT(boxTexts.contains(i18nText("ids_deviceerror")), waitMs);
        QCOMPARE(boxTexts.size(), 1);
        QCOMPARE(panel->camera(), first);
        QCOMPARE(w->viewTabs->count(), 1);
        const QString stopped = i18nText("ids_camerastopped");
        QVERIFY(!stopped.isEmpty());
        QCOMPARE(w->viewTabs->tabText(0), QStringLiteral("%1 (%2)").arg(title, stopped));

        KvLabel *row = cameraRow(panel, QStringLiteral("KV-P130"));
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(panel->camera());
        QCOMPARE(w->viewTabs->count(), 1);
        QCOMPARE(w->viewTabs->tabText(0), title);
        auto *view = qobject_cast<KvVideoView *>(w->currentView);
        QVERIFY(view);
        QVERIFY(!nextPicture(view).isNull());
        QVERIFY(!boxTexts.contains(i18nText("ids_previewfail")));

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
        boxTexts.clear();
        QVERIFY(useKelvoConfig(configDir.filePath(QStringLiteral("kelvo.ini")),
                               "[library]\nmodels = KV-C2600, KV-M400C\n"));
    }
};

QTEST_MAIN(TestCtrlPanelRoad)
#include "tst_ctrlpanelroad.moc"
