// The control panel's structure and the life of one camera in it: the panel status in
// the settings store, the camera list of every kind and hot plug, the panel variants
// a camera gets, open failures, the values loaded, close.
#include "base/appglobals.h"
#include "panels/hotplugdecision.h"
#include "panels/kvafpanel.h"
#include "panels/kvbbpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvbpspanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhbinningpanel.h"
#include "panels/kvheatpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"
#include "panels/panelvariants.h"
#include "support/ctrlpanelrig.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <cstring>

// The three enumerations are columns of the variants test, and addColumn() and QFETCH need a
// metatype for each. The macro specialises a Qt template, so it has to stand outside any
// namespace.
Q_DECLARE_METATYPE(PanelVariants::Capture)
Q_DECLARE_METATYPE(PanelVariants::Exposure)
Q_DECLARE_METATYPE(PanelVariants::WhiteBalance)

namespace {

// Stand-ins for the enumerations of the camera and network libraries.
unsigned twoKelvo(SdkDeviceRecord *devices)
{
    // Gives the names "Cam 1" and "Cam 2", copied one UTF-16 unit at a time. The ids are left as
    // the caller passed them.
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("Cam %1").arg(i + 1);
        for (int c = 0; c < name.size(); ++c)
            devices[i].displayName[c] = char16_t(name.at(c).unicode());
    }
    return 2;
}
unsigned noKelvo(SdkDeviceRecord *)
{
    return 0;
}
// Two cameras of one model: one display name, each its own id; sameModelPresent
// says which of them are on the bus.
bool sameModelPresent[2] = {true, true};
// The cameras present are packed to the front of the array. With the first one unplugged, the
// second becomes record 0 with id "cam-2" and the count is 1, so neither position nor name says
// which camera a record belongs to; the id does.
unsigned sameModelKelvo(SdkDeviceRecord *devices)
{
    unsigned n = 0;
    for (int i = 0; i < 2; ++i) {
        if (!sameModelPresent[i])
            continue;
        SdkDeviceRecord &r = devices[n++];
        // Cleared first, because the copying loops write no terminator and the array may still
        // hold the text of an earlier enumeration.
        r = SdkDeviceRecord{};
        const QString name = QStringLiteral("Cam");
        const QString id = QStringLiteral("cam-%1").arg(i + 1);
        for (int c = 0; c < name.size(); ++c)
            r.displayName[c] = char16_t(name.at(c).unicode());
        for (int c = 0; c < id.size(); ++c)
            r.id[c] = char16_t(id.at(c).unicode());
    }
    return n;
}
int oneNetwork(NetDeviceRecord *devices, int capacity)
{
    // The caller's capacity is respected: without room for a record nothing is written and none is
    // counted.
    if (capacity < 1)
        return 0;
    std::strcpy(devices[0].id, "net-1");
    // The two escaped bytes are one accented letter in UTF-8, so a name decoded as Latin-1 would
    // come out one character too long and fail the comparison in cameraRowsOfEveryKind().
    std::strcpy(devices[0].name, "Net \xc3\xa9");
    return 1;
}
// A negative count stands for an enumeration that failed. The list has to treat it as no network
// cameras and must not use it as a length.
int failingNetwork(NetDeviceRecord *, int)
{
    return -3;
}

// Builds list rows from pairs of kind and name. The index is the position, so {1, "A"}, {2, "N"}
// get 0 and 1, and the device id stays empty, which leaves kind and name as the only means of
// telling rows apart.
QList<KVCamList> rowsOf(std::initializer_list<std::pair<int, const char *>> rows)
{
    QList<KVCamList> out;
    int i = 0;
    for (const auto &r : rows)
        out << KVCamList{r.first, QString::fromUtf8(r.second), i++, QString()};
    return out;
}

// Gives -1 for a key that was never written. Stored states run from 0 to 7, so the two cannot be
// confused.
int panelStatus(const char *key)
{
    QSettings s;
    return s.value(QStringLiteral("PanelStatus/") + QLatin1String(key), -1).toInt();
}

} // namespace

// The tests build control panels of their own, and these reach the camera libraries through the
// global sdkBinding. A test that needs other cameras points it at a local binding, and has to
// point it back before that local goes out of scope.
class TestCtrlPanelOpen : public QObject
{
    Q_OBJECT

    SdkBinding binding;
    QTemporaryDir configDir;

private slots:
    void initTestCase() { QVERIFY(ctrlPanelTestSetUp(binding, configDir)); }
    void cleanupTestCase()
    {
        // The pointer refers to a member of this object and must not outlive it.
        sdkBinding = nullptr;
        destroyI18nMap();
    }
    void init()
    {
        // Set again before each test, since a test that ended early may have left the pointer at a
        // binding of its own.
        sdkBinding = &binding;
        // A control panel stores its panels' states when it is destroyed. Without clearing, the
        // next test would start with what the last one left expanded or hidden.
        QSettings().clear();
    }

    // --- Variants ----------------------------------------------------------------

    void variants_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("netFlags");
        QTest::addColumn<bool>("oem");
        QTest::addColumn<bool>("aeRoi");
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<PanelVariants::Capture>("capture");
        QTest::addColumn<PanelVariants::Exposure>("exposure");
        QTest::addColumn<bool>("inMs");
        QTest::addColumn<PanelVariants::WhiteBalance>("wb");
        QTest::addColumn<int>("chroma");
        QTest::addColumn<bool>("chromaShown");
        QTest::addColumn<int>("misc");
        using V = PanelVariants;
        QTest::newRow("library, trigger")
            << 1 << 0u << false << false << true << V::CaptureTrigger << V::ExposureStandard
            << false << V::WbTempTint << 0 << true << 1;
        QTest::newRow("library, plain")
            << 1 << 0u << false << false << false << V::CaptureStandard << V::ExposureStandard
            << false << V::WbTempTint << 0 << true << 1;
        // The edition comes before the trigger: this camera supports triggering, yet it gets the
        // OEM capture panel. The exposure, white-balance and misc columns are the same as for the
        // ordinary library camera.
        QTest::newRow("library, OEM edition, trigger")
            << 1 << 0u << true << false << true << V::CaptureOem << V::ExposureStandard << false
            << V::WbTempTint << 0 << true << 1;
        // 0x840 is 0x800 and 0x40 together. The next row has 0x40 alone and gets the RGB panel, so
        // with both bits set the ROI panel wins.
        QTest::newRow("network, ROI and RGB bits")
            << 2 << 0x840u << false << false << false << V::CaptureStandard << V::ExposureStandard
            << false << V::WbRoi << 0 << true << 0;
        QTest::newRow("network, RGB")
            << 2 << 0x40u << false << false << false << V::CaptureStandard << V::ExposureStandard
            << false << V::WbRgb0 << 0 << true << 0;
        // One bit decides two variants at once, the low-light exposure panel and the automatic
        // white balance.
        QTest::newRow("network, auto and low light")
            << 2 << 0x20u << false << false << false << V::CaptureStandard << V::ExposureLowLight
            << false << V::WbAuto << 0 << true << 0;
        QTest::newRow("network, none")
            << 2 << 0u << false << false << false << V::CaptureStandard << V::ExposureStandard
            << false << V::WbTempTint << 0 << true << 0;
        // For type 3 the aeRoi flag is what tells this row from the next: with it the camera gets
        // the standard exposure and RGB panels, without it the low-light and automatic ones.
        QTest::newRow("video class, model")
            << 3 << 0u << false << true << false << V::CaptureStandard << V::ExposureStandard
            << false << V::WbRgb0 << -1 << false << 0;
        QTest::newRow("video class, no model")
            << 3 << 0u << false << false << false << V::CaptureStandard << V::ExposureLowLight
            << false << V::WbAuto << -1 << false << 0;
        QTest::newRow("family 4") << 4 << 0u << false << false << false << V::CaptureStandard
                                  << V::ExposureStandard << true << V::WbRgb1 << 1 << true << 0;
        // The chroma value and its visibility are separate results. Families 4 and 5 both yield 1,
        // but only family 4 shows it, so the value alone must not be used to decide on showing the
        // control.
        QTest::newRow("family 5 never shows chroma")
            << 5 << 0u << false << false << false << V::CaptureStandard << V::ExposureStandard
            << true << V::WbRgb1 << 1 << false << 0;
        QTest::newRow("family 6") << 6 << 0u << false << false << false << V::CaptureStandard
                                  << V::ExposureStandard << true << V::WbRoi << 0 << true << 0;
        // A type that is not known keeps whatever panels are current: the three Unchanged values
        // ask for no switch.
        QTest::newRow("other") << 9 << 0u << false << false << false << V::CaptureUnchanged
                               << V::ExposureUnchanged << false << V::WbUnchanged << -1 << false
                               << 0;
    }
    void variants()
    {
        QFETCH(int, type);
        QFETCH(uint, netFlags);
        QFETCH(bool, oem);
        QFETCH(bool, aeRoi);
        QFETCH(bool, trigger);
        // The block is the same full one for each row except for the trigger entry, so a different
        // result comes from the capabilities or from that one flag.
        CameraParamBlock params = fullParamBlock();
        params[ParamTrigger].valid = trigger;
        const PanelVariants v =
            choosePanelVariants(CameraCapabilities{type, netFlags, oem, aeRoi}, params);
        QTEST(v.capture, "capture");
        QTEST(v.exposure, "exposure");
        QTEST(v.exposureInMs, "inMs");
        QTEST(v.whiteBalance, "wb");
        QTEST(v.chroma, "chroma");
        QTEST(v.chromaShown, "chromaShown");
        QTEST(v.misc, "misc");
        // Support is a matter of camera type and entry, not of the panel chosen. It is true for
        // the OEM row too, although that row's capture variant is not the trigger one, and it
        // would be false for a type 2 camera that had the entry.
        QCOMPARE(v.triggerSupported, type == 1 && trigger);
    }

    // A camera shows the panels of the entries it has; a plain one no cooling or heater.
    void panelsShownByEntries()
    {
        CtrlPanelRig rig;
        QVERIFY(rig.open());
        KvCtrlPanel &p = *rig.panel;
        for (KvPanel *panel : std::initializer_list<KvPanel *>{
                 p.tecPanel(), p.heatPanel(), p.histPanel(), p.blackBalancePanel(),
                 p.capturePanel(), p.gainPanel(), p.hbinningPanel()})
            QVERIFY2(!panel->isHidden(), qPrintable(panel->caption()));
        // With trigger support the trigger panel carries the exposure.
        QVERIFY(p.exposurePanel()->isHidden());
        QVERIFY(p.standardCapturePanel()->isHidden());
        QVERIFY(rig.host.asked.reLayouts > 0);
        QVERIFY(p.panelList().contains(p.tecPanel()));

        // Entries not named in the loop stay as a default block has them, and the panels that
        // belong to them have to hide.
        CameraParamBlock plain;
        for (int i : {ParamResPre, ParamResSnap, ParamExpTime, ParamExpGain, ParamAexp, ParamHue,
                      ParamGamma})
            plain[i] = CameraParamEntry{0, 0, 10, true};
        rig.params = plain;
        // The same control panel takes the second camera, so p stays valid. The panels shown for
        // the first camera must be hidden again; a panel that is merely never shown would not
        // prove that.
        QVERIFY(rig.reopen());
        for (KvPanel *panel : std::initializer_list<KvPanel *>{
                 p.tecPanel(), p.heatPanel(), p.gainPanel(), p.hbinningPanel(), p.afPanel(),
                 p.bpsPanel(), p.lightPanel(), p.powerPanel(), p.flipPanel(), p.triggerPanel(),
                 p.blackLevelPanel(), p.samplePanel()})
            QVERIFY2(panel->isHidden(), qPrintable(panel->caption()));
        QVERIFY(!p.exposurePanel()->isHidden());
        QVERIFY(!p.capturePanel()->isHidden());
        // The list has to follow the visibility: the cooling panel was in it for the first camera
        // and must have left it.
        QVERIFY(!p.panelList().contains(p.tecPanel()));
        QVERIFY(p.panelList().contains(p.exposurePanel()));
    }

    // The camera's own ranges and values reach the panels; a user-hidden panel stays
    // hidden.
    void valuesLoaded()
    {
        CtrlPanelRig rig;
        // Set before the camera opens. Its parameters include the heater and would show the panel,
        // but the user's own choice takes precedence.
        rig.panel->heatPanel()->setUserHidden(true);
        QVERIFY(rig.open());
        KvCtrlPanel &p = *rig.panel;
        QVERIFY(p.heatPanel()->isHidden());
        // A cooled camera's target below 0 degrees.
        QCOMPARE(p.tecPanel()->targetSpin()->minimum(), -50);
        QCOMPARE(p.tecPanel()->targetSpin()->value(), -10);
        QCOMPARE(p.tecPanel()->fanSlider()->maximum(), 3);
        QCOMPARE(p.tecPanel()->fanSlider()->value(), 1);
        // The exposure reaches the camera's own maximum (2 s), also with trigger
        // support; gain runs the camera's range.
        QCOMPARE(p.standardExposurePanel()->timeRow().slider->maximum(), 2000);
        KvTriggerPanel *t = currentTriggerPanel(p);
        // In the OEM edition the test ends here as skipped. The cooling and standard exposure
        // checks above have run by then, as they need no trigger panel.
        if (!t)
            QSKIP("the OEM capture panel has no trigger controls");
        QCOMPARE(t->timeRow().slider->maximum(), 2000);
        QCOMPARE(t->gainRow().slider->minimum(), 100);
        QCOMPARE(t->gainRow().slider->maximum(), 500);
        QCOMPARE(t->previewCombo()->count(), 3);
        QCOMPARE(t->previewCombo()->itemText(2), QStringLiteral("160 x 120"));
        QCOMPARE(t->previewCombo()->currentIndex(), 0);
        QCOMPARE(t->formatCombo()->count(), 1); // bit depth 0: RGB24 only
        QCOMPARE(p.hbinningPanel()->valueCombo()->count(), 2);
        QCOMPARE(p.blackBalancePanel()->bbGreenValue(), 5);
        const SliderRow &temp = p.tempTintWBPanel()->row(KvWBPanel::Temp);
        const SliderRow &tint = p.tempTintWBPanel()->row(KvWBPanel::Tint);
        QCOMPARE(temp.slider->maximum(), 12000);
        QCOMPARE(temp.slider->value(), 6003);
        QCOMPARE(tint.slider->minimum(), 300);
        QCOMPARE(tint.slider->value(), 1100);

        // A second camera with high bit depth: the format list is the camera's alone.
        rig.params[ParamBitDepth].value = 1;
        QVERIFY(rig.reopen());
        // Two entries and not three: the RGB24 entry of the first camera has to be removed on
        // reopening, otherwise it would stand beside the new pair.
        QCOMPARE(t->formatCombo()->count(), 2);
        QCOMPARE(t->formatCombo()->itemText(1), QStringLiteral("RGB48"));
    }

    // --- Open failures and close ------------------------------------------------

    void openFails_data()
    {
        // Three ways to fail: the camera returns a positive result, it returns a negative one, or
        // it opens with 0 but the host provides no view to show it in.
        QTest::addColumn<int>("openResult");
        QTest::addColumn<bool>("makesViews");
        QTest::newRow("no device") << 1 << true;
        QTest::newRow("stream did not start") << -5 << true;
        QTest::newRow("no view") << 0 << false;
    }
    void openFails()
    {
        QFETCH(int, openResult);
        QFETCH(bool, makesViews);
        CtrlPanelRig rig;
        rig.host.makesViews = makesViews;
        // The lambda keeps its own copy of openResult and runs on the camera before it is opened.
        rig.prepare = [openResult](RecordingCamera &c) { c.openResult = openResult; };
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);
        QVERIFY(!rig.open());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), int(ErrorOpenFailed));
        QCOMPARE(rig.host.tabs->count(), 0);
        // The tab count alone would not show a leftover view, since QTabWidget::removeTab() takes
        // a page off the bar without deleting it. The search through the children finds such a
        // view.
        QVERIFY(rig.host.tabs->findChildren<KvVideoView *>().isEmpty());
        QVERIFY(!rig.panel->colorPanel()->groupBox()->isEnabled());
        // Looks at all requests made so far, because switching the action on and off again during
        // the failed attempt would count as wrong too.
        QVERIFY(!rig.host.asked.autoCapAction.contains(true));
        // The next click opens once the device lets it.
        rig.host.makesViews = true;
        rig.prepare = nullptr;
        // Opens with the same control panel that has just failed, so nothing of the failed attempt
        // may remain to block a new one.
        QVERIFY(rig.open());
        QCOMPARE(rig.host.tabs->count(), 1);
    }

    void secondClickDoesNothing()
    {
        CtrlPanelRig rig;
        QVERIFY(rig.open());
        KvCamera *first = rig.panel->camera();
        // Clicks the row of a second camera while the first is open. The click must neither
        // replace the open camera nor add a tab.
        rig.panel->onCamClicked(rig.panel->cameraList()->cameraItems().at(1));
        QCOMPARE(rig.panel->camera(), first);
        QCOMPARE(rig.host.tabs->count(), 1);
    }

    void viewClosed()
    {
        CtrlPanelRig rig;
        QVERIFY(rig.open());
        QCOMPARE(rig.host.asked.advBar, QList<bool>{true});
        rig.panel->onViewClosed(ViewImage);
        QVERIFY(rig.panel->camera());
        rig.panel->onViewClosed(ViewProcess);
        // What is asked for depends on whether a camera is open when the process view closes: one
        // more true is added here, while the same call at the end of the test, with the camera
        // gone, gives false.
        QCOMPARE(rig.host.asked.advBar, (QList<bool>{true, true}));
        QPointer<KvCamera> camera = rig.panel->camera();
        rig.panel->onViewClosed(ViewVideo);
        // Null at once, with no event loop in between. The close comes from the host and not from
        // a signal of the camera, so the camera need not outlive the call, unlike after a device
        // error.
        QVERIFY(camera.isNull());
        QVERIFY(!rig.panel->camera());
        QCOMPARE(rig.panel->capturePanel()->previewCombo()->count(), 0);
        QCOMPARE(rig.host.asked.autoCapAction.last(), false);
        rig.panel->onViewClosed(ViewProcess);
        QCOMPARE(rig.host.asked.advBar.last(), false);
    }

    // --- Status timer --------------------------------------------------------------

    void statusTexts()
    {
        CtrlPanelRig rig;
        QVERIFY(rig.open());
        QSignalSpy fps(rig.panel.get(), &KvCtrlPanel::notifyFpsInfo);
        QSignalSpy temp(rig.panel.get(), &KvCtrlPanel::notifyTempInfo);
        QSignalSpy record(rig.panel.get(), &KvCtrlPanel::notifyRecordInfo);
        QSignalSpy autoCap(rig.panel.get(), &KvCtrlPanel::notifyAutoCapInfo);
        // Called by hand in place of the status timer, so exactly one round of signals is
        // expected.
        rig.panel->onShowVideoInfo();
        QCOMPARE(fps.size(), 1);
        QCOMPARE(fps.first().first().toString(), rig.camera->statusText());
        QCOMPARE(temp.size(), 1);
        QCOMPARE(record.size(), 1);
        QCOMPARE(autoCap.size(), 1);
        // An image view current: nothing.
        emit rig.camera->imageCaptured(QImage(8, 6, QImage::Format_RGB888));
        // The captured image has opened as a second tab. With that tab current a further round
        // must send nothing, and the count of 1 is that of the first round.
        rig.host.tabs->setCurrentIndex(1);
        rig.panel->onShowVideoInfo();
        QCOMPARE(fps.size(), 1);
    }

    // --- Camera list and hot plug ---------------------------------------------

    void cameraRowsOfEveryKind()
    {
        SdkBinding fake;
        fake.DllEnumCamera = &twoKelvo;
        fake.dorvi_Enum = &oneNetwork;
        sdkBinding = &fake;
        KvCtrlPanel panel(nullptr);
        // Network cameras are not enumerated at start-up.
        QList<KVCamList> items = panel.cameraList()->cameraItems();
        // The constructor has already listed the two library cameras. The network camera appears
        // after the refresh with false, which takes the count from 2 to 3.
        QCOMPARE(items.size(), 2);
        panel.refreshCameraList(false);
        items = panel.cameraList()->cameraItems();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(2).kind, int(CameraKindNetwork));
        QCOMPARE(items.at(2).name, QString::fromUtf8("Net \xc3\xa9"));
        // The index counts within a kind and not along the list: the network row is third but has
        // index 0, while the second library camera has index 1.
        QCOMPARE(items.at(2).index, 0);
        QCOMPARE(items.at(1).index, 1);

        fake.DllEnumCamera = &noKelvo;
        fake.dorvi_Enum = &failingNetwork;
        panel.refreshCameraList(false);
        items = panel.cameraList()->cameraItems();
        // With no library camera and a failed network enumeration the list is not left empty. It
        // gets one row of kind CameraKindNone that carries the translated "no device" text.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().kind, int(CameraKindNone));
        QCOMPARE(items.first().name, i18nText("ids_nodevice"));
        sdkBinding = &binding;
    }

    void hotPlugDecision_data()
    {
        // Here "after" is the list once the change is over and "open" is the row of the open
        // camera. The number of rows before the change plays no part: the decision rests on
        // finding the open camera in the new list.
        QTest::addColumn<QList<KVCamList>>("after");
        QTest::addColumn<KVCamList>("open");
        QTest::addColumn<bool>("gone");
        const KVCamList a{1, QStringLiteral("A"), 0, QString()};
        QTest::newRow("nothing left") << QList<KVCamList>() << a << true;
        QTest::newRow("another one left") << rowsOf({{1, "A"}}) << a << false;
        QTest::newRow("the open one left") << rowsOf({{1, "B"}}) << a << true;
        // Two rows of one name, of different kinds: the other kind's row went.
        QTest::newRow("same name, other kind left") << rowsOf({{1, "A"}}) << a << false;
        // The open camera is of kind 1, so a row of kind 3 does not stand for it even under the
        // same name.
        QTest::newRow("same name, open kind left") << rowsOf({{3, "A"}}) << a << true;
        QTest::newRow("the no-device row") << rowsOf({{0, "none"}}) << a << true;
        QTest::newRow("one arrived") << rowsOf({{1, "A"}, {2, "N"}}) << a << false;
        // The open camera went while network cameras arrived (more rows than before).
        QTest::newRow("gone while others arrived")
            << rowsOf({{1, "B"}, {2, "N"}, {2, "M"}}) << a << true;
        // Two cameras of one model: the name is shared, the device id is not.
        const KVCamList first{1, QStringLiteral("A"), 0, QStringLiteral("a-1")};
        // In this row and the next, "left" means still listed, whereas in "the open one left"
        // above it means departed. Here "a-2" remains and the open camera is "a-1", so it is gone
        // although kind, name and index agree.
        QTest::newRow("same model, the other one left")
            << QList<KVCamList>{{1, QStringLiteral("A"), 0, QStringLiteral("a-2")}} << first
            << true;
        QTest::newRow("same model, the open one left")
            << QList<KVCamList>{{1, QStringLiteral("A"), 0, QStringLiteral("a-1")}} << first
            << false;
        // Once there is an id it outweighs the rest: "a-1" is found again although its name is now
        // "A2" and its index has moved from 0 to 1.
        QTest::newRow("same id, renamed")
            << QList<KVCamList>{{1, QStringLiteral("A2"), 1, QStringLiteral("a-1")}} << first
            << false;
    }
    void hotPlugDecision()
    {
        QFETCH(QList<KVCamList>, after);
        QFETCH(KVCamList, open);
        QTEST(openCameraGone(after, open), "gone");
    }

    // The list is rebuilt; only the open camera's own row vanishing is reported, once,
    // and the camera closes with its view, so that it opens again when it is back.
    void hotPlugRemoval_data()
    {
        QTest::addColumn<bool>("byDeviceError");
        QTest::newRow("device change") << false;
        QTest::newRow("the camera's device error") << true;
    }
    void hotPlugRemoval()
    {
        QFETCH(bool, byDeviceError);
        SdkBinding fake;
        fake.DllEnumCamera = &twoKelvo;
        sdkBinding = &fake;
        CtrlPanelRig rig;
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);
        QVERIFY(rig.open());
        // Counted relative to the present value, since opening and construction have built the
        // list already. A device change with the camera still there rebuilds it once more and
        // reports nothing.
        const int rebuilds = rig.panel->cameraListRebuilds();
        rig.panel->onEventHotPlug(QString());
        QCOMPARE(rig.panel->cameraListRebuilds(), rebuilds + 1);
        QVERIFY(errors.isEmpty());
        QVERIFY(rig.panel->camera());

        fake.DllEnumCamera = &noKelvo;
        QPointer<KvCamera> camera = rig.panel->camera();
        // Both roads have to end alike. On a device error the panel looks at the cameras again,
        // finds the open one missing, and reports ErrorCameraRemoved in place of the ErrorDevice
        // that was sent.
        if (byDeviceError)
            emit rig.camera->sendEvent(EventError, ErrorDevice);
        else
            rig.panel->onEventHotPlug(QString());
        // Waits because, on the device-error road, the report comes only after the camera's call
        // has returned.
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), int(ErrorCameraRemoved));
        QVERIFY(!rig.panel->camera());
        QCOMPARE(rig.host.tabs->count(), 0);
        QTRY_VERIFY(camera.isNull());
        // Another device change with no camera open: the removal must not be reported a second
        // time.
        rig.panel->onEventHotPlug(QString());
        QCOMPARE(errors.size(), 1);

        // Back on the bus: its row opens it again.
        fake.DllEnumCamera = &twoKelvo;
        // The row is missing until the list is rebuilt, so the hot-plug event has to come before
        // the camera can be clicked again.
        rig.panel->onEventHotPlug(QString());
        QVERIFY(rig.open());
        QCOMPARE(rig.host.tabs->count(), 1);
        // The panel goes while the local binding is still current, so whatever it does on
        // destruction meets the same library it worked with.
        rig.panel.reset();
        sdkBinding = &binding;
    }

    // Two cameras of one model share their name and so one row of the list: the open
    // one's own device id tells them apart, whichever goes and whichever road
    // reports it.
    void hotPlugSameModel_data()
    {
        QTest::addColumn<bool>("byDeviceError");
        QTest::addColumn<int>("unplugged");
        QTest::addColumn<bool>("closes");
        QTest::newRow("device change, the open one") << false << 0 << true;
        QTest::newRow("device change, the other one") << false << 1 << false;
        QTest::newRow("device error, the open one") << true << 0 << true;
        QTest::newRow("device error, the other one") << true << 1 << false;
    }
    void hotPlugSameModel()
    {
        QFETCH(bool, byDeviceError);
        QFETCH(int, unplugged);
        QFETCH(bool, closes);
        // The flags are shared by all rows, so each row starts by plugging both cameras in again.
        sameModelPresent[0] = sameModelPresent[1] = true;
        SdkBinding fake;
        fake.DllEnumCamera = &sameModelKelvo;
        sdkBinding = &fake;
        CtrlPanelRig rig;
        rig.panel->refreshCameraList(false);
        QCOMPARE(rig.panel->cameraList()->cameraItems().size(), 1);
        QVERIFY(rig.open());
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);
        // The open camera is the first, "cam-1". Unplugging index 1 leaves its id on the bus and
        // it must stay open. Unplugging index 0 leaves "cam-2", which has the same name and fills
        // the same single row, so a comparison by name would miss the removal.
        sameModelPresent[unplugged] = false;
        if (byDeviceError)
            emit rig.camera->sendEvent(EventError, ErrorDevice);
        else
            rig.panel->onEventHotPlug(QString());
        if (closes) {
            QTRY_COMPARE(errors.size(), 1);
            QCOMPARE(errors.first().first().toInt(), int(ErrorCameraRemoved));
            QVERIFY(!rig.panel->camera());
            QCOMPARE(rig.host.tabs->count(), 0);
        } else {
            QVERIFY(rig.panel->camera());
            QCOMPARE(rig.host.tabs->count(), 1);
            // A device error of a camera still listed is reported as that, no removal.
            QTRY_COMPARE(errors.size(), byDeviceError ? 1 : 0);
            if (byDeviceError)
                QCOMPARE(errors.first().first().toInt(), int(ErrorDevice));
        }
        rig.panel.reset();
        sameModelPresent[0] = sameModelPresent[1] = true;
        sdkBinding = &binding;
    }

    // The network library's events: a changed device list without the open network
    // camera closes it and reports the removal; other events go to that camera.
    void networkEvents()
    {
        SdkBinding fake;
        fake.DllEnumCamera = &noKelvo;
        fake.dorvi_Enum = &oneNetwork;
        sdkBinding = &fake;
        CtrlPanelRig rig;
        rig.type = 2;
        // Network cameras are not listed when the panel is built, so the list needs this refresh
        // before there is a row to open.
        rig.panel->refreshCameraList(false);
        QCOMPARE(rig.panel->cameraList()->cameraItems().first().kind, int(CameraKindNetwork));
        QVERIFY(rig.open());
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);
        QSignalSpy forwarded(rig.camera, &KvCamera::eventOccurred);
        // An event other than a list change goes on to the open camera, with both numbers
        // unchanged and in the same order.
        rig.panel->onNetCameraEvent(7, 3);
        QCOMPARE(forwarded.size(), 1);
        QCOMPARE(forwarded.first().at(0).toUInt(), 7u);
        QCOMPARE(forwarded.first().at(1).toUInt(), 3u);
        rig.panel->onNetCameraEvent(1, 0); // still listed
        QVERIFY(rig.panel->camera());
        // A failed enumeration counts as a list without the camera. The same event 1 that left the
        // camera open a moment ago now closes it.
        fake.dorvi_Enum = &failingNetwork;
        rig.panel->onNetCameraEvent(1, 0);
        // Checked without waiting: the event comes from the network library and not from the
        // camera, so closing and reporting are both done when the call returns.
        QVERIFY(!rig.panel->camera());
        QCOMPARE(rig.host.tabs->count(), 0);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), int(ErrorCameraRemoved));
        rig.panel.reset();
        sdkBinding = &binding;
    }

    // A device error of a camera still listed is reported as such; a camera of the
    // camera library stays open.
    void deviceErrorOfListedCamera()
    {
        CtrlPanelRig rig;
        QSignalSpy errors(rig.panel.get(), &KvCtrlPanel::errorOccured);
        QVERIFY(rig.open());
        emit rig.camera->sendEvent(EventError, ErrorDevice);
        // The enumeration still finds this camera, so the report keeps its own code and is not
        // turned into a removal.
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toInt(), int(ErrorDevice));
        QVERIFY(rig.panel->camera());
        QCOMPARE(rig.host.tabs->count(), 1);
    }

    // --- Panel status -------------------------------------------------------------

    // A first start shows the camera list and the capture panel expanded, every other
    // setting panel collapsed; what the panels were is stored at the end and read
    // back, clamped to 0..7.
    void panelStatusRoundTrip()
    {
        {
            // The inner block matters: the states are written when the panel is destroyed, so it
            // has to end before panelStatus() can read them.
            KvCtrlPanel panel(nullptr);
            QVERIFY(!panel.cameraList()->hideStatus());
            QVERIFY(!panel.capturePanel()->hideStatus());
            QVERIFY(panel.colorPanel()->hideStatus());
            panel.colorPanel()->hideGroupBox(); // expanded
            panel.flipPanel()->setUserHidden(true);
        }
        QCOMPARE(panelStatus("PanelColor"), 0);
        // The stored state is a sum of bits: 1 for collapsed and 4 for hidden by the user. The
        // flip panel was collapsed from the start and then hidden, which gives 5; the colour panel
        // was expanded, which gives 0.
        QCOMPARE(panelStatus("PanelFlip"), 1 | 4);
        QCOMPARE(panelStatus("PanelCamList"), 0);
        QCOMPARE(panelStatus("PanelExposure"), 1);
        // Panels that are not built have no key; the inspection edition's start
        // collapsed.
        const int inspection = isFirm("CastrelInternational") ? 1 : -1;
        // One expression covers both editions. When inspection is -1 the mask keeps all bits, so
        // the key must be missing and read as -1. When it is 1 the mask leaves the collapsed bit
        // alone, and a state of 3 would pass as well as 1.
        QCOMPARE(panelStatus("PanelSaveCastrel") & inspection, inspection);
        QCOMPARE(panelStatus("PanelPredict") & inspection, inspection);
        // The stage panel is hidden while no stage is ready.
        QCOMPARE(panelStatus("PanelXYControl"), binding.accessoryLibrary ? 1 | 2 : -1);
        // Outside 0..7 and clamped to 7, which sets the collapsed bit and the user-hidden bit, as
        // the second panel shows. Cutting off the upper bits instead would turn 9 into 1, and the
        // panel would not count as hidden by the user.
        QSettings().setValue(QStringLiteral("PanelStatus/PanelHeat"), 9);
        {
            KvCtrlPanel panel(nullptr);
            QVERIFY(!panel.colorPanel()->hideStatus());
            QVERIFY(panel.flipPanel()->isHidden());
            QVERIFY(panel.flipPanel()->isUserHidden());
            QVERIFY(panel.heatPanel()->hideStatus());
            QVERIFY(panel.heatPanel()->isUserHidden());
            // A panel restored as hidden must also stay out of the list of shown panels, not just
            // be invisible.
            QVERIFY(!panel.panelList().contains(panel.flipPanel()));
        }
        QCOMPARE(panelStatus("PanelHeat"), 7);
    }

    // Without a camera only the camera list is usable; the corrections follow the
    // capture mode.
    void enableState()
    {
        KvCtrlPanel panel(nullptr);
        QVERIFY(panel.cameraList()->groupBox()->isEnabled());
        QVERIFY(!panel.colorPanel()->groupBox()->isEnabled());
        QVERIFY(!panel.tecPanel()->groupBox()->isEnabled());
        QVERIFY(panel.dfcPanel()->groupBox()->isEnabled());
        // Called directly, so the switch is checked without opening a camera.
        panel.enablePanels(true);
        QVERIFY(panel.colorPanel()->groupBox()->isEnabled());
    }
};

QTEST_MAIN(TestCtrlPanelOpen)
#include "tst_ctrlpanelopen.moc"
