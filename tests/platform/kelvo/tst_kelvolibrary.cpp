// The built camera library, loaded by file name and driven through its C
// entries as the program drives it. The library's clock is switched to manual
// time, so frame counts follow the time the test gives and nothing waits on
// the wall clock except for the library's thread to catch up.
#include "kelvoapi.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Most tests follow one path: a camera is found by display name and opened, its exposure and size
// are fixed, and its events are sent into a CallbackLog. Manual time is then advanced, the test
// waits for an event count, and images are pulled and given back by ticket. Callbacks run on
// another thread, so the log's containers are guarded by a mutex, and advancing time must be
// followed by a wait before results are checked. Cameras come from a configuration file named by
// an environment variable, and handles still open after a test are closed by cleanup().
constexpr uint32_t kInterval = 10000; // exposure in us; the frame interval when AE is off

// Everything the library's callbacks report, with the threads they ran on.
struct CallbackLog
{
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<unsigned> events;
    std::set<std::thread::id> threads;
    // Callbacks running at this moment. It is an atomic outside the mutex, so a callback still
    // waiting for the lock is counted too; a zero after Stop() shows that none is in flight.
    std::atomic<int> inside{0};
    // Callbacks of every kind since the log was made, so a single number shows whether anything at
    // all was called after a stop.
    std::atomic<int> calls{0};
    int wbTemp = 0, wbTint = 0, hotPlugs = 0, histograms = 0;
    uint64_t histogramTotal = 0;

    // Common path of the callbacks below. f runs with the mutex held, so it may touch the plain
    // fields but must not call count() or waitFor(), which would lock the same mutex again.
    void record(std::function<void()> f)
    {
        ++inside;
        ++calls;
        {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            f();
        }
        // Notified after the inner block has released the mutex, so a woken waiter can take it at
        // once.
        cv.notify_all();
        --inside;
    }
    static void onEvent(unsigned event, void *ctx)
    {
        static_cast<CallbackLog *>(ctx)->record(
            [&] { static_cast<CallbackLog *>(ctx)->events.push_back(event); });
    }
    static void onWhiteBalance(int temp, int tint, void *ctx)
    {
        auto *log = static_cast<CallbackLog *>(ctx);
        log->record([&] {
            log->wbTemp = temp;
            log->wbTint = tint;
        });
    }
    static void onHotPlug(void *ctx)
    {
        auto *log = static_cast<CallbackLog *>(ctx);
        log->record([&] { ++log->hotPlugs; });
    }
    static void onHistogram(const uint32_t *gray, const uint32_t *, const uint32_t *,
                            const uint32_t *red, void *ctx)
    {
        auto *log = static_cast<CallbackLog *>(ctx);
        log->record([&] {
            ++log->histograms;
            // Reset for each histogram, so the total describes the latest one and does not grow
            // with the number of frames. It adds the 256 bins of the first and the last channel.
            log->histogramTotal = 0;
            for (int i = 0; i < 256; ++i)
                log->histogramTotal += gray[i] + red[i];
        });
    }
    // Takes a snapshot without waiting; use waitEvents() first when the events may still be on
    // their way.
    int count(unsigned event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(events.begin(), events.end(), event));
    }
    // Waits (bounded) until pred holds under the lock.
    template <class P> bool waitFor(P pred)
    {
        // The predicate is tested before the first sleep, so events that came before this call
        // count as well. It runs with the mutex held and must read the fields directly. After 20
        // seconds of real time the result is whatever the predicate says then.
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(20), pred);
    }
    // n is the total since the log was made, not the number of new events: after five images,
    // waiting for four more means asking for 9. More than n also satisfies it.
    bool waitEvents(unsigned event, int n)
    {
        return waitFor([&] { return int(std::count(events.begin(), events.end(), event)) >= n; });
    }
};

std::u16string text16(const char16_t *s)
{
    return std::u16string(s);
}

double meanOf(const SdkImageRecord &r)
{
    // Rows of a 24-bit DIB are padded to a multiple of four bytes, so rows are stepped by the
    // stride while x stays below w * 3 and never reads padding.
    const int w = r.size->width, h = r.size->height, stride = int(SDK_DIB_ROW_BYTES(w, 24));
    double sum = 0;
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w * 3; x += 5)
            sum += r.picture8[size_t(y) * stride + x];
    // The divisor is the number of samples the loops took, each step rounded up. For 648 x 486
    // that is (488 / 3) * (1948 / 5) = 162 * 389 = 63018. A byte step of 5 shares no factor with
    // 3, so all three channels are sampled.
    return sum / (double((h + 2) / 3) * ((w * 3 + 4) / 5));
}

} // namespace

class TestKelvoLibrary : public QObject
{
    Q_OBJECT

    KelvoApi api;
    QTemporaryDir dir;
    std::vector<KelvoHandle> opened; // closed by cleanup() when a test fails early

    // Rewrites one file in the temporary folder and points the library to it again, since a test
    // may have set the variable to another path. The new text is expected to show in the next
    // enumeration, without reloading the library.
    void useConfig(const QByteArray &text)
    {
        const QString path = dir.filePath("kelvo.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        qputenv("KELVO_CONFIG", QFile::encodeName(path));
    }

    std::vector<SdkDeviceRecord> enumerate()
    {
        // The table has its full size before the call because the library writes straight into it;
        // the returned count then cuts off the unused records.
        std::vector<SdkDeviceRecord> table(KELVO_MAX_DEVICES);
        table.resize(api.DllEnumCamera(table.data()));
        return table;
    }

    // Opens the camera of that display name as the program does: "<id>;fake=".
    KelvoHandle open(const QString &name, SdkDeviceRecord *record = nullptr)
    {
        // Enumerates anew on each call, so the id comes from the current configuration and plug
        // state. A name that is not listed gives a null handle, just as a refused open does.
        for (const SdkDeviceRecord &r : enumerate()) {
            if (QString::fromUtf16(r.displayName) != name)
                continue;
            if (record)
                *record = r;
            // Filled with zeros so that the copied text ends in a terminator; the copy itself
            // moves only the characters.
            char16_t text[KELVO_OPEN_TEXT_BYTES / 2] = {};
            std::u16string s = text16(r.id) + u";fake=";
            std::copy(s.begin(), s.end(), text);
            KelvoHandle h = api.Open(text);
            if (h)
                opened.push_back(h);
            return h;
        }
        return nullptr;
    }

    // Opens, fixes the exposure so one interval gives one frame, and streams.
    KelvoHandle stream(const QString &name, CallbackLog &log, int resolution)
    {
        KelvoHandle h = open(name);
        if (!h)
            return nullptr;
        // Auto exposure goes off before the time is set, otherwise it could move the exposure away
        // from kInterval and frames(n) would no longer stand for n frames. The size is chosen
        // before streaming starts.
        api.put_AutoExpoEnable(h, 0);
        api.put_ExpoTime(h, kInterval);
        api.put_eSize(h, resolution);
        // After a failed start the handle is closed here but stays in the list, so cleanup()
        // closes it a second time, which the library accepts.
        if (api.StartPullModeWithCallback(h, &CallbackLog::onEvent, &log) != 0) {
            api.Close(h);
            return nullptr;
        }
        return h;
    }

    // Moves manual time only and does not wait for delivery. The cast comes before the
    // multiplication so that large counts are computed in 64 bits.
    void frames(int n) { api.advance(uint64_t(n) * kInterval); }

    // Normal end of a test: the handle leaves the list, so cleanup() has nothing left to close for
    // it.
    void finish(KelvoHandle h)
    {
        api.Close(h);
        opened.erase(std::remove(opened.begin(), opened.end(), h), opened.end());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(api.load(), qPrintable(api.library.errorString()));
        QCOMPARE(api.missing, 0);
        // Set before any camera is opened, so that all streaming in these tests follows advance().
        api.setManualClock(1);
    }

    // Qt Test runs this before each test function and each data row, which also undoes the
    // configuration of the test before. Without noise, pixels of different frames can be compared
    // for equality.
    void init() { useConfig("[library]\nnoise = 0\n"); }
    // Runs after a failed test too. A failing check returns from the test at once and skips its
    // finish(), and a camera left open would refuse the next open.
    void cleanup()
    {
        for (KelvoHandle h : opened)
            api.Close(h);
        opened.clear();
    }

    void enumeratesDefaultsAndConfiguredModels()
    {
        // A configuration file that does not exist is not an error: the library then offers its
        // three default cameras.
        qputenv("KELVO_CONFIG", QFile::encodeName(dir.filePath("absent.ini")));
        std::vector<SdkDeviceRecord> list = enumerate();
        QCOMPARE(int(list.size()), 3);
        QCOMPARE(QString::fromUtf16(list[0].displayName), QStringLiteral("KV-C2600"));
        const SdkModelRecord *m = list[0].model;
        QVERIFY(m);
        QCOMPARE(m->previewCount, 3u);
        QCOMPARE(m->resolutions[1].width, 1296u);
        QCOMPARE(m->ioLineCount, 4u);
        QCOMPARE(KELVO_TRIGGER_CAPABILITY(m->flags), 3);
        QVERIFY(list[1].model->flags & KELVO_FLAG_MONO);
        QVERIFY(list[1].model->previewCount != list[1].model->stillCount);
        QCOMPARE(list[2].model->flags, uint64_t(0));

        // Four entries give three cameras: the unknown name is skipped, and the repeated model
        // becomes a second device with its own id and a numbered display name. Both devices point
        // to the same model record.
        useConfig("[library]\nmodels = KV-F3840, nonsense, KV-F3840, KV-S5440\n");
        list = enumerate();
        QCOMPARE(int(list.size()), 3);
        QCOMPARE(QString::fromUtf16(list[1].displayName), QStringLiteral("KV-F3840 #2"));
        QVERIFY(text16(list[0].id) != text16(list[1].id));
        QVERIFY(list[0].model == list[1].model);
        // With a null table the call only returns the count.
        QCOMPARE(api.DllEnumCamera(nullptr), 3u);
    }

    void opensOnceAndRejectsBadHandles()
    {
        KelvoHandle h = open("KV-P130");
        QVERIFY(h);
        QVERIFY(!open("KV-P130")); // already open
        const char16_t unknown[] = u"no-such-camera;fake=";
        QVERIFY(!api.Open(unknown));
        api.Close(h);
        int v = 0;
        QCOMPARE(api.get_Hue(h, &v), E_INVALIDARG); // closed handle
        QVERIFY(api.Stop(h) < 0);
        // Closing must free the camera, so the same name opens again after the refusal above.
        h = open("KV-P130");
        QVERIFY(h);
        api.Close(h);
    }

    void streamsOneEventPerFrame()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        frames(5);
        QVERIFY(log.waitEvents(KelvoEventImage, 5));
        // Frames wait in order, oldest first.
        SdkImageRecord r{};
        // Each pull lends a frame until its ticket is pushed back. The fifth frame is pulled after
        // the loop so that its ticket is still at hand for the double return below.
        for (uint32_t n = 1; n <= 4; ++n) {
            QCOMPARE(api.PullImagePtr(h, 0, &r), S_OK);
            QCOMPARE(r.frameNumber, n);
            QCOMPARE(api.PushImagePtr(h, r.ticket), S_OK);
        }
        QCOMPARE(api.PullImagePtr(h, 0, &r), S_OK);
        QCOMPARE(r.frameNumber, 5u);
        QVERIFY(r.ticket != 0);
        QCOMPARE(r.size->width, 648);
        QCOMPARE(r.size->height, 486);
        QVERIFY(r.picture8);
        QVERIFY(!r.picture16); // 8-bit mode
        int w = 0, hh = 0;
        QCOMPARE(api.get_FinalSize(h, &w, &hh), S_OK);
        QCOMPARE(w, 648);
        unsigned n = 0, ms = 0, total = 0;
        QCOMPARE(api.get_FrameRate(h, &n, &ms, &total), S_OK);
        QCOMPARE(total, 5u);
        QCOMPARE(api.PushImagePtr(h, r.ticket), S_OK);
        QCOMPARE(api.PushImagePtr(h, r.ticket), E_INVALIDARG); // given back already
        QCOMPARE(api.PullImagePtr(h, 0, &r), E_FAIL);          // nothing new
        QCOMPARE(log.count(KelvoEventImage), 5);
        // The callbacks must have come from a thread other than the one running the test.
        QVERIFY(!log.threads.count(std::this_thread::get_id()));
        finish(h);
    }

    void lentFrameIsNeverOverwritten()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-P130", log, 1);
        QVERIFY(h);
        frames(1);
        QVERIFY(log.waitEvents(KelvoEventImage, 1));
        SdkImageRecord kept{};
        QCOMPARE(api.PullImagePtr(h, 0, &kept), S_OK);
        const size_t bytes = size_t(SDK_DIB_ROW_BYTES(kept.size->width, 24)) * kept.size->height;
        // This constructor copies the bytes, so the array keeps the picture as it was when pulled,
        // whatever happens to the library's buffer later.
        const QByteArray copy(reinterpret_cast<const char *>(kept.picture8), int(bytes));
        // Later frames differ (the brightness changes) and more arrive than there
        // are slots, partly pulled and given back, partly left waiting.
        std::set<uint32_t> tickets{kept.ticket};
        for (int i = 0; i < 40; ++i) {
            api.put_Brightness(h, (i + 1) * 3);
            frames(1);
            // Frame 1 is already in the log, so the first round waits for 2 events and the last,
            // with i = 39, for 41.
            QVERIFY(log.waitEvents(KelvoEventImage, 2 + i));
            // Odd rounds pull, so 20 of the 40 new frames are taken and the rest pile up. This
            // makes the library reuse its slots while one stays lent.
            if (i % 2) {
                SdkImageRecord r{};
                QCOMPARE(api.PullImagePtr(h, 0, &r), S_OK);
                // The insertion fails for a ticket seen before, so no ticket may repeat, not even
                // after it was given back.
                QVERIFY(tickets.insert(r.ticket).second);
                QVERIFY(r.picture8 != kept.picture8);
                QCOMPARE(api.PushImagePtr(h, r.ticket), S_OK);
            }
        }
        // fromRawData wraps the lent buffer without copying, so its present contents are compared
        // with the copy made before the 40 frames.
        QVERIFY(QByteArray::fromRawData(reinterpret_cast<const char *>(kept.picture8),
                                        int(bytes)) == copy);
        QCOMPARE(api.PushImagePtr(h, kept.ticket), S_OK);
        finish(h);
    }

    void stillsArriveAsEventFive()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        QCOMPARE(api.put_Option(h, KelvoOptionBitDepth, 1), S_OK);
        // Needs no advance(): the still arrives although manual time stands still. Its resolution
        // index 1 gives 1296 x 972 while the live stream runs at index 2.
        QCOMPARE(api.SnapV2(h, 1, 1, 1, 0), S_OK);
        QVERIFY(log.waitEvents(KelvoEventStillImage, 1));
        SdkImageRecord r{};
        // The second argument 1 asks for the still; live frames are pulled with 0. The bit depth
        // option set above is why the 16-bit picture is filled.
        QCOMPARE(api.PullImagePtr(h, 1, &r), S_OK);
        QCOMPARE(r.size->width, 1296);
        QCOMPARE(r.size->height, 972);
        QVERIFY(r.picture16);
        QCOMPARE(int(kelvoPixelFormatBits[r.formatCode]), 12);
        QCOMPARE(api.PushImagePtr(h, r.ticket), S_OK);
        QVERIFY(api.SnapV2(h, 3, 1, 0, 0) < 0);  // no such still resolution
        QCOMPARE(log.count(KelvoEventImage), 0); // stills are not live frames
        api.Stop(h);
        QVERIFY(api.SnapV2(h, 0, 1, 0, 0) < 0); // not streaming
        finish(h);
    }

    void settingsChangeThePixels_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("exposure up: brighter") << "exposure";
        QTest::newRow("horizontal flip: mirrored") << "hflip";
        QTest::newRow("monochrome: grey") << "chrome";
        QTest::newRow("binning 2x2: half size") << "binning";
    }
    void settingsChangeThePixels()
    {
        QFETCH(QString, setting);
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        api.put_ExpoTime(h, 5000);
        frames(1);
        QVERIFY(log.waitEvents(KelvoEventImage, 1));
        SdkImageRecord a{};
        // This frame stays lent while the second is taken, so both buffers can be read side by
        // side; both go back at the end.
        QCOMPARE(api.PullImagePtr(h, 0, &a), S_OK);
        if (setting == "exposure")
            api.put_ExpoTime(h, 9000);
        else if (setting == "hflip")
            api.put_HFlip(h, 1);
        else if (setting == "chrome")
            api.put_Chrome(h, 1);
        else if (setting == "binning")
            QCOMPARE(api.put_Binning(h, "2x2", "Average"), S_OK);
        frames(1);
        QVERIFY(log.waitEvents(KelvoEventImage, 2));
        SdkImageRecord b{};
        QCOMPARE(api.PullImagePtr(h, 0, &b), S_OK);
        // Flip and monochrome keep the size, so the stride of the first frame also fits the
        // second. The binning branch does not use it.
        const int w = a.size->width, stride = int(SDK_DIB_ROW_BYTES(w, 24));
        if (setting == "exposure") {
            QVERIFY(meanOf(b) > meanOf(a) + 10);
        } else if (setting == "hflip") {
            // Pixel x must reappear at w - 1 - x in the same row: with w = 648, x = 0 is compared
            // with pixel 647, at byte 647 * 3 + 1 = 1942. The + 1 picks the middle of the three
            // channel bytes.
            for (int y = 0; y < a.size->height; y += 17)
                for (int x = 0; x < w; x += 19)
                    QCOMPARE(b.picture8[size_t(y) * stride + size_t(w - 1 - x) * 3 + 1],
                             a.picture8[size_t(y) * stride + size_t(x) * 3 + 1]);
        } else if (setting == "chrome") {
            // Byte 300 is the start of pixel 100, so the three bytes belong to one pixel; equal
            // channels mean grey.
            const uint8_t *p = b.picture8 + size_t(100) * stride + 300;
            QVERIFY(p[0] == p[1] && p[1] == p[2]);
        } else {
            QCOMPARE(b.size->width, 324);
            QCOMPARE(b.size->height, 243);
            int sw = 0, sh = 0;
            QCOMPARE(api.get_Size(h, &sw, &sh), S_OK);
            // get_Size keeps reporting the chosen resolution while the delivered image is halved
            // to 324 x 243, so buffers must be sized from the image record.
            QCOMPARE(sw, 648); // before binning
        }
        api.PushImagePtr(h, a.ticket);
        api.PushImagePtr(h, b.ticket);
        finish(h);
    }

    void rangesAndUnsupportedAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("formats");   // _get_PixelFormatSupport(255)
        QTest::addColumn<bool>("bitDepth"); // option 6 supported
        QTest::addColumn<int>("gainMax");
        QTest::addColumn<bool>("temperature"); // _get_Temperature supported
        QTest::addColumn<bool>("io");
        QTest::addColumn<int>("binnings");
        QTest::newRow("colour with IO") << "KV-C2600" << 2 << true << 4000 << true << true << 3;
        QTest::newRow("mono cooled") << "KV-M400C" << 3 << false << 1600 << true << false << 0;
        // The column holds either a count or an error code, since the call returns both through
        // the same value.
        QTest::newRow("plain") << "KV-P130" << int(E_NOTIMPL) << false << 100 << false << false
                               << 0;
    }
    void rangesAndUnsupportedAnswers()
    {
        QFETCH(QString, name);
        QFETCH(int, formats);
        QFETCH(bool, bitDepth);
        QFETCH(int, gainMax);
        QFETCH(bool, temperature);
        QFETCH(bool, io);
        QFETCH(int, binnings);
        KelvoHandle h = open(name);
        QVERIFY(h);
        QCOMPARE(api.get_PixelFormatSupport(h, KELVO_PIXEL_FORMAT_QUERY_COUNT), formats);
        int v = -1;
        // Only E_NOTIMPL means unsupported here; any other answer counts as support.
        QCOMPARE(api.get_Option(h, KelvoOptionBitDepth, &v) != E_NOTIMPL, bitDepth);
        uint16_t gmin = 0, gmax = 0, gdef = 0;
        QCOMPARE(api.get_ExpoAGainRange(h, &gmin, &gmax, &gdef), S_OK);
        QCOMPARE(int(gmin), 100);
        QCOMPARE(int(gmax), gainMax);
        int16_t t = 0;
        QCOMPARE(api.get_Temperature(h, &t) >= 0, temperature);
        QCOMPARE(api.IoControl(h, 0, KelvoIoTriggerSourceGet, 0, &v) == S_OK, io);
        QCOMPARE(api.get_BinningNumber(h), binnings);
        const char *text = nullptr;
        // Index 2 is past the last method of the camera with binning; for one without, index 0
        // already is.
        QVERIFY(api.get_BinningMethod(h, binnings ? 2 : 0, &text) < 0); // ends the enumeration
        // Common ranges and refusals.
        uint32_t emin = 0, emax = 0, edef = 0;
        QCOMPARE(api.get_ExpTimeRange(h, &emin, &emax, &edef), S_OK);
        QVERIFY(emin < edef && edef < emax);
        QCOMPARE(api.put_Hue(h, 181), E_INVALIDARG);
        QCOMPARE(api.put_Speed(h, 40), E_FAIL);
        QCOMPARE(api.get_Option(h, 9999, &v), E_NOTIMPL);
        QCOMPARE(api.put_Option(h, KelvoOptionNoFrameTimeout, 0), S_OK); // written by every open
        finish(h);
    }

    void coolerTargetAndRange()
    {
        KelvoHandle h = open("KV-M400C");
        QVERIFY(h);
        int range = 0;
        QCOMPARE(api.get_Option(h, KelvoOptionTecRange, &range), S_OK);
        // Both limits are packed in one int, minimum in the low 16 bits and maximum in the high
        // 16. -400 and 300 make 0x012CFE70; the cast to int16_t brings back the sign of 0xFE70.
        QCOMPARE(int(int16_t(range & 0xFFFF)), -400);
        QCOMPARE(int(int16_t(range >> 16)), 300);
        QCOMPARE(api.put_Temperature(h, -150), S_OK);
        QCOMPARE(api.put_Temperature(h, -500), E_INVALIDARG);
        int16_t before = 0, after = 0;
        api.get_Temperature(h, &before);
        api.advance(60ull * 1000 * 1000); // a minute of cooling
        api.get_Temperature(h, &after);
        QVERIFY(after < before);
        // The sensor moves towards the target of -150 but must not pass it.
        QVERIFY(after >= -150);
        finish(h);
    }

    void triggersGiveTheAskedFrames()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        QVERIFY(api.Trigger(h, 1) < 0); // video mode
        QCOMPARE(api.put_Option(h, KelvoOptionTrigger, 1), S_OK);
        // No trigger is pending, so this time must give no image. A frame that slipped through
        // would not fail the waits below, which accept more than they ask for.
        frames(3);
        QCOMPARE(api.Trigger(h, 1), S_OK);
        frames(3);
        QVERIFY(log.waitEvents(KelvoEventImage, 1));
        QCOMPARE(api.Trigger(h, 4), S_OK);
        frames(6);
        // Event counts add up over the test: 1 from the single trigger, 4 from the burst, then 7
        // from continuous mode make 12.
        QVERIFY(log.waitEvents(KelvoEventImage, 5));
        QCOMPARE(api.Trigger(h, KELVO_TRIGGER_CONTINUOUS), S_OK);
        frames(7);
        QVERIFY(log.waitEvents(KelvoEventImage, 12));
        QCOMPARE(api.Trigger(h, 0), S_OK);
        const int stopped = log.count(KelvoEventImage);
        frames(5);
        api.put_Option(h, KelvoOptionTrigger, 1); // a settled round trip through the device
        // One frame may already have been under way when the continuous run was ended, hence the
        // allowance of one.
        QVERIFY(log.count(KelvoEventImage) <= stopped + 1);
        int counter = -1;
        QCOMPARE(api.IoControl(h, 0, KelvoIoCounterValue - 1, 0, &counter), S_OK);
        // The camera's own counter must agree with the number of image events delivered over the
        // whole run.
        QCOMPARE(counter, log.count(KelvoEventImage));
        finish(h);

        // A camera without its own burst takes single triggers only.
        CallbackLog mono;
        h = stream("KV-M400C", mono, 1);
        QVERIFY(h);
        QCOMPARE(api.put_Option(h, KelvoOptionTrigger, 2), E_INVALIDARG); // software only
        QCOMPARE(api.put_Option(h, KelvoOptionTrigger, 1), S_OK);
        QCOMPARE(api.Trigger(h, 3), E_NOTIMPL);
        QCOMPARE(api.Trigger(h, KELVO_TRIGGER_CONTINUOUS), E_NOTIMPL);
        QCOMPARE(api.Trigger(h, 1), S_OK);
        frames(2);
        QVERIFY(mono.waitEvents(KelvoEventImage, 1));
        finish(h);
        // A camera without trigger capability.
        h = open("KV-P130");
        QCOMPARE(api.Trigger(h, 1), E_NOTIMPL);
        QCOMPARE(api.put_Option(h, KelvoOptionTrigger, 1), E_NOTIMPL);
        finish(h);
    }

    void faultsArriveAsEvents()
    {
        // The first open of KV-C2600 fails and the second works; its stream breaks after 3 frames.
        // KV-P130 disappears after 2 frames and returns 500 ms of manual time later.
        useConfig("[library]\nnoise=0\n[KV-C2600]\nerror_after_frames = 3\nopen_fails = 1\n"
                  "[KV-P130]\nunplug_after_frames = 2\nreplug_after_ms = 500\n");
        QVERIFY(!open("KV-C2600")); // the injected open failure
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        frames(6);
        QVERIFY(log.waitEvents(KelvoEventError, 1));
        frames(3);
        // The hue itself is not checked; the call is a round trip to the device before the count
        // is taken.
        api.put_Hue(h, 1);
        QCOMPARE(log.count(KelvoEventImage), 3); // no frames after the error
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            QCOMPARE(log.events.back(), unsigned(KelvoEventError));
        }
        // Restarting the stream recovers the device.
        QCOMPARE(api.Stop(h), S_OK);
        QCOMPARE(api.StartPullModeWithCallback(h, &CallbackLog::onEvent, &log), 0);
        frames(1);
        // The 3 images from before the error are still in the log, so the first one after the
        // restart is number 4.
        QVERIFY(log.waitEvents(KelvoEventImage, 4));
        finish(h);

        CallbackLog plug;
        // Both registrations carry the same callback and context. Leaving and returning must then
        // give exactly 2 notices, where one per registration would give 4.
        QCOMPARE(api.GigeEnable(&CallbackLog::onHotPlug, &plug), S_OK);
        QCOMPARE(api.CtiEnable(&CallbackLog::onHotPlug, &plug, 0),
                 S_OK); // same callback: told once
        CallbackLog events;
        h = stream("KV-P130", events, 1);
        QVERIFY(h);
        frames(4);
        QVERIFY(events.waitEvents(KelvoEventError, 1));
        QVERIFY(plug.waitFor([&] { return plug.hotPlugs >= 1; }));
        QCOMPARE(int(enumerate().size()), 2);
        QVERIFY(api.Stop(h) == S_OK);
        // The handle remains valid after the unplug, so Stop() succeeds, but a new start is
        // refused while the camera is away.
        QVERIFY(api.StartPullModeWithCallback(h, &CallbackLog::onEvent, &events) < 0); // gone
        finish(h);
        // 500000 us are the 500 ms of replug_after_ms.
        api.advance(500000);
        QVERIFY(plug.waitFor([&] { return plug.hotPlugs >= 2; }));
        QCOMPARE(int(enumerate().size()), 3);
        QCOMPARE(plug.hotPlugs, 2);

        // A camera that leaves on a schedule, never opened.
        useConfig("[KV-M400C]\nunplug_after_ms = 300\nreplug_after_ms = 200\n");
        // Enumerated before time moves, to show that all three cameras are present until the 300
        // ms have passed.
        QCOMPARE(int(enumerate().size()), 3);
        api.advance(300000);
        QVERIFY(plug.waitFor([&] { return plug.hotPlugs >= 3; }));
        QCOMPARE(int(enumerate().size()), 2);
        api.advance(200000);
        QVERIFY(plug.waitFor([&] { return plug.hotPlugs >= 4; }));
        QCOMPARE(int(enumerate().size()), 3);
        // The registrations are cleared while plug still exists, because the library was given a
        // pointer to it.
        QCOMPARE(api.GigeEnable(nullptr, nullptr), S_OK);
        QCOMPARE(api.CtiEnable(nullptr, nullptr, 0), S_OK);
    }

    // Closing from inside the event callback neither hangs nor crashes, and
    // the callback is not called again.
    void closeFromItsOwnCallback()
    {
        struct Closer
        {
            KelvoApi *api;
            KelvoHandle h = nullptr;
            std::atomic<int> calls{0};
            static void onEvent(unsigned, void *ctx)
            {
                auto *c = static_cast<Closer *>(ctx);
                // Only the first call closes. The counter still rises on later calls, so the final
                // check for exactly 1 would reveal them.
                if (c->calls++ == 0)
                    c->api->Close(c->h);
            }
        } closer{&api};
        // Stored before streaming starts, since the callback reads it from the library's thread.
        closer.h = open("KV-P130");
        QVERIFY(closer.h); // stays listed for cleanup(): closing a closed handle does nothing
        api.put_AutoExpoEnable(closer.h, 0);
        api.put_ExpoTime(closer.h, kInterval);
        api.put_eSize(closer.h, 1);
        QCOMPARE(api.StartPullModeWithCallback(closer.h, &Closer::onEvent, &closer), 0);
        frames(3);
        QTRY_VERIFY_WITH_TIMEOUT(closer.calls.load() >= 1, 20000);
        // The camera can be opened again once its thread has let go.
        KelvoHandle again = nullptr;
        // The close came from the camera's own thread, which may still be finishing, and until
        // then open() returns null. 2000 tries of 10 ms bound the wait to about 20 seconds.
        for (int i = 0; i < 2000 && !again; ++i)
            if (!(again = open("KV-P130")))
                QTest::qWait(10);
        QVERIFY(again);
        frames(3);
        QCOMPARE(closer.calls.load(), 1);
        finish(again);
    }

    void stopUnderLoadEndsTheCallbacks()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-P130", log, 1);
        QVERIFY(h);
        api.put_Option(h, KelvoOptionHistogram, 1);
        api.GetHistogram(h, &CallbackLog::onHistogram, &log);
        // 100000 intervals of 10000 us are 1000 seconds of manual time at once, so Stop() below
        // has to interrupt a long backlog.
        api.advance(100000ull * kInterval); // far behind: frames back to back
        QVERIFY(log.waitEvents(KelvoEventImage, 20));
        QCOMPARE(api.Stop(h), S_OK);
        // Stop() may return only after a running callback has ended. The total taken next must
        // then stay unchanged although time moves on.
        QCOMPARE(log.inside.load(), 0);
        const int calls = log.calls.load();
        api.advance(50ull * kInterval);
        api.put_Hue(h, 2);
        QCOMPARE(log.calls.load(), calls);
        QVERIFY(log.histograms > 0);
        QVERIFY(log.histogramTotal > 0);
        finish(h);
    }

    void balancesReportFromTheLibraryThread()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        // Black balance takes the colour cast out of its region: the warm lamp
        // leaves red above blue.
        QCOMPARE(api.AbbOnce(h, nullptr, &log), S_OK);
        frames(1);
        QVERIFY(log.waitEvents(KelvoEventBlackBalance, 1));
        uint16_t bb[3] = {};
        QCOMPARE(api.get_BlackBalance(h, bb), S_OK);
        QVERIFY(bb[0] > bb[2]);
        const uint16_t zero[3] = {0, 0, 0};
        // The offsets are cleared so that the white balance below measures the lamp's own colour.
        QCOMPARE(api.put_BlackBalance(h, zero), S_OK);

        QCOMPARE(api.AwbOnce(h, &CallbackLog::onWhiteBalance, &log), S_OK);
        frames(1);
        // wbTemp starts at 0, so any other value shows that the callback has run.
        QVERIFY(log.waitFor([&] { return log.wbTemp != 0; }));
        int temp = 0, tint = 0;
        QCOMPARE(api.get_TempTint(h, &temp, &tint), S_OK);
        QCOMPARE(temp, log.wbTemp);
        QCOMPARE(tint, log.wbTint);
        QVERIFY(temp < 6503); // the lamp is warm
        QVERIFY(!log.threads.count(std::this_thread::get_id()));

        // Auto exposure towards a low target shortens the exposure.
        api.put_AutoExpoTarget(h, 40);
        api.put_AutoExpoEnable(h, 1);
        frames(1);
        QVERIFY(log.waitEvents(KelvoEventExposure, 1));
        uint32_t exposure = 0;
        api.get_ExpoTime(h, &exposure);
        QVERIFY(exposure < kInterval);
        finish(h);

        h = open("KV-M400C");
        QCOMPARE(api.AwbOnce(h, &CallbackLog::onWhiteBalance, &log), E_NOTIMPL); // monochrome
        finish(h);
    }

    void correctionsReportProgress()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        QCOMPARE(api.put_Option(h, KelvoOptionFfc, 1), E_UNEXPECTED); // nothing captured yet
        // Arms a capture of 3 frames. Switching the correction on is refused until such a capture
        // has finished.
        QCOMPARE(api.put_Option(h, KelvoOptionFfc, int(KELVO_CORRECTION_ARM | 3u)), S_OK);
        QCOMPARE(api.FfcOnce(h), S_OK);
        // One frame more than the capture needs; the exact count of 3 events below shows that the
        // extra frame reports no progress.
        frames(4);
        QVERIFY(log.waitEvents(KelvoEventFfc, 3));
        int progress = 0;
        QCOMPARE(api.get_Option(h, KelvoOptionFfc, &progress), S_OK);
        // Finished: no capture running, calibrated but not switched on.
        QCOMPARE(KELVO_PROGRESS_STEP(progress), 0);
        QCOMPARE(KELVO_PROGRESS_TOTAL(progress), 0);
        // The lowest bit tells whether the correction is applied. Finishing a capture leaves it at
        // 0; it has to be switched on separately.
        QCOMPARE(progress & 1, 0);
        QCOMPARE(log.count(KelvoEventFfc), 3);
        QCOMPARE(api.put_Option(h, KelvoOptionFfc, 1), S_OK);
        QCOMPARE(api.get_Option(h, KelvoOptionFfc, &progress), S_OK);
        QCOMPARE(progress & 1, 1);
        QCOMPARE(api.put_Option(h, KelvoOptionFfc, 0), S_OK);
        finish(h);
    }

    void levelRanges()
    {
        CallbackLog log;
        KelvoHandle h = stream("KV-C2600", log, 2);
        QVERIFY(h);
        uint16_t lows[4] = {0, 0, 0, 0}, highs[4] = {255, 255, 255, 255};
        QCOMPARE(api.get_LevelRange(h, lows, highs), S_OK);
        QCOMPARE(int(highs[3]), 255);
        // Only index 2 is wrong, with its low of 200 above its high of 100. One bad channel is
        // enough to refuse the whole call.
        const uint16_t badLows[4] = {10, 10, 200, 10}, badHighs[4] = {200, 200, 100, 200};
        QCOMPARE(api.put_LevelRange(h, badLows, badHighs), E_INVALIDARG);
        frames(1);
        QVERIFY(log.waitEvents(KelvoEventImage, 1));
        // Called after a frame has arrived, so there is a picture to take the levels from.
        QCOMPARE(api.LevelRangeAuto(h), S_OK);
        QCOMPARE(api.get_LevelRange(h, lows, highs), S_OK);
        for (int c = 0; c < 4; ++c)
            QVERIFY(lows[c] < highs[c]);
        QVERIFY(lows[1] > 0 || highs[1] < 255);
        finish(h);
    }

    void exportsIniAndJson()
    {
        KelvoHandle h = open("KV-C2600");
        QVERIFY(h);
        api.put_Hue(h, 17);
        // The file extension selects the format, and the upper-case JSON checks that its case does
        // not matter.
        const QString ini = dir.filePath("camera.ini"), json = dir.filePath("camera.JSON");
        QCOMPARE(api.export_Cfg(h, QFile::encodeName(ini).constData()), S_OK);
        QCOMPARE(api.export_Cfg(h, QFile::encodeName(json).constData()), S_OK);
        QSettings s(ini, QSettings::IniFormat);
        QCOMPARE(s.value("Device/Model").toString(), QStringLiteral("KV-C2600"));
        QCOMPARE(s.value("Parameters/Hue").toInt(), 17);
        QFile f(json);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object().value("Parameters").toObject().value("Hue").toInt(), 17);
        // No size was set after opening, so the export shows the full width of 2592.
        QCOMPARE(doc.object().value("Image").toObject().value("Width").toInt(), 2592);
        const QString bad = dir.filePath("no/such/folder/x.ini");
        QCOMPARE(api.export_Cfg(h, QFile::encodeName(bad).constData()), E_FAIL);
        QVERIFY(!QFile::exists(bad));
        QCOMPARE(api.export_Cfg(h, ""), E_INVALIDARG);
        finish(h);
    }

    // With KELVO_TRACE naming a file, each entry call appends one line to it (name
    // without the prefix, arguments, result), readable at once; without, nothing.
    void tracesEveryCall()
    {
        const QString path = dir.filePath("trace.log");
        // Set before open(), so that the Open call itself is traced.
        qputenv("KELVO_TRACE", QFile::encodeName(path));
        KelvoHandle h = open("KV-C2600");
        QVERIFY(h);
        const QString handle = QStringLiteral("0x%1").arg(quintptr(h), 0, 16);
        api.put_Option(h, KelvoOptionPixelFormat, 2);
        int v = 0;
        api.get_Option(h, KelvoOptionBitDepth, &v);
        const uint16_t rgb[3] = {4, 5, 6};
        api.put_BlackBalance(h, rgb);
        api.put_Option(h, 9999, 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 5);
        // Earlier lines, such as the enumeration inside open(), are ignored: the Open line is
        // fifth from the end, followed by the four calls made above.
        QVERIFY(lines.at(lines.size() - 5).startsWith("Open(\"kvc2600-1;fake=\") = " + handle));
        // An output value is written as "->" and the value, an array in braces, and a failure in
        // hexadecimal: 0x80004001 is E_NOTIMPL. The bit depth reads 1 although only the pixel
        // format was set, so the two options are linked.
        QCOMPARE(lines.mid(lines.size() - 4),
                 QStringList({QString("put_Option(%1, 26, 2) = 0").arg(handle),
                              QString("get_Option(%1, 6, ->1) = 0").arg(handle),
                              QString("put_BlackBalance(%1, {4, 5, 6}) = 0").arg(handle),
                              QString("put_Option(%1, 9999, 1) = 0x80004001").arg(handle)}));
        qunsetenv("KELVO_TRACE");
        api.put_Hue(h, 3);
        finish(h);
        // Reads the same file again from its start. The hue call and the close came after the
        // variable was removed, so the number of lines must not have grown.
        f.seek(0);
        QCOMPARE(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts).size(),
                 lines.size());
    }

    void cleanupTestCase() { api.setManualClock(0); }
};

QTEST_GUILESS_MAIN(TestKelvoLibrary)
#include "tst_kelvolibrary.moc"
