/*
 * Stands in for a camera so that tests can check which calls reach it. Slots and control
 * operations go through rec, which turns the arguments into text by way of Arg and appends one
 * line to calls. Simple queries answer from public fields and leave no line, while open and close
 * are only counted. A test sets the answers beforehand, runs the code under test, then compares
 * calls or a part of it picked by callsOf. The three REC macros generate the slots that need
 * nothing but recording.
 */
#pragma once

#include "camera/kvcamera.h"

#include <QRect>
#include <QString>
#include <QStringList>

// A camera that records every call of its slots (and of the operations the control
// panel uses) as "name(arg,arg)" and answers with values the test sets. It opens with
// the result the test sets, as a device would fail: 0 streams, 1 no device, negative
// a stream that would not start.
class RecordingCamera : public KvCamera
{
public:
    explicit RecordingCamera(int type = 1, const QString &name = QStringLiteral("Fake"))
        : m_type(type), m_name(name)
    {
        // Set at construction, so a frame size can be read without calling open.
        frameHeader.biWidth = 640;
        frameHeader.biHeight = 480;
    }

    // What the test sets.
    int openResult = 0;
    int exportResult = 0;
    bool whiteBalance = true;
    bool wbRoi = true;
    bool aeRoi = true;
    // Only the answer of startDarkFieldCapture; the request is recorded either way.
    bool darkRunStarts = true;
    // Not changed by startDarkFieldCapture, so a test that needs a dark frame sets this itself.
    bool darkFrame = false;
    // No number occurs in two of the four default rectangles, so a mixed-up rectangle shows in a
    // comparison.
    QRect bbRect{11, 12, 13, 14};
    QRect aeRect{21, 22, 23, 24};
    QRect wbRect{31, 32, 33, 34};
    QRect afRectangle{41, 42, 43, 44};
    double ratios[4] = {1.0, 0.5, 0.25, 0.125};

    // What the camera was asked, in order.
    QStringList calls;
    // Openings and closings are counted here and do not appear in calls.
    int opens = 0;
    int closes = 0;
    // The last callback and context handed over, kept so that a test can call back with them.
    SdkHistogramCallback histogramCallback = nullptr;
    void *histogramContext = nullptr;

    // Calls whose name starts with prefix.
    QStringList callsOf(const QString &prefix) const
    {
        // Matches by prefix, keeping the order of the calls: "onAuxRectChanged" also finds
        // onAuxRectChangedFini, while "onAuxRectChanged(" finds only the first.
        QStringList out;
        for (const QString &c : calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }

    int cameraType() override { return m_type; }
    QString title() override { return QStringLiteral("Video[%1]").arg(m_name); }
    int open() override
    {
        // Counts attempts, including those for which openResult reports a failure.
        ++opens;
        return openResult;
    }
    void close() override { ++closes; }
    bool hasWhiteBalance() override { return whiteBalance; }
    bool hasWbRoi() override { return wbRoi; }
    bool hasAeRoi() override { return aeRoi; }
    // The parameter whiteBalance hides the bool field of the same name here. All three pointers
    // are written without a check, so they must not be null.
    void getAuxRects(QRect *blackBalance, QRect *autoExposure, QRect *whiteBalance) override
    {
        *blackBalance = bbRect;
        *autoExposure = aeRect;
        *whiteBalance = wbRect;
    }
    QRect afRect() override { return afRectangle; }
    double resolutionRatio(int index) override
    {
        // Index 2 gives 0.25; an index outside 0 to 3 gives 1.0, meaning no scaling.
        return index >= 0 && index < 4 ? ratios[index] : 1.0;
    }
    void snap(int kind) override { rec("snap", {kind}); }
    void setLightOn(bool on) override { rec("setLightOn", {on}); }
    void applyIoControl(const TriggerIoOptions &o) override
    {
        // Only the line selector enters the record; a test cannot see other options through calls.
        rec("applyIoControl", {o.lineSelector});
    }
    int exportConfig(const char *target) override
    {
        // The conversion to QString matters: a bare char pointer would pick Arg's bool constructor
        // and be recorded as "true".
        rec("exportConfig", {QString::fromUtf8(target)});
        return exportResult;
    }
    void setHistogramCallback(SdkHistogramCallback callback, void *context) override
    {
        histogramCallback = callback;
        histogramContext = context;
        // The record says only whether a callback was set or cleared; the pointers themselves are
        // in the two fields.
        rec("setHistogramCallback", {callback != nullptr});
    }
    bool startDarkFieldCapture(int frames) override
    {
        rec("startDarkFieldCapture", {frames});
        return darkRunStarts;
    }
    bool hasDarkFrame() const override { return darkFrame; }
    void setDarkFieldEnabled(bool on) override { rec("setDarkFieldEnabled", {on}); }

// The slot's name also becomes the recorded text, so the two cannot drift apart. A slot without
// arguments is recorded with empty parentheses, as in "onSliderPressed()".
#define REC0(name)                                                                                 \
    void name() override                                                                           \
    {                                                                                              \
        rec(#name, {});                                                                            \
    }
#define REC1(name, T)                                                                              \
    void name(T a) override                                                                        \
    {                                                                                              \
        rec(#name, {a});                                                                           \
    }
// For example, onTecStatusChanged called with true and -10 records "onTecStatusChanged(true,-10)".
#define REC2(name, T, U)                                                                           \
    void name(T a, U b) override                                                                   \
    {                                                                                              \
        rec(#name, {a, b});                                                                        \
    }

    // Because of override, a name or signature that differs from the base class stops the build.
    // Each argument type must also convert to Arg without ambiguity.
    REC1(onExpTimeValueChanged, int)
    REC1(onFocusValueChanged, int)
    REC1(onLightValueChanged, int)
    REC0(onSliderPressed)
    REC0(onSliderReleased)
    REC1(onCurPreviewResIndexChanged, int)
    REC1(onCurSnapResIndexChanged, int)
    REC1(onCurFormatIndexChanged, int)
    REC1(onRecordVideoClicked, bool)
    REC1(onCaptureImageClicked, bool)
    REC1(onAutoExpStateChanged, int)
    REC1(onLowLightCompStateChanged, int)
    REC1(onExpDftClicked, bool)
    REC1(onExpTgtValueChanged, int)
    REC1(onExpGainValueChanged, int)
    REC1(onPanelHideStatusChanged, int)
    REC1(onAWBStateChanged, int)
    REC1(onWBClicked, bool)
    REC1(onWBDftClicked, bool)
    REC1(onWBTempValueChanged, int)
    REC1(onWBTintValueChanged, int)
    REC1(onWBRValueChanged, int)
    REC1(onWBGValueChanged, int)
    REC1(onWBBValueChanged, int)
    REC1(onBBClicked, bool)
    REC1(onBBRedValueChanged, int)
    REC1(onBBGreenValueChanged, int)
    REC1(onBBBlueValueChanged, int)
    REC1(onBBGrayValueChanged, int)
    REC1(onBlackBlanceValueChanged, int)
    REC1(onWBMode, int)
    REC1(onColorDftClicked, bool)
    REC1(onHueValueChanged, int)
    REC1(onSatValueChanged, int)
    REC1(onBriValueChanged, int)
    REC1(onContrastValueChanged, int)
    REC1(onGammaValueChanged, int)
    REC2(onLightFrequencyClicked, int, bool)
    REC1(onFrameSpeedLevelChanged, int)
    REC1(onBandWidthValueChanged, int)
    REC1(onPFRValueChange, int)
    REC2(onColorModeClicked, int, bool)
    REC2(onSubsampleClicked, int, bool)
    REC2(onBitdepthClicked, int, bool)
    REC0(onShowPixelFormatName)
    REC1(onSetPixelFormat, int)
    REC2(onGainClicked, int, bool)
    REC1(onVFlipClicked, bool)
    REC1(onHFlipClicked, bool)
    REC1(onSharpnessValueChanged, int)
    REC1(onDenoiseValueChanged, int)
    REC0(onMiscDftClicked)
    REC1(onEnableLowNoise, int)
    REC1(onSetAntiShutter, int)
    REC1(onDebayerCbbIndexChanged, int)
    REC1(onToneMappingCbbIndexChanged, int)
    REC1(onShutterCbbIndexChanged, int)
    REC1(onCaptureModeChanged, bool)
    REC2(onTecStatusChanged, bool, int)
    REC1(onTecTempChanged, int)
    REC1(onFanSpeedLevelChanged, int)
    REC1(onHeatLevelChanged, int)
    REC1(onTriggerTimeChanged, qulonglong)
    REC1(onTriggerSourceChanged, int)
    REC1(onTriggerNumberChanged, int)
    REC1(onCaptureFfc, int)
    REC1(onFfcEnabled, bool)
    REC1(onCaptureFpnc, int)
    REC1(onFpncEnabled, bool)
    REC0(onSharpDftClicked)
    REC1(onSharpValueChanged, int)
    REC1(onAfModeChanged, int)
    REC1(onAfPositionChanged, int)
    REC1(onZoomChanged, int)
    REC1(onBpsValueChanged, int)
    REC0(onBpsDftClicked)
    REC2(onHBinningChanged, int, int)
    REC1(onSaveRoiChanged, QRect)
    REC2(onCaptureRoiImageClicked, QString, QRect)
    REC1(onClickedPredictEnable, bool)
    REC1(onPredictRectChanged, QRect)
    REC1(onAfRectChanged, QPointF)
    REC2(onAuxRectChanged, QRect, eAuxRectType)
    REC2(onAuxRectChangedFini, QRect, eAuxRectType)
    REC2(onPlatformPosChanged, int, int)
#undef REC0
#undef REC1
#undef REC2

    void onEventTrigger(eTriggerType type) override
    {
        // Recorded as a number through the int constructor, as Arg has none for this enum.
        rec("onEventTrigger", {int(type)});
    }
    void onLevelChanged(ushort *low, ushort *high) override
    {
        // Reads elements 0 and 3, so both arrays need at least four entries. Low {5,6,7,8} and
        // high {50,51,52,53} are recorded as "onLevelChanged(5,8,50,53)".
        rec("onLevelChanged", {int(low[0]), int(low[3]), int(high[0]), int(high[3])});
    }
    void onHistDftClicked(bool checked) override
    {
        rec("onHistDftClicked", {checked});
    }
    void onHistAutoClicked(bool checked) override
    {
        rec("onHistAutoClicked", {checked});
    }
    void onCurHistChanneltIndexChanged(int index) override
    {
        rec("onCurHistChanneltIndexChanged", {index});
    }

private:
    // One argument as text: numbers in decimal, booleans as true / false, rectangles as
    // x,y,w,h, points as x;y, texts as they are.
    struct Arg
    {
        QString text;
        // The constructors are deliberately not explicit: that lets a braced list in a rec call
        // mix numbers, booleans, rectangles and texts.
        Arg(int v) : text(QString::number(v)) {}
        Arg(qulonglong v) : text(QString::number(v)) {}
        Arg(bool v) : text(v ? QStringLiteral("true") : QStringLiteral("false")) {}
        Arg(eAuxRectType v) : text(QString::number(int(v))) {}
        Arg(const QString &v) : text(v) {}
        // Its commas look like those between arguments: QRect(1,2,3,4) followed by an enum value
        // of 0 reads "1,2,3,4,0".
        Arg(const QRect &r)
            : text(QStringLiteral("%1,%2,%3,%4")
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height()))
        {
        }
        // Coordinates keep their fractions, so (120.5, 80) becomes "120.5;80".
        Arg(const QPointF &p) : text(QStringLiteral("%1;%2").arg(p.x()).arg(p.y())) {}
    };
    void rec(const char *name, std::initializer_list<Arg> args)
    {
        QStringList parts;
        for (const Arg &a : args)
            parts << a.text;
        // Both places are filled by one arg call, so a "%1" or "%2" inside a recorded text, such
        // as a path, stays as it is. Texts are not quoted, so a comma in one looks like a
        // separator.
        calls << QStringLiteral("%1(%2)").arg(QLatin1String(name), parts.join(QLatin1Char(',')));
    }

    int m_type;
    // Shows up only through title, which gives "Video[Fake]" by default.
    QString m_name;
};
