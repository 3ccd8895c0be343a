// The simulated network cameras of the built libdorvi.so, bound as the program
// binds it: enumeration, streaming on the library's threads, parameters and the
// camera's own reports, stream recording, footage as a source, and the faults of
// the configuration.
#include "app/sdkloader.h"
#include "base/sdkbinding.h"
#include "dorvisim.h"
#include "support/videoprobe.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int rowBytes(int width)
{
    return ((width * 24 + 31) >> 3) & ~3;
}

// Events of the library's callback, with the thread they came on.
struct Events
{
    struct Event
    {
        int event;
        int value;
        void *context;
        std::thread::id thread;
    };
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Event> list;

    static void callback(int event, int value, void *context)
    {
        Events &e = instance();
        std::lock_guard<std::mutex> lock(e.mutex);
        e.list.push_back({event, value, context, std::this_thread::get_id()});
        e.cv.notify_all();
    }
    static Events &instance()
    {
        static Events e;
        return e;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.clear();
    }
    int count(int event, int value = -1)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count_if(list.begin(), list.end(), [&](const Event &e) {
            return e.event == event && (value < 0 || e.value == value);
        }));
    }
    // Waits until at least n events of that kind (and value) came.
    bool waitFor(int event, int n = 1, int value = -1, int ms = 10000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return std::count_if(list.begin(), list.end(), [&](const Event &e) {
                       return e.event == event && (value < 0 || e.value == value);
                   }) >= n;
        });
    }
};

int contextTag = 0; // the context the test hands to the stream start

} // namespace

class TestDorviCameras : public QObject
{
    Q_OBJECT
private:
    SdkBinding sdk;
    QTemporaryDir dir;
    std::vector<NetDeviceRecord> devices;
    PFN_DorviSim_SetManualClock setManual = nullptr;
    PFN_DorviSim_AdvanceClock advance = nullptr;

    // Writes the configuration, points the library at it and lists the cameras.
    // Every configuration is another network (a comment makes each text new), so
    // no camera stays open or keeps settings from an earlier test.
    int configure(const QByteArray &text)
    {
        static int run = 0;
        const QString path = dir.filePath("dorvi.ini");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text + "\n; run " + QByteArray::number(++run) + "\n");
        f.close();
        qputenv("DORVI_CONFIG", QFile::encodeName(path));
        devices.assign(64, NetDeviceRecord{});
        const int n = sdk.dorvi_Enum(devices.data(), 64);
        devices.resize(size_t(std::max(0, n)));
        return n;
    }
    const NetDeviceRecord *byName(const char *name) const
    {
        for (const NetDeviceRecord &d : devices)
            if (QByteArray(d.name) == name)
                return &d;
        return nullptr;
    }
    // Opens and starts the camera; null when either fails.
    DorviHandle openStreaming(const NetDeviceRecord &d)
    {
        DorviHandle h = sdk.dorvi_Open(&d);
        if (h && sdk.dorvi_StartPullModeWithCallback(h, &contextTag) != 0) {
            sdk.dorvi_Close(h);
            return nullptr;
        }
        return h;
    }
    // The next frame pulled at the size last read (waiting for frame events).
    QByteArray pullFrame(DorviHandle h, int *w, int *hgt)
    {
        int width = 0, height = 0;
        sdk.dorvi_get_Size(h, &width, &height);
        QByteArray frame(rowBytes(width) * height, '\0');
        for (int tries = 0; tries < 200; ++tries) {
            const int seen = Events::instance().count(DorviEventImage);
            if (sdk.dorvi_PullImage(h, frame.data(), 24, w, hgt) >= 0)
                return frame;
            Events::instance().waitFor(DorviEventImage, seen + 1, -1, 1000);
        }
        return QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(bindSdkLibraries(&sdk, QStringLiteral(OSTREL_BIN_DIR)));
        setManual = reinterpret_cast<PFN_DorviSim_SetManualClock>(
            sdk.networkLibrary->resolve("DorviSim_SetManualClock"));
        advance = reinterpret_cast<PFN_DorviSim_AdvanceClock>(
            sdk.networkLibrary->resolve("DorviSim_AdvanceClock"));
        QVERIFY(setManual && advance);
        QCOMPARE(sdk.dorvi_Init(&Events::callback, nullptr), S_OK);
        // Once it has looked round the network, the library says the list is known.
        QVERIFY(Events::instance().waitFor(DorviEventListChanged, 1));
    }
    void init() { Events::instance().clear(); }
    void cleanupTestCase()
    {
        sdk.dorvi_Fini();
        qunsetenv("DORVI_CONFIG");
    }

    // Without a configuration file: two cameras with their ids, names, flags,
    // descriptors and resolutions.
    void listsTheDefaultCameras()
    {
        qputenv("DORVI_CONFIG", QFile::encodeName(dir.filePath("absent.ini")));
        NetDeviceRecord records[64] = {};
        QCOMPARE(sdk.dorvi_Enum(records, 64), 2);
        QCOMPARE(QByteArray(records[0].name), QByteArray("NC-210"));
        QCOMPARE(QByteArray(records[1].name), QByteArray("NC-520"));
        QVERIFY(QByteArray(records[0].id) != QByteArray(records[1].id));
        QCOMPARE(records[0].flags, NET_FLAG_WB_ROI | NET_FLAG_WB_RGB);
        QCOMPARE(records[1].flags, NET_FLAG_WB_RGB | NET_FLAG_HZ_AUTO_EXPOSURE);
        // Exposure and white-balance gains on both, no temperature; the region and
        // the focus zones on the first; the second's flips have no descriptors (it
        // uses codes 129 and 130).
        QCOMPARE(records[0].para[1].unsupported, 0);
        QVERIFY(records[0].para[1].min < records[0].para[1].def);
        QCOMPARE(records[0].para[19].unsupported, 0);
        QVERIFY(records[0].para[4].unsupported != 0);
        QCOMPARE(records[0].para[32].unsupported, 0);
        QCOMPARE(records[0].para[27].max, 0x00030003);
        QCOMPARE(records[1].para[19].unsupported, 0);
        QVERIFY(records[1].para[36].unsupported != 0);
        int sizes[128] = {};
        QCOMPARE(sdk.dorvi_get_Resolution(&records[0], sizes), 3);
        QCOMPARE(QSize(sizes[0], sizes[64]), QSize(1920, 1080));
        QCOMPARE(QSize(sizes[2], sizes[66]), QSize(640, 360));
        QCOMPARE(sdk.dorvi_Enum(records, 1), 1); // never beyond the capacity
    }

    // Frames come on the library's own thread with the stream's context; a pull
    // gives the frame bottom up in B, G, R order, the same picture the stream
    // recording stores top down.
    void streamsBottomUpBgrAndRecords()
    {
        QCOMPARE(configure("[library]\ncameras = NC-210\nnoise = 0\n"), 1);
        DorviHandle h = openStreaming(devices[0]);
        QVERIFY(h);
        const auto closeAtEnd = qScopeGuard([&] { sdk.dorvi_Close(h); });
        QCOMPARE(sdk.dorvi_put_Para(h, 11, 0), S_OK); // auto exposure off: a still picture
        QCOMPARE(sdk.dorvi_put_Para(h, 39, 2), S_OK); // 640 x 360
        const QByteArray file = dir.filePath("stream.mp4").toUtf8();
        QCOMPARE(sdk.dorvi_Record(h, file.constData()), S_OK);
        QVERIFY(Events::instance().waitFor(DorviEventImage, 3));
        int w = 0, hgt = 0;
        const QByteArray frame = pullFrame(h, &w, &hgt);
        QCOMPARE(QSize(w, hgt), QSize(640, 360));
        QVERIFY(Events::instance().waitFor(DorviEventImage, 12));
        QCOMPARE(sdk.dorvi_Record(h, nullptr), S_OK);
        sdk.dorvi_Close(h);
        h = nullptr; // closed: the guard has nothing left to close
        {
            std::lock_guard<std::mutex> lock(Events::instance().mutex);
            const auto &list = Events::instance().list;
            const auto first = std::find_if(list.begin(), list.end(), [](const Events::Event &e) {
                return e.event == DorviEventImage;
            });
            QVERIFY(first != list.end());
            QVERIFY(first->thread != std::this_thread::get_id());
            QCOMPARE(first->context, static_cast<void *>(&contextTag));
        }
        const VideoProbe p = VideoProbe::read(QString::fromUtf8(file));
        QVERIFY(p.opened && p.packets > 3);
        QCOMPARE(QSize(p.width, p.height), QSize(640, 360));
        const QImage stored = p.lastFrame;
        double diff = 0;
        for (int y = 0; y < hgt; y += 4)
            for (int x = 0; x < w; x += 4) {
                const auto *px = reinterpret_cast<const uint8_t *>(frame.constData()) +
                                 (hgt - 1 - y) * rowBytes(w) + x * 3;
                const QRgb s = stored.pixel(x, y);
                diff += std::abs(px[2] - qRed(s)) + std::abs(px[1] - qGreen(s)) +
                        std::abs(px[0] - qBlue(s));
            }
        diff /= (w / 4) * (hgt / 4) * 3;
        QVERIFY2(diff < 4.0, qPrintable(QString::number(diff)));
    }

    // The camera's own changes come back as parameter events: its auto exposure
    // moves the exposure time, a value out of range is reported as taken.
    void reportsWhatItChanges()
    {
        QCOMPARE(configure("[library]\ncameras = NC-210\n"), 1);
        DorviHandle h = openStreaming(devices[0]);
        QVERIFY(h);
        const auto closeAtEnd = qScopeGuard([&] { sdk.dorvi_Close(h); });
        QCOMPARE(sdk.dorvi_put_Para(h, 39, 2), S_OK); // small frames come quickly
        int before = 0;
        sdk.dorvi_get_Para(h, 1, &before);
        QCOMPARE(sdk.dorvi_put_Para(h, 3, 200), S_OK); // brighter target
        QVERIFY(Events::instance().waitFor(DorviEventParamChanged, 1, 1));
        int after = 0;
        sdk.dorvi_get_Para(h, 1, &after);
        QVERIFY2(after > before, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
        QCOMPARE(sdk.dorvi_put_Para(h, 7, 999), S_OK);
        QVERIFY(Events::instance().waitFor(DorviEventParamChanged, 1, 7));
        int hue = 0;
        QCOMPARE(sdk.dorvi_get_Para(h, 7, &hue), S_OK);
        QCOMPARE(hue, 180);
        QVERIFY(sdk.dorvi_put_Para(h, 40, 1) < 0); // no illuminator on this model
        // Focus once in the zone: focusing (2), the position moving, then focused (1).
        QCOMPARE(sdk.dorvi_put_Para(h, 26, 1), S_OK);
        QVERIFY(Events::instance().waitFor(DorviEventParamChanged, 1, 25));
        int feedback = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                sdk.dorvi_get_Para(h, 28, &feedback);
                return feedback == 1;
            },
            20000));
        int position = 0;
        sdk.dorvi_get_Para(h, 25, &position);
        QCOMPARE(position, 600);
        QVERIFY(Events::instance().count(DorviEventParamChanged, 28) >= 2);
        sdk.dorvi_Close(h);
        h = nullptr; // closed: the guard has nothing left to close
    }

    // A resolution change: frames of the new size are not handed to a caller that
    // has not read it yet (its buffer has the old size).
    void pullsOnlyTheSizeTheCallerKnows()
    {
        QCOMPARE(configure("[library]\ncameras = NC-210\n"), 1);
        DorviHandle h = openStreaming(devices[0]);
        QVERIFY(h);
        const auto closeAtEnd = qScopeGuard([&] { sdk.dorvi_Close(h); });
        QCOMPARE(sdk.dorvi_put_Para(h, 39, 2), S_OK);
        int w = 0, hgt = 0;
        QVERIFY(!pullFrame(h, &w, &hgt).isEmpty());
        QCOMPARE(QSize(w, hgt), QSize(640, 360));
        QCOMPARE(sdk.dorvi_put_Para(h, 39, 1), S_OK); // 1280 x 720 from now on
        const int seen = Events::instance().count(DorviEventImage);
        QVERIFY(Events::instance().waitFor(DorviEventImage, seen + 2));
        QByteArray small(rowBytes(640) * 360, '\0');
        QVERIFY(sdk.dorvi_PullImage(h, small.data(), 24, &w, &hgt) < 0);
        QVERIFY(!pullFrame(h, &w, &hgt).isEmpty()); // reads the size first
        QCOMPARE(QSize(w, hgt), QSize(1280, 720));
        sdk.dorvi_Close(h);
        h = nullptr; // closed: the guard has nothing left to close
    }

    // Faults of the configuration: opens and starts that fail, a device error
    // after N frames, an unplug after N frames and the replug after its time.
    void injectsFaults()
    {
        QCOMPARE(configure("[library]\ncameras = NC-520\n[NC-520]\nopen_fails = 1\n"
                           "start_fails = 1\nerror_after_frames = 3\nunplug_after_frames = 6\n"
                           "replug_after_ms = 4000\nfps = 60\n"),
                 1);
        const NetDeviceRecord record = devices[0];
        QVERIFY(!sdk.dorvi_Open(&record));
        DorviHandle h = sdk.dorvi_Open(&record);
        QVERIFY(h);
        const auto closeAtEnd = qScopeGuard([&] { sdk.dorvi_Close(h); });
        QVERIFY(!sdk.dorvi_Open(&record)); // one client at a time
        QVERIFY(sdk.dorvi_StartPullModeWithCallback(h, &contextTag) != 0);
        const int lists = Events::instance().count(DorviEventListChanged);
        QCOMPARE(sdk.dorvi_StartPullModeWithCallback(h, &contextTag), 0);
        QVERIFY(Events::instance().waitFor(DorviEventError, 1));
        QVERIFY(Events::instance().waitFor(DorviEventListChanged, lists + 1));
        NetDeviceRecord records[4] = {};
        QCOMPARE(sdk.dorvi_Enum(records, 4), 0);
        QCOMPARE(Events::instance().count(DorviEventError), 1);
        QByteArray frame(rowBytes(2592) * 1944, '\0');
        int w = 0, hgt = 0;
        QVERIFY(sdk.dorvi_PullImage(h, frame.data(), 24, &w, &hgt) < 0);
        sdk.dorvi_Close(h);
        h = nullptr; // closed: the guard has nothing left to close
        // Back after its time, on the manual clock.
        setManual(1);
        advance(4000 * 1000);
        QVERIFY(Events::instance().waitFor(DorviEventListChanged, lists + 2));
        setManual(0);
        QCOMPARE(sdk.dorvi_Enum(records, 4), 1);
    }

    // Footage stands in for the specimen: a file of one colour gives frames of it,
    // scaled to the camera's resolution, or as it is when it has the camera's size
    // (a width 8 above a multiple of 16, where the colour conversion writes whole
    // blocks past a row's end); an unreadable source does not open.
    void footageAsSource_data()
    {
        QTest::addColumn<QByteArray>("camera");
        QTest::addColumn<QSize>("clip");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("tolerance");
        // The NC-520 balances by its own colour gains: its colour is near, not equal.
        QTest::newRow("scaled") << QByteArray("NC-130") << QSize(320, 180) << 1 << QSize(640, 360)
                                << 12;
        QTest::newRow("camera's size")
            << QByteArray("NC-520") << QSize(648, 486) << 2 << QSize(648, 486) << 30;
    }
    void footageAsSource()
    {
        QFETCH(QByteArray, camera);
        QFETCH(QSize, clip);
        QFETCH(int, resolution);
        QFETCH(QSize, frame);
        QFETCH(int, tolerance);
        const int w = clip.width(), hgt = clip.height();
        const QByteArray clipPath = dir.filePath("clip-" + QString::number(w) + ".mp4").toUtf8();
        DorviWriterHandle writer =
            sdk.dorvi_OpenVideo(w, hgt, 25, 0, 100, clipPath.constData(), "libx264");
        QVERIFY(writer);
        QByteArray picture(rowBytes(w) * hgt, '\0');
        for (int y = 0; y < hgt; ++y) {
            for (int x = 0; x < w; ++x) {
                char *p = picture.data() + y * rowBytes(w) + x * 3;
                p[0] = char(200); // R
                p[1] = char(40);
                p[2] = char(90);
            }
        }
        for (int i = 0; i < 10; ++i)
            sdk.dorvi_WriteVideo(writer, reinterpret_cast<const uint8_t *>(picture.constData()),
                                 uint32_t(i * 40));
        sdk.dorvi_CloseVideo(writer);

        QCOMPARE(configure("[library]\ncameras = " + camera + ", NC-130\n[" + camera +
                           "]\nsource = " + clipPath + "\n[NC-130" +
                           (camera == "NC-130" ? " #2" : "") + "]\nsource = " +
                           dir.filePath("none.mp4").toUtf8() + "\n"),
                 2);
        QVERIFY(!sdk.dorvi_Open(&devices[1]));
        DorviHandle h = openStreaming(devices[0]);
        QVERIFY(h);
        const auto closeAtEnd = qScopeGuard([&] { sdk.dorvi_Close(h); });
        sdk.dorvi_put_Para(h, 11, 0); // exposure as it is
        sdk.dorvi_put_Para(h, 1, 20000);
        sdk.dorvi_put_Para(h, 4, 5600); // white balance of the lamp: neutral
        sdk.dorvi_put_Para(h, 39, resolution);
        int fw = 0, fh = 0;
        pullFrame(h, &fw, &fh);
        const QByteArray pulled = pullFrame(h, &fw, &fh);
        sdk.dorvi_Close(h);
        h = nullptr; // closed: the guard has nothing left to close
        QCOMPARE(QSize(fw, fh), frame);
        // The middle and the corners of the first and last rows hold the colour.
        for (const QPoint &at : {QPoint(fw / 2, fh / 2), QPoint(0, 0), QPoint(fw - 1, 0),
                                 QPoint(fw - 1, fh - 1)}) {
            const auto *px = reinterpret_cast<const uint8_t *>(pulled.constData()) +
                             at.y() * rowBytes(fw) + at.x() * 3;
            QVERIFY2(std::abs(px[2] - 200) < tolerance && std::abs(px[1] - 40) < tolerance &&
                         std::abs(px[0] - 90) < tolerance,
                     qPrintable(QString("(%1, %2): %3 %4 %5")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(px[2])
                                    .arg(px[1])
                                    .arg(px[0])));
        }
    }

    // What the program passes wrongly is refused: foreign handles, null buffers,
    // a record without terminators, an unwritable recording.
    void refusesBadCalls()
    {
        QCOMPARE(configure("[library]\ncameras = NC-210\n"), 1);
        int notACamera = 0;
        auto *foreign = reinterpret_cast<DorviHandle>(&notACamera);
        int v = 7;
        QVERIFY(sdk.dorvi_get_Para(foreign, 1, &v) < 0);
        QCOMPARE(v, 0);
        QVERIFY(sdk.dorvi_StartPullModeWithCallback(foreign, nullptr) < 0);
        sdk.dorvi_Close(foreign);
        NetDeviceRecord garbage;
        std::memset(&garbage, 'x', sizeof garbage);
        QVERIFY(!sdk.dorvi_Open(&garbage));
        int sizes[128];
        QCOMPARE(sdk.dorvi_get_Resolution(&garbage, sizes), 0);
        DorviHandle h = sdk.dorvi_Open(&devices[0]);
        QVERIFY(h);
        const auto closeAtEnd = qScopeGuard([&] { sdk.dorvi_Close(h); });
        QVERIFY(sdk.dorvi_Record(h, "/proc/no/such/file.mp4") < 0);
        QVERIFY(sdk.dorvi_PullImage(h, nullptr, 24, &v, &v) < 0);
        sdk.dorvi_Close(h);
        h = nullptr; // closed: the guard has nothing left to close
    }
};

QTEST_GUILESS_MAIN(TestDorviCameras)
#include "tst_dorvicameras.moc"
