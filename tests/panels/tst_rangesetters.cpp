// The (value, min, max) setters of the camera setting panels: the range comes first,
// so a value outside the control's old range is not clamped, and nothing is emitted,
// so no clamped or echoed value can reach the camera. The fan level is the exception
// the control panel's wiring relies on: its new level is reported once (never a
// clamped one).
#include "panels/kvafpanel.h"
#include "panels/kvbbpanel.h"
#include "panels/kvblacklevelpanel.h"
#include "panels/kvbpspanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvcorrectionpanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhbinningpanel.h"
#include "panels/kvheatpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvnavbar.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvsharppanel.h"
#include "panels/kvtecpanel.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {
// Spies on every signal a panel class adds to KvPanel.
class AllSignals
{
public:
    // The panel must already be built, so that metaObject() describes its real class. Signals sent
    // before this point are not recorded.
    explicit AllSignals(QObject *panel)
    {
        const QMetaObject *mo = panel->metaObject();
        // The method count of KvPanel is the index of the first method its subclass adds, so
        // inherited signals, those of KvPanel included, are left out.
        for (int i = KvPanel::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal)
                continue;
            // Name and spy are added as a pair after the signal check, since emitted() matches
            // them by index.
            m_names << QString::fromLatin1(m.methodSignature());
            m_spies.push_back(
                std::make_unique<QSignalSpy>(panel, ("2" + m.methodSignature()).constData()));
        }
    }
    // The signals emitted since construction, one name per emission.
    QStringList emitted() const
    {
        // The list is grouped by signal in the order of declaration, not by time: one signal sent
        // twice and a later declared one sent once give the first name twice, then the second.
        QStringList out;
        for (size_t i = 0; i < m_spies.size(); ++i)
            for (int n = 0; n < m_spies[i]->count(); ++n)
                out << m_names[int(i)];
        return out;
    }

private:
    // Signatures without the "2" prefix, so they can be compared directly with
    // SetterCase::reports.
    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

// How to build one panel and reach one of its setters. The value and limits are arguments and not
// stored here, so both tests can drive the same case with their own numbers.
struct SetterCase
{
    // Returns a new panel without a parent; the caller must delete it.
    std::function<KvPanel *()> make;
    std::function<QSlider *(KvPanel *)> slider;
    // The arguments are value, minimum and maximum, in that order.
    std::function<void(KvPanel *, int, int, int)> set;
    std::function<QString(KvPanel *)> label; // empty function: no value label
    // The one signal a new value emits; empty: the setter is silent.
    QString reports = QString();
};

// Unchecked cast: it is valid because each case uses the class that its own make function creates.
template <class P> P *as(KvPanel *p)
{
    return static_cast<P *>(p);
}

// Finds a case by its name. Test columns can hold a string without further registration, so the
// rows carry names and each test looks up the functions here.
SetterCase setterCase(const QString &name)
{
    if (name == "colour saturation")
        return {
            [] { return new KvColorPanel; },
            [](KvPanel *p) { return as<KvColorPanel>(p)->row(KvColorPanel::Saturation).slider; },
            [](KvPanel *p, int v, int lo, int hi) {
                as<KvColorPanel>(p)->setSaturation(v, lo, hi);
            },
            [](KvPanel *p) {
                return as<KvColorPanel>(p)->row(KvColorPanel::Saturation).valueText();
            }};
    if (name == "frame speed")
        return {[] { return new KvFramePanel; },
                [](KvPanel *p) { return as<KvFramePanel>(p)->speedSlider(); },
                [](KvPanel *p, int v, int lo, int hi) {
                    as<KvFramePanel>(p)->setFrameSpeed(v, lo, hi);
                },
                {}};
    // Sharpness is tested on the panel built with false and denoise on the one built with true, so
    // both variants are covered.
    if (name == "misc sharpness")
        return {
            [] { return new KvMiscPanel(nullptr, false); },
            [](KvPanel *p) { return as<KvMiscPanel>(p)->sharpnessRow().slider; },
            [](KvPanel *p, int v, int lo, int hi) { as<KvMiscPanel>(p)->setSharpness(v, lo, hi); },
            [](KvPanel *p) { return as<KvMiscPanel>(p)->sharpnessRow().valueText(); }};
    if (name == "misc denoise")
        return {
            [] { return new KvMiscPanel(nullptr, true); },
            [](KvPanel *p) { return as<KvMiscPanel>(p)->denoiseRow().slider; },
            [](KvPanel *p, int v, int lo, int hi) { as<KvMiscPanel>(p)->setDenoise(v, lo, hi); },
            [](KvPanel *p) { return as<KvMiscPanel>(p)->denoiseRow().valueText(); }};
    // The one case with a report. The text has to match the normalized signature from the
    // meta-object, with the argument type and no spaces or argument name.
    if (name == "fan")
        return {
            [] { return new KvTecPanel; },
            [](KvPanel *p) { return as<KvTecPanel>(p)->fanSlider(); },
            [](KvPanel *p, int v, int lo, int hi) { as<KvTecPanel>(p)->setFanSpeed(v, lo, hi); },
            {},
            QStringLiteral("fanSpeedLevelChanged(int)")};
    if (name == "heater")
        return {
            [] { return new KvHeatPanel; },
            [](KvPanel *p) { return as<KvHeatPanel>(p)->slider(); },
            [](KvPanel *p, int v, int lo, int hi) { as<KvHeatPanel>(p)->setHeatLevel(v, lo, hi); },
            {}};
    if (name == "light")
        return {[] { return new KvLightPanel; },
                [](KvPanel *p) { return as<KvLightPanel>(p)->slider(); },
                [](KvPanel *p, int v, int lo, int hi) {
                    as<KvLightPanel>(p)->setLightLevel(v, lo, hi);
                },
                [](KvPanel *p) { return as<KvLightPanel>(p)->valueLabel()->text(); }};
    if (name == "bit rate")
        return {[] { return new KvBpsPanel; },
                [](KvPanel *p) { return as<KvBpsPanel>(p)->slider(); },
                [](KvPanel *p, int v, int lo, int hi) { as<KvBpsPanel>(p)->setBitRate(v, lo, hi); },
                [](KvPanel *p) { return as<KvBpsPanel>(p)->valueLabel()->text(); }};
    if (name == "sharpen strength")
        return {[] { return new KvSharpPanel; },
                [](KvPanel *p) { return as<KvSharpPanel>(p)->strengthRow().slider; },
                // Only the strength field carries the test's value and limits.
                [](KvPanel *p, int v, int lo, int hi) {
                    // Strength fills the low 16 bits and the radius starts at bit 16, here fixed
                    // at 2 within 1..10. A strength of 600 gives 131072 + 600 = 131672. With lo
                    // and hi both 0 the packed limits are still not 0 because of the radius, so
                    // the panel has to judge the missing limits per field for the strength range
                    // to stay.
                    as<KvSharpPanel>(p)->setSharp(v | 2 << 16, lo | 1 << 16, hi | 10 << 16);
                },
                [](KvPanel *p) { return as<KvSharpPanel>(p)->strengthRow().valueText(); }};
    if (name == "focus")
        return {[] { return new KvAfPanel; },
                [](KvPanel *p) { return as<KvAfPanel>(p)->focusSlider(); },
                [](KvPanel *p, int v, int lo, int hi) {
                    as<KvAfPanel>(p)->setFocusPosition(v, lo, hi, 0, 0);
                },
                {}};
    // The zoom is counted in tenths, so 150 is expected to read 15.0x.
    if (name == "zoom")
        return {[] { return new KvAfPanel; },
                [](KvPanel *p) { return as<KvAfPanel>(p)->zoomSlider(); },
                [](KvPanel *p, int v, int lo, int hi) { as<KvAfPanel>(p)->setZoom(v, lo, hi); },
                [](KvPanel *p) { return as<KvAfPanel>(p)->zoomCurrentLabel()->text(); }};
    // An unknown name gives a case with empty functions, and calling its make throws
    // std::bad_function_call. The names used by the tests must therefore match the ones above
    // exactly.
    return {};
}

// The rows for eventValueKeepsRangeAndStaysSilent(). A new setter needs a branch in setterCase(),
// a name here and a row of numbers in rangeFirstAndSilent_data().
const char *const setterNames[] = {"colour saturation",
                                   "frame speed",
                                   "misc sharpness",
                                   "misc denoise",
                                   "fan",
                                   "heater",
                                   "light",
                                   "bit rate",
                                   "sharpen strength",
                                   "focus",
                                   "zoom"};
} // namespace

// Two tests cover the setters, one with new limits and one with a value alone; the third builds
// the panels by themselves and stacked in a column.
class TestRangeSetters : public QObject
{
    Q_OBJECT
private slots:
    void rangeFirstAndSilent_data();
    void rangeFirstAndSilent();
    void eventValueKeepsRangeAndStaysSilent_data();
    void eventValueKeepsRangeAndStaysSilent();
    void everyPanelBuildsInTheColumn();
};

void TestRangeSetters::rangeFirstAndSilent_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    // Each value lies outside the control's range at construction and inside the new one.
    const struct
    {
        const char *name;
        int value, min, max;
        // The expected value label; it stays empty for the setters that have none and is then not
        // compared.
        const char *text;
    } rows[] = {{"colour saturation", 300, 7, 400, "300"},
                {"frame speed", 5, 0, 7, ""},
                {"misc sharpness", 150, 5, 200, "150"},
                {"misc denoise", 150, 5, 200, "150"},
                {"fan", 150, 5, 200, ""},
                {"heater", 7, 0, 8, ""},
                {"light", 150, 5, 200, "150"},
                {"bit rate", 150, 5, 200, "150"},
                {"sharpen strength", 600, 7, 700, "600"},
                {"focus", 300, 7, 1000, ""},
                {"zoom", 150, 10, 200, "15.0x"}};
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.value << r.min << r.max
                              << QString::fromLatin1(r.text);
}

void TestRangeSetters::rangeFirstAndSilent()
{
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, text);
    const SetterCase c = setterCase(setter);
    std::unique_ptr<KvPanel> panel(c.make());
    QSlider *slider = c.slider(panel.get());
    // Checks the premise of the row. If the range at construction already held the value, a setter
    // with the wrong order would pass as well.
    QVERIFY(value > slider->maximum() || value < slider->minimum());
    // Attached after construction and before the setter, so signals from building the panel do not
    // count.
    AllSignals spies(panel.get());

    c.set(panel.get(), value, min, max);
    QCOMPARE(slider->minimum(), min);
    QCOMPARE(slider->maximum(), max);
    // With the value set first, the old range would have cut it, and widening the range afterwards
    // would not bring it back.
    QCOMPARE(slider->value(), value);
    if (c.label)
        QCOMPARE(c.label(panel.get()), text);
    // A silent setter must leave the list empty and the fan must leave exactly one entry; a
    // further report of a clamped level would add a second and fail.
    QCOMPARE(spies.emitted(), c.reports.isEmpty() ? QStringList() : QStringList{c.reports});
    // A slider left blocked would swallow later moves by the user.
    QVERIFY(!slider->signalsBlocked());

    // A user move still reaches the camera.
    slider->setValue(min + 1);
    // In every row min + 1 lies inside the new range and differs from the value just set, so the
    // slider really changes; setting an equal value would emit nothing.
    QVERIFY(!spies.emitted().isEmpty());
}

void TestRangeSetters::eventValueKeepsRangeAndStaysSilent_data()
{
    QTest::addColumn<QString>("setter");
    for (const char *name : setterNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Covers a value that arrives without limits. Both limits are passed as 0, which must mean that
// the range stays, not that it becomes 0..0.
void TestRangeSetters::eventValueKeepsRangeAndStaysSilent()
{
    QFETCH(QString, setter);
    const SetterCase c = setterCase(setter);
    std::unique_ptr<KvPanel> panel(c.make());
    QSlider *slider = c.slider(panel.get());
    // Gives the slider a known range of 1..7 at 3. This comes before the spies, so the fan's
    // report of level 3 is not counted.
    c.set(panel.get(), 3, 1, 7);
    AllSignals spies(panel.get());

    c.set(panel.get(), 5, 0, 0);
    // If 0 and 0 were taken as a real range, the slider would be squeezed to 0 and the limits
    // lost.
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 7);
    // 5 fits into 1..7 and differs from 3, so it is a new level and the fan has to report once
    // again.
    QCOMPARE(slider->value(), 5);
    QCOMPARE(spies.emitted(), c.reports.isEmpty() ? QStringList() : QStringList{c.reports});
}

void TestRangeSetters::everyPanelBuildsInTheColumn()
{
    // Every panel and variant, alone and stacked in one column, in normal and compact mode.
    const struct
    {
        // Takes the parent as an argument, so one entry builds both the free-standing panel and
        // the one inside the column.
        std::function<KvPanel *(QWidget *)> make;
        // The bare image name; the test adds the resource prefix and the ending.
        const char *icon;
    } panels[] = {
        {[](QWidget *w) { return new KvBBPanel(w); }, "bb"},
        {[](QWidget *w) { return new KvBlackLevelPanel(w); }, "blacklevel"},
        {[](QWidget *w) { return new KvColorPanel(w); }, "color"},
        {[](QWidget *w) { return new KvHistPanel(w); }, "histogram"},
        {[](QWidget *w) { return new KvPowerPanel(w); }, "light"},
        {[](QWidget *w) { return new KvFramePanel(w); }, "speed"},
        {[](QWidget *w) { return new KvChromaPanel(w, false); }, "mode"},
        {[](QWidget *w) { return new KvChromaPanel(w, true); }, "mode"},
        {[](QWidget *w) { return new KvFlipPanel(w); }, "flip"},
        {[](QWidget *w) { return new KvSamplePanel(w); }, "sample"},
        {[](QWidget *w) { return new KvDfcPanel(w); }, "dfc"},
        {[](QWidget *w) { return new KvFfcPanel(w); }, "ffc"},
        {[](QWidget *w) { return new KvFpncPanel(w); }, "fpnc"},
        {[](QWidget *w) { return new KvMiscPanel(w, false); }, "misc"},
        {[](QWidget *w) { return new KvMiscPanel(w, true); }, "misc"},
        {[](QWidget *w) { return new KvTecPanel(w); }, "cooling"},
        {[](QWidget *w) { return new KvHeatPanel(w); }, "heat"},
        {[](QWidget *w) { return new KvGainPanel(w); }, "cg"},
        {[](QWidget *w) { return new KvSharpPanel(w); }, "usm"},
        {[](QWidget *w) { return new KvBpsPanel(w); }, "bps"},
        {[](QWidget *w) { return new KvLightPanel(w); }, "lightsource"},
        {[](QWidget *w) { return new KvHBinningPanel(w); }, "binning"},
        {[](QWidget *w) { return new KvAfPanel(w); }, "af"},
    };
    // Being the parent, the column deletes the docked panels when it leaves scope.
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    // Borrowed pointers to the docked panels, which belong to the column.
    QList<KvPanel *> built;
    for (const auto &p : panels) {
        // Without a parent the panel has no other owner, so it is destroyed at the end of each
        // round.
        std::unique_ptr<KvPanel> alone(p.make(nullptr));
        QCOMPARE(alone->iconPath(), QStringLiteral(":/images/%1.png").arg(QLatin1String(p.icon)));
        // A path starting with ":/" points into the resources built into the program, so a missing
        // image shows up here and not as a blank icon.
        QVERIFY(QFile::exists(alone->iconPath()));
        QVERIFY(alone->titleBar() && alone->groupBox());
        KvPanel *docked = p.make(&column);
        layout->addWidget(docked);
        built << docked;
    }
    // isVisible() is true only when all the parents are shown too, so the column has to be shown
    // before the checks below.
    column.show();
    for (KvPanel *p : built) {
        QVERIFY(p->groupBox()->isVisible());
        // There and back again, so each panel leaves the loop in normal mode.
        p->setCompactMode(true);
        p->setCompactMode(false);
    }
    // The title bars keep no application-wide cursor behind.
    KvNavBar *bar = built.first()->titleBar();
    // sendEvent() delivers at once and does not take ownership, so the events may live on the
    // stack.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(bar, &enter);
    // The mode changes between enter and leave, as if the pointer were on the bar. A cursor set on
    // entering must still be taken back when the bar changes in the meantime.
    built.first()->setCompactMode(true);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar, &leave);
    built.first()->setCompactMode(false);
    // Override cursors form a stack for the whole application, and this returns null only when it
    // is empty. One missed restore would leave the wrong cursor over all windows.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Creates the application object that widgets need and runs the slots. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestRangeSetters)
#include "tst_rangesetters.moc"
