/*
 * Checks a KvHistWidget, which draws scaled histogram bins with draggable low and high level
 * lines, and the KvHistPanel around it, which chooses the channel and forwards the signals. Bins
 * arrive as one block of four 256-value channels through setHistData, or as four arrays through
 * postHistData, which may run on another thread and takes effect when the GUI thread handles
 * events. Levels are four low and four high values with gray last; channel 3 works on the three
 * colours together and channel 4 on gray.
 */
#include "base/appglobals.h"
#include "panels/kvhistpanel.h"
#include "panels/kvhistwidget.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {
using Levels = std::array<ushort, 4>;
} // namespace
// Lets Levels travel in a QVariant, which the test data columns need. The macro must stand at
// global scope, hence the break in the namespace, and the alias hides a template comma that would
// split the macro's argument.
Q_DECLARE_METATYPE(Levels)

namespace {

// Records every levelChanged emission by value (the arrays die with the emission).
struct LevelRecorder
{
    std::vector<std::pair<Levels, Levels>> calls;
    // The lambda holds a pointer to this recorder while the connection lasts as long as the
    // widget, so the widget must not emit after the recorder is gone.
    void connectTo(KvHistWidget *w)
    {
        // The direct connection makes the copy happen inside the emission; a queued one would read
        // the pointers too late.
        QObject::connect(
            w, &KvHistWidget::levelChanged, w,
            [this](ushort *low, ushort *high) {
                Levels l, h;
                std::copy(low, low + 4, l.begin());
                std::copy(high, high + 4, h.begin());
                calls.emplace_back(l, h);
            },
            Qt::DirectConnection);
    }
};

// A move with the left button held, delivered straight to the widget.
void dragTo(QWidget *w, int x)
{
    // A move is caused by no button, so the held left button goes into the button state instead.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 40), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// Taking the arrays by value allows braced lists at the call and gives the widget writable
// pointers. The copies end with this call, so levels read back later come from the widget's own
// storage.
void setLevels(KvHistWidget &w, Levels low, Levels high)
{
    w.setLevels(low.data(), high.data());
}

// Repeats 0 to 255 times scale in each channel's block, so the last bin of a block is its peak.
std::array<float, KvHistWidget::ValueCount> ramp(float scale)
{
    std::array<float, KvHistWidget::ValueCount> bins{};
    for (int i = 0; i < KvHistWidget::ValueCount; ++i)
        bins[i] = float(i % KvHistWidget::BinCount) * scale;
    return bins;
}

// A stand-in for the camera library's histogram thread: posts count histograms whose
// counts grow with the frame number, the last one with a gray peak of 7 at bin 5.
void postHistograms(KvHistWidget *w, int count, std::atomic<int> *posted, std::atomic<bool> *done)
{
    std::array<uint32_t, 256> red{}, green{}, blue{}, gray{};
    for (int n = 1; n <= count; ++n) {
        for (int i = 0; i < 256; ++i) {
            red[i] = uint32_t(n + i);
            green[i] = uint32_t(n);
            blue[i] = uint32_t(i);
            gray[i] = n == count ? (i == 5 ? 7 : 1) : uint32_t(n);
        }
        // The arrays are refilled for the next frame as soon as this returns, so the widget needs
        // its own copy by then.
        w->postHistData(red.data(), green.data(), blue.data(), gray.data());
        ++*posted;
    }
    *done = true;
}
} // namespace

class TestKvHistWidget : public QObject
{
    Q_OBJECT
private slots:
    void normalisation();
    void rgbMergesColourLevels();
    void dragging_data();
    void dragging();
    void setLevelsAndOtherChannelsStaySilent();
    void paintsLevelLines();
    void panelChannelBox();
    void panelSignals();
    void fedFromLibraryThread();
    void postedBinsNeedAShowingWidget();
};

void TestKvHistWidget::normalisation()
{
    KvHistWidget w;
    std::array<float, KvHistWidget::ValueCount> zero{};
    w.setHistData(zero.data());
    // With all bins zero the peak is zero as well; dividing by it would give NaN, which fails this
    // comparison.
    QCOMPARE(w.binValue(0, 7), 0.0f);
    QCOMPARE(w.binValue(3, 5), 0.0f);

    // The colours share one scale (red's 255 is the largest), gray has its own.
    auto bins = ramp(1.0f);
    for (int i = 0; i < 256; ++i) {
        bins[256 + i] = 5.0f;
        bins[768 + i] = i == 7 ? 14.0f : 7.0f;
    }
    w.setHistData(bins.data());
    QCOMPARE(w.binValue(0, 255), 1.0f);
    // A flat green of 5 is measured against red's 255. On a scale of its own it would read 1.
    QCOMPARE(w.binValue(1, 3), 5.0f / 255.0f);
    QCOMPARE(w.binValue(2, 51), 51.0f / 255.0f);
    QCOMPARE(w.binValue(3, 7), 1.0f);
    // Gray's peak is 14 at bin 7, so its other bins are 7 / 14.
    QCOMPARE(w.binValue(3, 8), 0.5f);
}

void TestKvHistWidget::rgbMergesColourLevels()
{
    KvHistWidget w;
    LevelRecorder rec;
    rec.connectTo(&w);
    setLevels(w, {10, 20, 5, 30}, {200, 250, 180, 240});
    w.setChannel(3);
    QCOMPARE(rec.calls.size(), size_t(1));
    // Choosing channel 3 gives the colours the lowest low of 10, 20 and 5 and the highest high of
    // 200, 250 and 180. Gray keeps 30 and 240.
    QCOMPARE(rec.calls[0].first, (Levels{5, 5, 5, 30}));
    QCOMPARE(rec.calls[0].second, (Levels{250, 250, 250, 240}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.lowLevel(i), ushort(5));
        QCOMPARE(w.highLevel(i), ushort(250));
    }
    // Other channels only switch.
    w.setChannel(1);
    QCOMPARE(rec.calls.size(), size_t(1));
}

void TestKvHistWidget::dragging_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("pressX");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<Levels>("low");
    QTest::addColumn<Levels>("high");
    QTest::addColumn<int>("emissions");
    // Width 255, so x equals the level. Start: gray {50, 200}, colours {40, 210}.
    QTest::newRow("gray low moves") << 4 << 52 << QList<int>{60, 70} << Levels{40, 40, 40, 70}
                                    << Levels{210, 210, 210, 200} << 2;
    // The low line stops at 200, the old high, and the drag carries on with the high line, which
    // ends at 230. Two emissions for the crossing and one for the last move make three.
    QTest::newRow("gray low crosses high")
        << 4 << 50 << QList<int>{220, 230} << Levels{40, 40, 40, 200} << Levels{210, 210, 210, 230}
        << 3; // the crossing emits twice
    // The press at 209 is close enough to take the line at 210. The new value goes to all three
    // colours in a single emission, and gray stays as it was.
    QTest::newRow("rgb high copies to all three")
        << 3 << 209 << QList<int>{180} << Levels{40, 40, 40, 50} << Levels{180, 180, 180, 200} << 1;
    // A press at 52 still takes the line at 50, as the first case shows; 53 is three pixels off
    // and misses it.
    QTest::newRow("press too far starts nothing")
        << 4 << 53 << QList<int>{90} << Levels{40, 40, 40, 50} << Levels{210, 210, 210, 200} << 0;
    // The press lands exactly on gray's low level, so it is the channel, not the distance, that
    // prevents the drag.
    QTest::newRow("channel without lines")
        << 7 << 50 << QList<int>{90} << Levels{40, 40, 40, 50} << Levels{210, 210, 210, 200} << 0;
}

void TestKvHistWidget::dragging()
{
    QFETCH(int, channel);
    QFETCH(int, pressX);
    QFETCH(QList<int>, moves);
    QFETCH(Levels, low);
    QFETCH(Levels, high);
    QFETCH(int, emissions);
    KvHistWidget w;
    w.resize(255, 100);
    setLevels(w, {40, 40, 40, 50}, {210, 210, 210, 200});
    w.setChannel(channel);
    // Attached after setChannel(), because switching to channel 3 emits once by itself and would
    // spoil the count.
    LevelRecorder rec;
    rec.connectTo(&w);

    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(pressX, 40));
    for (int x : moves)
        dragTo(&w, x);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(moves.last(), 40));
    QVERIFY(!w.isDraggingLow() && !w.isDraggingHigh());
    QCOMPARE(int(rec.calls.size()), emissions);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w.lowLevel(i), low[i]);
        QCOMPARE(w.highLevel(i), high[i]);
    }
    // Cases without emissions leave the list empty, and back() must not be called on an empty
    // vector.
    if (emissions) {
        QCOMPARE(rec.calls.back().first, low);
        QCOMPARE(rec.calls.back().second, high);
    }
}

void TestKvHistWidget::setLevelsAndOtherChannelsStaySilent()
{
    KvHistWidget w;
    LevelRecorder rec;
    rec.connectTo(&w);
    setLevels(w, {1, 2, 3, 4}, {251, 252, 253, 254});
    w.setChannel(4);
    w.setChannel(9);
    QVERIFY(rec.calls.empty());
    QCOMPARE(w.lowLevel(3), ushort(4));
    QCOMPARE(w.highLevel(0), ushort(251));
}

void TestKvHistWidget::paintsLevelLines()
{
    KvHistWidget w;
    w.resize(255, 120);
    w.setChannel(4);
    setLevels(w, {0, 0, 0, 60}, {255, 255, 255, 180});
    const QImage img = w.grab().toImage();
    const int y = 10; // above the labels and any curve
    // At a width of 255 the level is also the x position: magenta marks the low line at 60, cyan
    // the high line at 180.
    QCOMPARE(img.pixelColor(60, y), QColor(255, 0, 255));
    QCOMPARE(img.pixelColor(180, y), QColor(0, 255, 255));
    QCOMPARE(img.pixelColor(120, y), QColor(Qt::white));

    // A channel without lines leaves the top white.
    w.setChannel(8);
    const QImage none = w.grab().toImage();
    QCOMPARE(none.pixelColor(60, y), QColor(Qt::white));
}

void TestKvHistWidget::panelChannelBox()
{
    KvHistPanel p;
    QCOMPARE(p.histWidget()->height(), dpiScale(120));
    QCOMPARE(p.channelBox()->count(), 4);
    QCOMPARE(p.channelBox()->currentIndex(), 3);
    QCOMPARE(p.histWidget()->channel(), 3);

    QSignalSpy index(&p, &KvHistPanel::currentIndexChanged);
    p.setColorMode(1);
    QCOMPARE(p.channelBox()->count(), 1);
    QCOMPARE(p.channelBox()->currentIndex(), 0);
    // The single entry sits at index 0 but stands for channel 4, so the box index cannot be used
    // as the channel directly.
    QCOMPARE(p.histWidget()->channel(), 4);
    p.setColorMode(0);
    QCOMPARE(p.histWidget()->channel(), 3);
    QList<int> seen;
    for (const QList<QVariant> &args : index)
        seen << args.at(0).toInt();
    // Refilling the box emits on its own: clearing gives -1 and the first added entry 0. Mode 1
    // yields -1, 0; mode 0 yields -1, 0 and then 3 for the final selection.
    QCOMPARE(seen, (QList<int>{-1, 0, -1, 0, 3}));

    // Other modes only empty the box; the channel setter leaves the box alone.
    p.setColorMode(5);
    QCOMPARE(p.channelBox()->count(), 0);
    // The -1 from emptying the box must not reach the widget as a channel, so the last one stays.
    QCOMPARE(p.histWidget()->channel(), 3);
    p.setHistChannel(1);
    QCOMPARE(p.histWidget()->channel(), 1);
}

void TestKvHistWidget::panelSignals()
{
    KvHistPanel p;
    QSignalSpy hide(&p, &KvHistPanel::histPanelHideStatusChanged);
    QSignalSpy dft(&p, &KvHistPanel::clickedHisDft);
    QSignalSpy autoLevels(&p, &KvHistPanel::clickedHisAuto);
    QSignalSpy levels(&p, &KvHistPanel::levelChanged);
    p.hideGroupBox();
    p.hideGroupBox();
    QCOMPARE(hide.count(), 2);
    QCOMPARE(hide.at(1).at(0).toInt(), 9);
    p.defaultsButton()->click();
    p.autoButton()->click();
    QCOMPARE(dft.count(), 1);
    QCOMPARE(autoLevels.count(), 1);
    // The panel already starts on channel 3, so selecting it again still emits. Just the count is
    // compared, since the recorded arguments are pointers to arrays that no longer exist.
    p.histWidget()->setChannel(3);
    QCOMPARE(levels.count(), 1);
}

void TestKvHistWidget::fedFromLibraryThread()
{
    // Bins posted from another thread reach the widget on the GUI thread, the latest
    // set wins, and painting runs alongside (this test also runs under ThreadSanitizer).
    KvHistWidget w;
    w.resize(256, 120);
    // Bins are dropped while the widget is not showing, so it has to be shown before the thread
    // starts.
    w.show();
    constexpr int Count = 300;
    std::atomic<int> posted{0};
    std::atomic<bool> done{false};
    std::thread producer(postHistograms, &w, Count, &posted, &done);
    while (!done) {
        QCoreApplication::processEvents();
        w.repaint();
    }
    producer.join();
    // The last set may have been posted after the loop's final round. Joining first means that
    // nothing more can arrive, and this call then delivers what is waiting.
    QCoreApplication::processEvents();
    QCOMPARE(posted.load(), Count);
    QCOMPARE(w.binValue(3, 5), 1.0f);
    QCOMPARE(w.binValue(3, 6), 1.0f / 7.0f);
    // Red's last bin, Count + 255, is the largest colour value.
    QCOMPARE(w.binValue(0, 255), 1.0f);
    // Green is flat at 300 in the last frame and shares red's peak of 555, so it reads 300 / 555.
    QCOMPARE(w.binValue(1, 0), float(Count) / float(Count + 255));
}

void TestKvHistWidget::postedBinsNeedAShowingWidget()
{
    KvHistPanel panel;
    KvHistWidget *w = panel.histWidget();
    std::array<uint32_t, 256> ones{}, none{};
    ones.fill(1);
    QVERIFY(!w->acceptsHistData());
    // Posted before the panel is shown, so the bins are discarded and not kept for later.
    w->postHistData(ones.data(), ones.data(), ones.data(), ones.data());
    QCoreApplication::processEvents();
    QCOMPARE(w->binValue(0, 3), 0.0f);

    panel.show();
    QVERIFY(w->acceptsHistData());
    w->postHistData(ones.data(), none.data(), none.data(), ones.data());
    QCoreApplication::processEvents();
    QCOMPARE(w->binValue(0, 3), 1.0f);
    QCOMPARE(w->binValue(1, 3), 0.0f);

    // Folding the panel away hides the widget: later bins are dropped.
    panel.hideGroupBox();
    QVERIFY(!w->acceptsHistData());
    w->postHistData(none.data(), ones.data(), none.data(), ones.data());
    QCoreApplication::processEvents();
    // Had the hidden widget taken the last set, green would now read 1; it still holds the 0
    // posted while the panel was open.
    QCOMPARE(w->binValue(1, 3), 0.0f);
    panel.hideGroupBox();
    QVERIFY(w->acceptsHistData());
}

QTEST_MAIN(TestKvHistWidget)
#include "tst_kvhistwidget.moc"
