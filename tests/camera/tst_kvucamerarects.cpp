// The camera-library camera's region rectangles and value slots against the built
// simulated camera library: each setting made through its slot is read back from
// the library, and the picture follows.
#include "camera/kvucamera.h"

#include "support/eventwait.h"
#include "support/fakecamerahost.h"
#include "support/fakekelvo.h"
#include "support/simkelvo.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Drives an opened KvUCamera through its slots and then asks the library what it holds, so the
// camera's copy of a setting and the device's are checked apart. Much of it concerns the
// white-balance, black-balance and exposure rectangles, which the view keeps with inclusive edges
// and the device with exclusive, mirrored ones; they are followed through flips, binning,
// resolution changes and a reopen. Two helpers do the reading, one for a rectangle and one for the
// brightness of the shown frame. The last test uses a library that records its calls, because it
// has to prove that nothing was written.
QRect deviceRect(const SdkBinding &b, KelvoHandle h, eAuxRectType type)
{
    // Starts empty, so a getter that fails without writing gives an empty rectangle that matches
    // no expected one.
    SdkRect r{0, 0, 0, 0};
    if (type == AuxRectWhiteBalance)
        b.kelvo_get_AWBAuxRect(h, &r);
    else if (type == AuxRectBlackBalance)
        b.kelvo_get_ABBAuxRect(h, &r);
    else
        b.kelvo_get_AEAuxRect(h, &r);
    // As the device keeps it: exclusive right and bottom.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Mean of the 8-bit picture of the frame the camera shows.
double meanOf(const SdkImageRecord &r)
{
    // A mean of bytes lies between 0 and 255, so -1 cannot be mistaken for a dark picture.
    if (!r.picture8 || !r.size)
        return -1;
    // DIB rows are padded to four bytes, so a row starts at y * stride and not at y * w * 3: 162
    // pixels take 486 bytes in a row of 488. The inner loop stops at w * 3 to keep the padding out
    // of the sum.
    const int w = r.size->width, h = r.size->height, stride = int(SDK_DIB_ROW_BYTES(w, 24));
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            sum += r.picture8[size_t(y) * stride + x];
    // The product is formed as a double, so a large frame cannot overflow an int. The three colour
    // channels weigh the same.
    return sum / (double(w) * h * 3);
}

} // namespace

// Most tests open their own camera by model name and hold it in a smart pointer, checked for null
// before use.
class TestKvUCameraRects : public QObject
{
    Q_OBJECT
private:
    SimKelvo sim;
    // Bound to a member of sim, so sim must be declared first.
    const SdkBinding &b = sim.binding;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qRegisterMetaType<eEvent>("eEvent");
        QVERIFY(sim.load());
    }
    // Close stores flips and rectangles. A horizontal flip left over from one row would mirror the
    // rectangles expected by the next.
    void init() { QSettings().clear(); }

    // A rectangle kept as the view shows it (inclusive edges) reaches the device with
    // exclusive edges, mirrored for its flips in the frame size of its binning, and
    // comes back unchanged.
    void regionRoundTrip_data()
    {
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<int>("binning");
        QTest::addColumn<QRect>("device"); // for the view's (10, 20)-(99, 59)
        // The view's columns 10 to 99 and rows 20 to 59 include both ends, which makes 90 by 40
        // pixels with exclusive edges at 100 and 60.
        QTest::newRow("no flip") << false << false << 0 << QRect(10, 20, 90, 40);
        // Mirroring puts the old exclusive right edge at the left: 2592 - 100 = 2492. The vertical
        // flip works the same way on the height: 1944 - 60 = 1884.
        QTest::newRow("horizontal flip") << true << false << 0 << QRect(2492, 20, 90, 40);
        QTest::newRow("vertical flip") << false << true << 0 << QRect(10, 1884, 90, 40);
        QTest::newRow("both flips") << true << true << 0 << QRect(2492, 1884, 90, 40);
        QTest::newRow("2x2 binning, horizontal flip")
            << true << false << 1 << QRect(1196, 20, 90, 40);
        // Binned 2x2 the frame is 1296 by 972, so the mirror gives 1296 - 100 = 1196 and 972 - 60
        // = 912. Using the full sensor size here would put the rectangle outside the frame.
        QTest::newRow("2x2 binning, both flips") << true << true << 1 << QRect(1196, 912, 90, 40);
    }
    void regionRoundTrip()
    {
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(int, binning);
        QFETCH(QRect, device);
        auto cam = sim.openCamera("KV-C2600");
        QVERIFY(cam);
        if (binning)
            cam->onHBinningChanged(binning, 0);
        // The flips follow the binning, and both come before the rectangles are set: a later
        // binning change would rescale the rectangles, and the expected numbers would no longer
        // apply.
        cam->onHFlipClicked(hflip);
        cam->onVFlipClicked(vflip);
        const QRect view(QPoint(10, 20), QPoint(99, 59));
        for (eAuxRectType type : {AuxRectWhiteBalance, AuxRectBlackBalance, AuxRectAutoExposure}) {
            // The types count from 1 to 3 in this order, so the shifts are 5, 10 and 15 rows. With
            // three different rectangles, a mix-up between the kinds cannot pass unnoticed.
            const QPoint shift(0, 5 * type); // each kind its own rectangle
            cam->onAuxRectChanged(view.translated(shift), type);
            // Moving down in the view is moving up on a vertically flipped device: shifted by 5
            // rows, the top edge goes from 1884 to 1879.
            const QPoint deviceShift(0, vflip ? -5 * type : 5 * type);
            QCOMPARE(deviceRect(b, cam->deviceHandle(), type), device.translated(deviceShift));
        }
        QSignalSpy redraw(cam.get(), &KvCamera::auxRectChanged);
        cam->refreshAuxRects();
        // One signal covers the three rectangles; the view then fetches them in a single call.
        QCOMPARE(redraw.count(), 1);
        QRect bb, ae, wb;
        // The order of the arguments is black balance, exposure, white balance, which is not the
        // order of the enum.
        cam->getAuxRects(&bb, &ae, &wb);
        QCOMPARE(wb, view.translated(0, 5));
        QCOMPARE(bb, view.translated(0, 10));
        QCOMPARE(ae, view.translated(0, 15));
        cam->close();
    }

    // A resolution or binning change keeps each region over the same part of the
    // picture, inside the new frame, on the device and as the view shows it.
    void regionsFollowTheFrameSize_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("binning");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("1296 x 972") << 1 << 0 << QSize(1296, 972);
        QTest::newRow("648 x 486") << 2 << 0 << QSize(648, 486);
        QTest::newRow("2x2 binning") << 0 << 1 << QSize(1296, 972);
        // Resolution and binning multiply: 648 / 4 is 162, and 486 / 4 is 121.5, cut to 121. The
        // odd height makes the two scale factors differ slightly.
        QTest::newRow("648 x 486, 4x4 binning") << 2 << 2 << QSize(162, 121);
    }
    void regionsFollowTheFrameSize()
    {
        QFETCH(int, resolution);
        QFETCH(int, binning);
        QFETCH(QSize, frame);
        auto cam = sim.openCamera("KV-C2600");
        QVERIFY(cam);
        // 320 by 240 pixels in the full 2592 by 1944 frame, set before the frame changes so that
        // there is something to carry over.
        const QRect wb(QPoint(1600, 1200), QPoint(1919, 1439)); // inclusive edges
        cam->onAuxRectChanged(wb, AuxRectWhiteBalance);
        cam->onCurPreviewResIndexChanged(resolution);
        cam->onHBinningChanged(binning, 0);
        int w = 0, h = 0;
        // The size after resolution and binning are both applied, as the library reports it; the
        // regions are measured against this one.
        QCOMPARE(b.kelvo_get_FinalSize(cam->deviceHandle(), &w, &h), 0);
        QCOMPARE(QSize(w, h), frame);
        const QRect inFrame(QPoint(0, 0), frame);
        const double sx = frame.width() / 2592.0, sy = frame.height() / 1944.0;
        // The edges are scaled and cut to whole pixels, and the size is their difference. In the
        // 162 by 121 frame the top is 1200 * 121 / 1944 = 74 and the bottom 1440 * 121 / 1944 =
        // 89, so the region is 20 by 15 at (100, 74). Scaling the width and height directly could
        // round differently.
        const QRect scaledWb(int(1600 * sx), int(1200 * sy), int(1920 * sx) - int(1600 * sx),
                             int(1440 * sy) - int(1200 * sy));
        // No flip is set in this test, so device and view rectangles have the same coordinates.
        QCOMPARE(deviceRect(b, cam->deviceHandle(), AuxRectWhiteBalance), scaledWb);
        QRect bb, ae, gotWb;
        cam->getAuxRects(&bb, &ae, &gotWb);
        // The black-balance and exposure regions keep their defaults here, so they are checked for
        // lying inside the frame and for not being empty, not for exact places.
        for (const QRect &r : {bb, ae, gotWb}) {
            QVERIFY2(inFrame.contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(r.x())
                                                         .arg(r.y())
                                                         .arg(r.width())
                                                         .arg(r.height())));
            QVERIFY(r.width() > 0 && r.height() > 0);
        }
        QCOMPARE(gotWb, scaledWb);
        cam->close();
    }

    // Saved at close with exclusive edges under the camera's name, and the same
    // rectangles at the next open (also through a flip).
    void regionsSavedAndLoaded()
    {
        const QRect wb(QPoint(40, 30), QPoint(139, 99)), ae(QPoint(7, 5), QPoint(106, 84));
        {
            // The inner scope ends with the camera closed and destroyed, so what follows can rely
            // on the store alone.
            auto cam = sim.openCamera("KV-C2600");
            QVERIFY(cam);
            cam->onHFlipClicked(true);
            cam->onAuxRectChanged(wb, AuxRectWhiteBalance);
            cam->onAuxRectChanged(ae, AuxRectAutoExposure);
            cam->close();
        }
        QSettings store;
        store.beginGroup("KV-C2600");
        // The view's coordinates are stored, not the device's mirrored ones: the left edge is 40
        // although the flip is on, and 139 and 99 become the exclusive 140 and 100.
        QCOMPARE(
            QList<int>({store.value("WBRectLeftP").toInt(), store.value("WBRectTopP").toInt(),
                        store.value("WBRectRightP").toInt(), store.value("WBRectBottomP").toInt()}),
            QList<int>({40, 30, 140, 100}));
        QCOMPARE(store.value("HFlip").toInt(), 1);
        store.endGroup();
        // The second open has to restore the flip as well as the rectangles, or the device would
        // get the unmirrored position.
        auto cam = sim.openCamera("KV-C2600");
        QVERIFY(cam);
        QRect bb, gotAe, gotWb;
        cam->getAuxRects(&bb, &gotAe, &gotWb);
        QCOMPARE(gotWb, wb);
        QCOMPARE(gotAe, ae);
        // Not set above, so the default applies: 320 by 240, with (2592 - 320) / 2 = 1136 and
        // (1944 - 240) / 2 = 852 as its corner.
        QCOMPARE(bb, QRect(QPoint(1136, 852), QPoint(1455, 1091))); // the default, centred
        // The stored right edge 140 becomes the device's left edge 2452; width and height stay 100
        // and 70.
        QCOMPARE(deviceRect(b, cam->deviceHandle(), AuxRectWhiteBalance),
                 QRect(2592 - 140, 30, 100, 70));
        cam->close();
    }

    // Each value slot writes the device, keeps the value and reports it as its event;
    // read back from the library.
    void valueSlotsReachTheDevice()
    {
        auto cam = sim.openCamera("KV-C2600");
        QVERIFY(cam);
        KvUCamera *c = cam.get();
        const KelvoHandle h = c->deviceHandle();
        // Auto exposure would move the gain under the test.
        c->onAutoExpStateChanged(Qt::Unchecked);
        // Starts at -1, which no row expects, so an option that cannot be read fails its row.
        auto option = [&](unsigned code) {
            int v = -1;
            b.kelvo_get_Option(h, code, &v);
            return v;
        };
        // Takes the getter as an argument; the plain int properties share the signature of the hue
        // getter. The 16-bit ones need lambdas of their own in the table.
        auto prop = [&](PFN_kelvo_get_Hue get) {
            int v = -1;
            get(h, &v);
            return v;
        };
        // A row names the slot call, the way to read the device, and the one value expected both
        // there and in the block's entry. Rows run in order on the same camera, so a row may build
        // on the one before.
        const struct
        {
            const char *name;
            std::function<void()> set;
            std::function<int()> read;
            int value;
            int entry;
            int event; // -1: none
        } cases[] = {
            {"hue", [&] { c->onHueValueChanged(33); }, [&] { return prop(b.kelvo_get_Hue); }, 33,
             ParamHue, EventHue},
            {"saturation", [&] { c->onSatValueChanged(190); },
             [&] { return prop(b.kelvo_get_Saturation); }, 190, ParamSaturation, EventSaturation},
            {"brightness", [&] { c->onBriValueChanged(-40); },
             [&] { return prop(b.kelvo_get_Brightness); }, -40, ParamBrightness, EventBrightness},
            {"contrast", [&] { c->onContrastValueChanged(25); },
             [&] { return prop(b.kelvo_get_Contrast); }, 25, ParamContrast, EventContrast},
            {"gamma", [&] { c->onGammaValueChanged(140); }, [&] { return prop(b.kelvo_get_Gamma); },
             140, ParamGamma, EventGamma},
            {"gain", [&] { c->onExpGainValueChanged(250); },
             [&] {
                 uint16_t g = 0;
                 b.kelvo_get_ExpoAGain(h, &g);
                 return int(g);
             },
             250, ParamExpGain, EventGainText},
            {"target", [&] { c->onExpTgtValueChanged(90); },
             [&] {
                 uint16_t t = 0;
                 b.kelvo_get_AutoExpoTarget(h, &t);
                 return int(t);
             },
             90, ParamExpTgt, EventExposureTarget},
            {"temperature", [&] { c->onWBTempValueChanged(5200); },
             [&] {
                 int t = 0, i = 0;
                 b.kelvo_get_TempTint(h, &t, &i);
                 return t;
             },
             5200, ParamWbTemp, EventTemperature},
            {"tint keeps the temperature", [&] { c->onWBTintValueChanged(1300); },
             [&] {
                 int t = 0, i = 0;
                 b.kelvo_get_TempTint(h, &t, &i);
                 // Gives the tint only if the temperature still has the 5200 of the row before.
                 // The library holds the two as a pair, so a slot that wrote the tint with another
                 // temperature would yield -1 and fail. Moving this row needs care.
                 return t == 5200 ? i : -1;
             },
             1300, ParamWbTint, EventTint},
            {"monochrome", [&] { c->onColorModeClicked(0, false); },
             [&] { return prop(b.kelvo_get_Chrome); }, 1, ParamColor, EventColorMode},
            {"mains frequency", [&] { c->onLightFrequencyClicked(1, true); },
             [&] { return prop(b.kelvo_get_HZ); }, 1, ParamHz, -1},
            {"skip sampling", [&] { c->onSubsampleClicked(1, true); },
             [&] { return prop(b.kelvo_get_Mode); }, 1, ParamSampling, -1},
            {"conversion gain", [&] { c->onGainClicked(1, true); },
             [&] { return option(KelvoOptionConvGain); }, 1, ParamGain, -1},
            {"black level", [&] { c->onBlackBlanceValueChanged(20); },
             [&] { return option(KelvoOptionBlackLevel); }, 20, ParamBlackLevel, -1},
            {"denoise", [&] { c->onDenoiseValueChanged(40); },
             [&] { return option(KelvoOptionDenoise); }, 40, ParamDenoise, EventDenoise},
            {"low noise", [&] { c->onEnableLowNoise(1); },
             [&] { return option(KelvoOptionLowNoise); }, 1, ParamLowNoise, -1},
            {"demosaic", [&] { c->onDebayerCbbIndexChanged(2); },
             [&] { return option(KelvoOptionDemosaic); }, 2, ParamDebayer, -1},
            {"tone mapping", [&] { c->onToneMappingCbbIndexChanged(1); },
             [&] { return option(KelvoOptionToneMapping); }, 1, ParamToneMapping, -1},
            {"speed", [&] { c->onFrameSpeedLevelChanged(1); },
             [&] {
                 uint16_t s = 0;
                 b.kelvo_get_Speed(h, &s);
                 return int(s);
             },
             1, ParamFrameRate, -1},
            {"bandwidth", [&] { c->onBandWidthValueChanged(60); },
             [&] { return option(KelvoOptionBandwidth); }, 60, ParamBandWidth, -1},
            {"sharpening strength, radius kept", [&] { c->onSharpnessValueChanged(150); },
             [&] { return option(KelvoOptionSharpening); }, 0x20000 | 150, ParamSharpness,
             EventSharpness},
        };
        for (const auto &t : cases) {
            // A new spy for each row, so the events of earlier rows do not count.
            QSignalSpy events(c, &KvCamera::sendEvent);
            t.set();
            // Device first, then the camera's entry. The sharpening row expects two parts in one
            // number: 0x20000 in the upper half is kept while the strength becomes 150.
            QVERIFY2(t.read() == t.value,
                     qPrintable(QString("%1: %2 on the device").arg(t.name).arg(t.read())));
            QVERIFY2(c->currentParams[t.entry].value == t.value, t.name);
            if (t.event >= 0) {
                QVERIFY2(events.count() == 1, t.name);
                QCOMPARE(events.at(0).at(0).toInt(), t.event);
            } else {
                // Slots without an event must stay silent; a surprise event fails the row just as
                // a missing one does.
                QVERIFY2(events.isEmpty(), t.name);
            }
        }
        // A refused speed is not kept and gives no new range.
        QSignalSpy range(c, &KvUCamera::preciseFramerate);
        c->onFrameSpeedLevelChanged(99);
        // The entry still has the 1 from the speed row of the table.
        QCOMPARE(c->currentParams[ParamFrameRate].value, qint64(1));
        QCOMPARE(range.count(), 0);
        // The grey value sets all three black-balance channels.
        c->onBBGrayValueChanged(7);
        uint16_t rgb[3] = {0, 0, 0};
        b.kelvo_get_BlackBalance(h, rgb);
        QCOMPARE(QList<int>({rgb[0], rgb[1], rgb[2]}), QList<int>({7, 7, 7}));
        cam->close();
    }

    // The defaults buttons put back the device's values of open.
    void defaultsButtons()
    {
        auto cam = sim.openCamera("KV-C2600");
        QVERIFY(cam);
        // The values are first moved off their defaults, so a button that did nothing would be
        // noticed.
        cam->onHueValueChanged(50);
        cam->onGammaValueChanged(60);
        cam->onWBTempValueChanged(3000);
        // Attached after those changes, so the list below holds the buttons' events alone.
        QSignalSpy events(cam.get(), &KvCamera::sendEvent);
        cam->onColorDftClicked(true);
        cam->onWBDftClicked(true);
        int hue = -1, gamma = -1, temperature = -1, tint = -1;
        b.kelvo_get_Hue(cam->deviceHandle(), &hue);
        b.kelvo_get_Gamma(cam->deviceHandle(), &gamma);
        b.kelvo_get_TempTint(cam->deviceHandle(), &temperature, &tint);
        // These are the values the device had at open, with the temperature at 6503 and not the
        // 3000 just set.
        QCOMPARE(QList<int>({hue, gamma, temperature, tint}), QList<int>({0, 100, 6503, 1000}));
        QList<int> codes;
        for (const auto &e : events)
            codes << e.at(0).toInt();
        // The colour button reports five values, including those that had not moved, and then one
        // panel refresh. The white-balance button reports tint before temperature, then its own
        // refresh.
        QCOMPARE(codes,
                 QList<int>({EventHue, EventSaturation, EventBrightness, EventContrast, EventGamma,
                             EventPanelRefresh, EventTint, EventTemperature, EventPanelRefresh}));
        cam->close();
    }

    // The pixel-format list of a camera that has one: names in the library's order,
    // then the current format's position in it; a format chosen by position.
    void pixelFormats()
    {
        auto cam = sim.openCamera("KV-M400C");
        QVERIFY(cam);
        QStringList names;
        QList<int> current;
        // The name arrives as a bare pointer and is turned into a QString at once, so nothing here
        // depends on how long the pointer stays good.
        connect(cam.get(), &KvCamera::setPixelFormatName, cam.get(),
                [&](const char *n) { names << QString::fromLatin1(n); });
        connect(cam.get(), &KvCamera::setPrePixelFormat, cam.get(), [&](int i) { current << i; });
        QSignalSpy depth(cam.get(), &KvCamera::getBitdepth);
        // The slot takes a position. This camera's codes are 0, 2 and 4, so position 2 must reach
        // the device as code 4, which is read back below.
        cam->onSetPixelFormat(2);
        QCOMPARE(int(cam->frameHeader.biBitCount), 64);
        QCOMPARE(depth.count(), 1);
        QCOMPARE(depth.at(0).at(0).toInt(), 16);
        QCOMPARE(depth.at(0).at(1).toInt(), 4);
        int code = -1;
        b.kelvo_get_Option(cam->deviceHandle(), KelvoOptionPixelFormat, &code);
        QCOMPARE(code, 4);
        cam->onShowPixelFormatName();
        QCOMPARE(names, QStringList({"Raw 8-bit", "Raw 12-bit", "Raw 16-bit"}));
        // The position is reported, 2, and not the code 4.
        QCOMPARE(current, QList<int>{2});
        cam->onSetPixelFormat(7); // no such position
        // Still the one signal from before: a position past the three formats changes nothing.
        QCOMPARE(depth.count(), 1);
        cam->close();
    }

    // The picture follows the exposure set through the slot.
    void longerExposureIsBrighter()
    {
        // Created before the camera, so it outlives it.
        FakeCameraHost host;
        auto cam = sim.openCamera("KV-P130");
        QVERIFY(cam);
        cam->onCurPreviewResIndexChanged(1);
        // Left on, auto exposure could work against the times set below. Switching it off also
        // hides its rectangle, which the host records as the pair checked next.
        cam->onAutoExpStateChanged(Qt::Unchecked);
        QCOMPARE(host.auxHidden.last(), qMakePair(int(AuxRectAutoExposure), true));
        // The library may hold frames made before the change (its live queue holds at
        // most 16) and one in the making: the frame after those shows the change.
        auto meanAfterChange = [&] {
            // Up to 17 frames may predate the change. If frame 100 is shown now, 101 to 117 may be
            // old, and 118 is the first one sure to have the new exposure.
            const uint32_t from = cam->displayedFrame().frameNumber;
            waitUntil([&] { return cam->displayedFrame().frameNumber > from + 17; });
            return meanOf(cam->displayedFrame());
        };
        cam->onExpTimeValueChanged(3000);
        const double dim = meanAfterChange();
        cam->onExpTimeValueChanged(12000);
        const double bright = meanAfterChange();
        uint32_t us = 0;
        b.kelvo_get_ExpoTime(cam->deviceHandle(), &us);
        QCOMPARE(us, 12000u);
        // The exposure grows fourfold, yet the bound is only 1.5: 8-bit values clip at 255, so the
        // mean need not grow in step.
        QVERIFY2(bright > dim * 1.5, qPrintable(QString("%1 then %2").arg(dim).arg(bright)));
        cam->close();
    }

    // Slots with a condition write nothing when it does not hold.
    void conditionsHold()
    {
        FakeKelvo lib;
        KvUCamera cam(lib.device);
        QCOMPARE(cam.open(), 0);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        // Open itself makes calls, so the position after it is remembered and the comparisons look
        // at later entries alone.
        const int first = lib.calls.size();
        cam.onCurFormatIndexChanged(0);        // already 24 bits
        cam.onFocusValueChanged(5);            // no focus motor: range 0..0
        cam.onLightValueChanged(5);            // no light source
        cam.onTecTempChanged(-10);             // no cooler switch
        cam.onLightFrequencyClicked(-1, true); // no mode chosen
        cam.onBBGrayValueChanged(0);           // unchanged
        cam.onPanelHideStatusChanged(3);       // a panel without rectangles
        QCOMPARE(lib.calls.mid(first), QStringList());
        QVERIFY(events.isEmpty());
        cam.onBBGrayValueChanged(9);
        // A changed value does go out, to the three channels in one call, which shows that the
        // empty list above was not due to a recorder that misses writes. The library answers with
        // a failing HRESULT, and the attempt is recorded all the same.
        QCOMPARE(lib.calls.mid(first),
                 QStringList{"put_BlackBalance(0x10, {9, 9, 9}) = 0x80004001"});
        cam.close();
    }
};

QTEST_MAIN(TestKvUCameraRects)
#include "tst_kvucamerarects.moc"
