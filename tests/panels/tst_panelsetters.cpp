// Every (value, min, max) setter of the panels, in one table: the range is set
// before the value, so a camera value outside the slider's old range is not clamped,
// and no setter sends anything back to the camera.
#include "panels/kvexppanel.h"
#include "panels/kvoemcapturepanel_tovik.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"

#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {
// One setter call with the result it should have. The functions take the base pointer, so panels
// of unrelated classes fit into one table and one test body.
struct SetterCase
{
    const char *name;
    // Creates the panel with new and without a parent; the caller must take ownership.
    std::function<KvPanel *()> make;
    std::function<void(KvPanel *)> set;
    std::function<QSlider *(KvPanel *)> slider;
    std::function<QString(KvPanel *)> label; // null when the setter leaves labels alone
    // The expected slider position, which can differ from the value passed in: the inverted focus
    // slider shows 300 within 100..1000 as 100 + 1000 - 300 = 800.
    int position;
    int min;
    int max;
    // Compared only when label is set, so the rows without a label leave it empty.
    QString text;
};

// The cast is unchecked. It holds because the make function of a row creates the class, or a
// subclass of it, that the row's other functions name.
template <class P> P *as(KvPanel *p)
{
    return static_cast<P *>(p);
}

QString rowText(const SliderRow &r)
{
    return r.valueText();
}

// Builds the whole table anew on each call in the same order, so an index taken from one call
// finds the same case in the next.
std::vector<SetterCase> cases()
{
    using T = KvTriggerPanel;
    using N = KvNExpPanel;
    using L = KvLLExpPanel;
    using W = KvWBPanel;
    // The same gain of 300 reads differently per panel: the exposure panel shows it as hundredths,
    // 3.00, and the low-light panel as 300.0.
    std::vector<SetterCase> c = {
        {"trigger target", [] { return new T; },
         [](KvPanel *p) { as<T>(p)->setExpTarget(230, 10, 255); },
         [](KvPanel *p) { return as<T>(p)->targetRow().slider; },
         [](KvPanel *p) { return rowText(as<T>(p)->targetRow()); }, 230, 10, 255, "230"},
        {"trigger gain", [] { return new T; },
         [](KvPanel *p) { as<T>(p)->setGain(300, 100, 1600); },
         [](KvPanel *p) { return as<T>(p)->gainRow().slider; }, nullptr, 300, 100, 1600, ""},
        {"trigger time", [] { return new T; },
         [](KvPanel *p) { as<T>(p)->setExpTimeSlider(500, 0, 900); },
         [](KvPanel *p) { return as<T>(p)->timeRow().slider; }, nullptr, 500, 0, 900, ""},
        {"exposure target", [] { return new N; },
         [](KvPanel *p) { as<N>(p)->setAETarget(7, 5, 250); },
         [](KvPanel *p) { return as<N>(p)->targetRow().slider; },
         [](KvPanel *p) { return rowText(as<N>(p)->targetRow()); }, 7, 5, 250, "7"},
        {"exposure gain", [] { return new N; },
         [](KvPanel *p) { as<N>(p)->setExpGain(300, 100, 1600); },
         [](KvPanel *p) { return as<N>(p)->gainRow().slider; },
         [](KvPanel *p) { return rowText(as<N>(p)->gainRow()); }, 300, 100, 1600, "3.00"},
        {"exposure time", [] { return new N; },
         [](KvPanel *p) { as<N>(p)->setExpTime(500, 0, 900); },
         [](KvPanel *p) { return as<N>(p)->timeRow().slider; }, nullptr, 500, 0, 900, ""},
        {"low-light gain", [] { return new L; },
         [](KvPanel *p) { as<L>(p)->setExpGain(300, 100, 1600); },
         [](KvPanel *p) { return as<L>(p)->gainRow().slider; },
         [](KvPanel *p) { return rowText(as<L>(p)->gainRow()); }, 300, 100, 1600, "300.0"},
        {"low-light time", [] { return new L; },
         [](KvPanel *p) { as<L>(p)->setExpTime(700, 0, 800); },
         [](KvPanel *p) { return as<L>(p)->timeRow().slider; }, nullptr, 700, 0, 800, ""},
    };
    // White balance rows differ in panel, channel and setter but not in how they are checked, so
    // they stay plain data and the loop below turns them into full cases.
    struct WbCase
    {
        const char *name;
        std::function<KvPanel *()> make;
        W::Channel channel;
        // A pointer to a member of the base class; it can be called on the derived panels the rows
        // create.
        void (W::*setter)(int, int, int);
        int value, min, max;
    };
    const WbCase wb[] = {
        {"T temperature", [] { return new KvTWBPanel; }, W::Temp, &W::setWBTemp, 20000, 2000,
         25000},
        {"T tint", [] { return new KvTWBPanel; }, W::Tint, &W::setWBTint, 3000, 100, 4000},
        {"A temperature", [] { return new KvAWBPanel; }, W::Temp, &W::setWBTemp, 1500, 1000, 9000},
        {"RGB red", [] { return new KvRGBWBPanel(nullptr, 0); }, W::Red, &W::setWBRed, 150, -200,
         200},
        {"RGB green", [] { return new KvRGBWBPanel(nullptr, 0); }, W::Green, &W::setWBGreen, -150,
         -255, 255},
        {"RGB blue", [] { return new KvRGBWBPanel(nullptr, 0); }, W::Blue, &W::setWBBlue, 200, -50,
         255},
        {"RGB mode 1 red", [] { return new KvRGBWBPanel(nullptr, 1); }, W::Red, &W::setWBRed, 130,
         0, 255},
        {"RGB mode 1 blue", [] { return new KvRGBWBPanel(nullptr, 1); }, W::Blue, &W::setWBBlue,
         131, 0, 255},
        {"ROI red", [] { return new KvROIWBPanel; }, W::Red, &W::setWBRed, 140, 0, 300},
        {"ROI green", [] { return new KvROIWBPanel; }, W::Green, &W::setWBGreen, 141, 0, 300},
        {"ROI blue", [] { return new KvROIWBPanel; }, W::Blue, &W::setWBBlue, -140, -300, 0},
    };
    // The lambdas outlive both the loop and the local array, so they capture copies of the fields
    // and not the row. The name may stay a pointer because it refers to a string literal.
    for (const WbCase &w : wb) {
        const W::Channel ch = w.channel;
        const auto setter = w.setter;
        const int v = w.value, mn = w.min, mx = w.max;
        c.push_back({w.name, w.make, [=](KvPanel *p) { (as<W>(p)->*setter)(v, mn, mx); },
                     [=](KvPanel *p) { return as<W>(p)->row(ch).slider; },
                     [=](KvPanel *p) { return rowText(as<W>(p)->row(ch)); }, v, mn, mx,
                     QString::number(v)});
    }
#if defined(OSTREL_EDITION_Tovik)
    using O = KvOemCapturePanel_TOVIK;
    // The focus slider shows the motor position inverted within its range.
    c.push_back({"OEM focus", [] { return new O; },
                 [](KvPanel *p) { as<O>(p)->setFocusPosition(300, 100, 1000); },
                 [](KvPanel *p) { return as<O>(p)->focusSlider(); }, nullptr, 800, 100, 1000, ""});
#endif
    return c;
}

// Spies on every signal the panel classes declare.
std::vector<std::unique_ptr<QSignalSpy>> spyAll(QObject *o)
{
    // QSignalSpy is a QObject and cannot be copied or moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject *mo = o->metaObject();
    // methodOffset() is the index of the first method KvPanel itself declares. Starting there
    // skips the QObject and QWidget signals, while methodCount() includes the subclasses.
    for (int i = KvPanel::staticMetaObject.methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        // The "2" is the prefix the SIGNAL() macro puts before a signature; the text constructor
        // of QSignalSpy expects it.
        if (m.methodType() == QMetaMethod::Signal)
            spies.push_back(
                std::make_unique<QSignalSpy>(o, ("2" + m.methodSignature()).constData()));
    }
    return spies;
}
} // namespace

// Runs one test body over the table from cases(). The rows carry an index because the functions of
// a case cannot be test columns without registering the type.
class TestPanelSetters : public QObject
{
    Q_OBJECT
private slots:
    void rangeFirstAndSilent_data();
    void rangeFirstAndSilent();
};

void TestPanelSetters::rangeFirstAndSilent_data()
{
    QTest::addColumn<int>("index");
    const auto all = cases();
    for (int i = 0; i < int(all.size()); ++i)
        QTest::newRow(all[i].name) << i;
}

void TestPanelSetters::rangeFirstAndSilent()
{
    QFETCH(int, index);
    // Copies the case out, since the vector returned by cases() is gone at the end of this
    // statement.
    const SetterCase c = cases()[index];
    std::unique_ptr<KvPanel> p(c.make());
    // Auto exposure on and off: neither state lets a setter echo a value.
    for (bool autoExp : {false, true}) {
        // Panels that match neither cast have no such switch here and simply run both passes
        // alike.
        if (auto *e = qobject_cast<KvExpPanel *>(p.get()))
            e->setAutoExp(autoExp);
        if (auto *t = qobject_cast<KvTriggerPanel *>(p.get()))
            t->setAutoExposure(autoExp);
        QSlider *s = c.slider(p.get());
        // The second pass needs this too: the first one left the new range in place, and a value
        // already inside it would prove nothing about the order.
        s->setRange(0, 99); // the toolkit's default, as on the first open
        s->setValue(50);
        // The spies come after the reset, whose slider changes may well emit, and are made afresh
        // for each pass.
        const auto spies = spyAll(p.get());
        c.set(p.get());
        QCOMPARE(s->minimum(), c.min);
        QCOMPARE(s->maximum(), c.max);
        // Setting the value first would show here: 300 would be cut to 99 by the old range, then
        // lifted to 100 by the new range 100..1600.
        QCOMPARE(s->value(), c.position);
        // On failure the message is the signature of the signal that was emitted.
        for (const auto &spy : spies)
            QVERIFY2(spy->isEmpty(), spy->signal().constData());
        if (c.label)
            QCOMPARE(c.label(p.get()), c.text);
    }
}

QTEST_MAIN(TestPanelSetters)
#include "tst_panelsetters.moc"
