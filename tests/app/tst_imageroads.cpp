// The main window's image roads with real files: bad files through the open road,
// save and reopen in layer and burn mode, records beyond a JPEG segment, 16-bit
// images burnt, and two files of one name.
#include "app/mainwindow.h"
#include "camera/kvcamerahost.h"
#include "canvas/files/imagefilewriter.h"
#include "canvas/files/measurenoteio.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvtabwidget.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"

#include "support/shellsetup.h"

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>

#include <cstring>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed or short write ends the whole run through qFatal, because a test on a half-written file
// would check something other than what its row says.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Points are set by index in the order given. The caller deletes the shape unless it goes into a
// measure manager.
KvShape *shape(int type, const QList<QPointF> &points)
{
    KvShape *s = createShape(type);
    for (int i = 0; i < points.size(); ++i)
        s->setPoint(i, points.at(i));
    return s;
}

// A curve of n points: its record takes 201 + 8n bytes.
KvShape *longCurve(int n)
{
    KvShape *s = createShape(ShapeCurve);
    QList<QPointF> pts;
    // Steps through rows of 200 points, so the curve stays inside the default 240 x 160 picture: x
    // runs from 10 to 209 and y never passes 159. With 9000 points the last one, i = 8999, lies at
    // (209, 54).
    for (int i = 0; i < n; ++i)
        pts << QPointF(10 + (i % 200), 10 + (i / 200) % 150);
    s->points = pts;
    return s;
}

// The PNG chunk checksum (CRC-32 of ISO 3309), bit by bit.
quint32 chunkCrc(const char *data, int length)
{
    quint32 c = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) {
        // Goes through quint8 because plain char may be signed; a byte of 0x80 or more would then
        // be sign-extended and flip the upper 24 bits too.
        c ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that never falls, so a difference
// between two calls shows only growth beyond the earlier peak.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Each test puts a file into the temporary directory, opens it in a fresh window, and judges the
// result by the tab count, the collected message box texts, the status bar or the bytes on disk.
// Results of a save are read back from the file, not from the view that saved it.
class TestImageRoads : public QObject
{
    Q_OBJECT

    QStringList boxTexts;
    // Lives as long as the test object, so rows that use the same file name overwrite each other's
    // file.
    QTemporaryDir dir;

    // Also clears the collected box texts, so a test must look at them before it makes another
    // window.
    std::unique_ptr<MainWindow> makeWindow()
    {
        boxTexts.clear();
        auto w = std::make_unique<MainWindow>(nullptr);
        w->resize(900, 700);
        return w;
    }
    // Red follows x and green follows y, so neighbouring pixels differ and a picture is never one
    // flat colour. The suffix of the name selects the file format.
    QString picture(const QString &name, QSize size = QSize(240, 160))
    {
        QImage image(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, QColor(x % 256, y % 256, 90));
        const QString path = dir.filePath(name);
        if (!ImageFileWriter::save(path, image, 0))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Gives null when the current view is not an image view.
    KvImageView *currentImageView(MainWindow &w)
    {
        return qobject_cast<KvImageView *>(w.currentView);
    }
    // The view's shapes replaced by these (as if drawn), and the view saved under
    // its own path through the main window's save road.
    void drawAndSave(MainWindow &w, const QList<KvShape *> &shapes, bool layer)
    {
        // Inserting at shapeCount() appends, so shapes already read from the file stay in front:
        // two recorded and one drawn make three. The shapes are handed over to the manager and are
        // not deleted here.
        KvMeasureManager *m = w.currentView->measureManager();
        for (KvShape *s : shapes)
            m->insertShape(s, m->shapeCount());
        // Chooses between recording the shapes and burning them in, so it has to be set before the
        // save.
        w.measureWithLayer = layer;
        w.onSaveImage();
    }
    // Uses a new window so that the count comes from the file alone. A file that does not open
    // gives -1 and cannot be taken for one without shapes. Because it calls makeWindow(), it also
    // clears the box texts.
    int reopenedShapes(const QString &path)
    {
        auto w = makeWindow();
        w->onShowImage(QFileInfo(path));
        return w->currentView ? w->currentView->measureManager()->shapeCount() : -1;
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::English);
        answerMessageBoxes(boxTexts);
    }
    void cleanupTestCase() { tearDownShellTest(); }
    void cleanup()
    {
        // Runs after every row: stored settings and replaced canvas services, such as the
        // resolution set in calibrationInFile(), must not reach the next one.
        QFile::remove(QSettings().fileName());
        KvCanvasServices::reset();
    }

    // Each bad file gives one message that names it, opens no tab, stays within a
    // small memory budget, and the window opens the next good file as usual.
    void badFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // The text that the message must contain besides the file name.
        QTest::addColumn<QString>("word");
        QTest::newRow("zero bytes") << "zero.png" << "zero" << "empty";
        QTest::newRow("truncated png") << "cut.png" << "cut png" << "damaged";
        QTest::newRow("truncated tiff") << "cut.tif" << "cut tif" << "damaged";
        QTest::newRow("text renamed tif") << "text.tif" << "text" << "damaged";
        QTest::newRow("65000 square jpeg") << "huge.jpg" << "huge jpg" << "65000 x 65000";
        QTest::newRow("100000 square png") << "huge.png" << "huge png" << "100000 x 100000";
        QTest::newRow("100000 square tiff") << "huge.tif" << "huge tif" << "100000 x 100000";
        QTest::newRow("fits") << "frame.fits" << "fits" << "FITS";
    }
    void badFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, word);
        const QString path = dir.filePath(name);
        QImage image(320, 200, QImage::Format_RGB888);
        image.fill(QColor(40, 120, 200));
        // Stays empty for the kind "zero", which has no branch below and so gives a file of 0
        // bytes.
        QByteArray bytes;
        if (kind == QLatin1String("cut png")) {
            bytes = ImageFileWriter::encode(image, "png", 0);
            // The signature and the header at the front survive, so the file still looks like a
            // PNG until its pixel data breaks off.
            bytes.truncate(bytes.size() / 2);
        } else if (kind == QLatin1String("cut tif")) {
            bytes = ImageFileWriter::encode(image, "tif", 0);
            bytes.truncate(bytes.size() / 2);
        } else if (kind == QLatin1String("text")) {
            bytes = QByteArray("not an image at all\n").repeated(40);
        } else if (kind == QLatin1String("huge jpg")) {
            bytes = ImageFileWriter::encode(image, "jpg", 0);
            // FF C0 marks the baseline frame header. After the two marker bytes come a 2-byte
            // length and a 1-byte precision, which puts the height at offset 5 and the width at
            // offset 7.
            const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
            QVERIFY(sof > 0);
            qToBigEndian<quint16>(65000, bytes.data() + sof + 5);
            qToBigEndian<quint16>(65000, bytes.data() + sof + 7);
        } else if (kind == QLatin1String("huge png")) {
            bytes = ImageFileWriter::encode(image, "png", 0);
            // An 8-byte signature, a 4-byte chunk length and the 4-byte chunk type come first, so
            // the width is at offset 16 and the height at 20.
            qToBigEndian<quint32>(100000, bytes.data() + 16);
            qToBigEndian<quint32>(100000, bytes.data() + 20);
            // The header's checksum made right again, so only the size is wrong.
            const quint32 crc = chunkCrc(bytes.constData() + 12, 17);
            // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12,
            // and is stored right behind them at 12 + 17 = 29.
            qToBigEndian<quint32>(crc, bytes.data() + 29);
        } else if (kind == QLatin1String("huge tif")) {
            // A little-endian TIFF whose one directory declares 100000 x 100000.
            bytes = QByteArray("II*\0\x08\0\0\0", 8);
            // Pairs of tag and field type, where type 3 is a 16-bit and type 4 a 32-bit value. The
            // tags must ascend, as TIFF requires.
            const quint16 tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                                       {273, 4}, {277, 3}, {278, 4}, {279, 4}};
            // Matched to the tags by index, so both arrays must change together. The strip offset
            // 200 lands in the filler bytes: the header and directory end at 8 + 114 = 122, and
            // the filler runs on to 522.
            const quint32 values[] = {100000, 100000, 8, 1, 2, 200, 3, 100000, 30000};
            // A 2-byte entry count, nine entries of 12 bytes and a 4-byte link make 114 bytes. The
            // link stays zero, which means that no further directory follows.
            QByteArray ifd(2 + 9 * 12 + 4, '\0');
            qToLittleEndian<quint16>(9, ifd.data());
            for (int i = 0; i < 9; ++i) {
                char *e = ifd.data() + 2 + i * 12;
                qToLittleEndian<quint16>(tags[i][0], e);
                qToLittleEndian<quint16>(tags[i][1], e + 2);
                qToLittleEndian<quint32>(1, e + 4);
                // A 16-bit value takes the first two bytes of the 4-byte value field; the other
                // two keep their zero fill.
                if (tags[i][1] == 3)
                    qToLittleEndian<quint16>(quint16(values[i]), e + 8);
                else
                    qToLittleEndian<quint32>(values[i], e + 8);
            }
            bytes += ifd + QByteArray(400, '\x55');
        } else if (kind == QLatin1String("fits")) {
            // FITS headers come in blocks of 2880 bytes padded with spaces, so this is one block
            // with only the first card filled in.
            bytes = QByteArray("SIMPLE  =                    T").leftJustified(2880, ' ');
        }
        writeBytes(path, bytes);
        auto w = makeWindow();
        // Taken after the window is built, so that its own memory does not count against the file.
        const long before = peakRssKb();
        w->onShowImage(QFileInfo(path));
        QCOMPARE(w->viewTabs->count(), 0);
        QCOMPARE(boxTexts.size(), 1);
        QVERIFY2(boxTexts.first().contains(name) && boxTexts.first().contains(word),
                 qPrintable(boxTexts.first()));
        // The limit is in kilobytes, so it is 256 MB. At 3 bytes a pixel, 65000 x 65000 would need
        // about 12.7 GB; filling such a buffer could not stay below it.
        QVERIFY2(peakRssKb() - before < 256 * 1024, qPrintable(QString::number(peakRssKb() - before)));
        // The program goes on working.
        w->onShowImage(QFileInfo(picture(QStringLiteral("fine.png"))));
        QCOMPARE(w->viewTabs->count(), 1);
        // Still the one message from the bad file: the list was not cleared in between, so the
        // good file added none.
        QCOMPARE(boxTexts.size(), 1);
    }

    // Files that open despite damage say so in the status bar, not in a box: a
    // truncated JPEG the decoder recovered, and a damaged measurement record.
    void openWithWarning_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("truncated jpeg") << "cut jpg";
        QTest::newRow("damaged makernote") << "bad note";
    }
    void openWithWarning()
    {
        QFETCH(QString, kind);
        QImage image(320, 200, QImage::Format_RGB888);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                image.setPixelColor(x, y, QColor(x % 256, (x * y) % 256, y % 256));
        QString path;
        if (kind == QLatin1String("cut jpg")) {
            path = dir.filePath(QStringLiteral("cut.jpg"));
            QByteArray bytes = ImageFileWriter::encode(image, "jpg", 0);
            // Two thirds of the file keep the headers and the upper part of the picture, which
            // leaves the decoder something to recover.
            bytes.truncate(bytes.size() * 2 / 3);
            writeBytes(path, bytes);
        } else {
            path = dir.filePath(QStringLiteral("badnote.png"));
            QList<KvShape *> shapes{shape(ShapeArbLine, {{5, 5}, {60, 40}})};
            QByteArray note = MeasureNoteIo::instance()->makerNote(0, shapes);
            qDeleteAll(shapes);
            // XOR with a non-zero value changes the byte whatever it was, while a fixed value
            // might happen to equal it.
            note[note.size() - 3] = char(note.at(note.size() - 3) ^ 0x5A); // digest no longer holds
            QVERIFY(ImageFileWriter::save(path, image, 0, note));
        }
        auto w = makeWindow();
        w->onShowImage(QFileInfo(path));
        QCOMPARE(w->viewTabs->count(), 1);
        QVERIFY(boxTexts.isEmpty());
        const QString shown = w->statusBar()->currentMessage();
        QVERIFY2(shown.contains(QFileInfo(path).fileName()), qPrintable(shown));
        // The damaged record held one line, and none of it is taken over; the JPEG never had a
        // record.
        QCOMPARE(w->currentView->measureManager()->shapeCount(), 0);
    }

    // Saving writes exactly the shapes the view holds: none after all were
    // deleted, none in burn mode (with or without a record before).
    void saveWritesWhatTheViewHolds_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("layer");
        QTest::addColumn<bool>("earlierRecord");
        // When false, one line is drawn before the save instead.
        QTest::addColumn<bool>("deleteAll");
        QTest::newRow("png delete all") << "png" << true << true << true;
        QTest::newRow("jpg delete all") << "jpg" << true << true << true;
        QTest::newRow("tif delete all") << "tif" << true << true << true;
        QTest::newRow("png burn over record") << "png" << false << true << false;
        QTest::newRow("png burn, no record") << "png" << false << false << false;
        QTest::newRow("jpg burn over record") << "jpg" << false << true << false;
        QTest::newRow("png layer adds one") << "png" << true << true << false;
    }
    void saveWritesWhatTheViewHolds()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, layer);
        QFETCH(bool, earlierRecord);
        QFETCH(bool, deleteAll);
        const QString path = picture(QStringLiteral("meas.") + suffix);
        if (earlierRecord) {
            QList<KvShape *> shapes{shape(ShapeArbLine, {{5, 5}, {60, 40}}),
                                    shape(ShapeRect, {{80, 20}, {140, 90}})};
            QVERIFY(MeasureNoteIo::instance()->write(path, 0, shapes));
            qDeleteAll(shapes);
        }
        auto w = makeWindow();
        w->onShowImage(QFileInfo(path));
        KvMeasureManager *m = w->currentView->measureManager();
        // Makes sure that the earlier record was really read; otherwise a later count of 0 would
        // prove nothing about deleting or burning.
        QCOMPARE(m->shapeCount(), earlierRecord ? 2 : 0);
        if (deleteAll)
            m->removeAllShapes();
        // The reference for the pixel check below, taken before the save writes over the file.
        const QImage before = currentImageView(*w)->image();
        drawAndSave(*w, deleteAll ? QList<KvShape *>() : QList<KvShape *>{shape(ShapeArbLine, {{20, 120}, {200, 120}})},
                    layer);
        QVERIFY2(boxTexts.isEmpty(), qPrintable(boxTexts.join('|')));
        // Layer mode without deletion occurs only in a row with an earlier record, so 2 read + 1
        // drawn = 3. Burn mode expects 0 even where two shapes were recorded before.
        const int expected = layer ? (deleteAll ? 0 : 3) : 0;
        QCOMPARE(reopenedShapes(path), expected);
        // The record must be absent, not just empty: a count of 0 after reopening would not tell
        // these apart.
        if (!layer || deleteAll)
            QVERIFY(ImageFileWriter::makerNoteOf(bytesOf(path)).isEmpty());
        if (!layer) {
            // The shapes are in the pixels.
            const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB888);
            int changed = 0;
            // The line was drawn from x = 20 to 200 at y = 120. Sampling x = 40 to 179 keeps clear
            // of its ends and gives 140 pixels, of which more than 100 must differ.
            for (int x = 40; x < 180; ++x)
                changed += saved.pixelColor(x, 120) != before.pixelColor(x, 120) ? 1 : 0;
            QVERIFY2(changed > 100, qPrintable(QString::number(changed)));
        }
    }

    // A record beyond what a JPEG holds refuses the save, with a message, and the
    // file stays as it was; PNG and TIFF store it whole.
    void largeRecord_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("stored");
        QTest::newRow("jpg refused") << "jpg" << false;
        QTest::newRow("png stored") << "png" << true;
        QTest::newRow("tif stored") << "tif" << true;
    }
    void largeRecord()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, stored);
        const QString path = picture(QStringLiteral("big.") + suffix);
        const QByteArray before = bytesOf(path);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(path));
        // The curve alone takes 201 + 8 * 9000 = 72201 bytes. A JPEG segment has a 16-bit length
        // that counts its own two bytes, so it holds at most 65533.
        drawAndSave(*w, {longCurve(9000), shape(ShapeArbLine, {{5, 5}, {60, 40}})}, true);
        if (stored) {
            QVERIFY2(boxTexts.isEmpty(), qPrintable(boxTexts.join('|')));
            auto again = makeWindow();
            again->onShowImage(QFileInfo(path));
            // These shapes still belong to the second window's view, so that window must stay
            // alive while they are read, and they are not deleted here.
            const QList<KvShape *> back = again->currentView->measureManager()->shapes();
            QCOMPARE(back.size(), 2);
            QCOMPARE(back.first()->points.size(), 9000);
        } else {
            QCOMPARE(boxTexts.size(), 1);
            QVERIFY2(boxTexts.first().contains(QLatin1String("not saved")) &&
                         boxTexts.first().contains(QLatin1String("PNG")),
                     qPrintable(boxTexts.first()));
            QCOMPARE(bytesOf(path), before);
            // The refused save leaves both shapes in the view, so the work can still be saved in
            // another format.
            QCOMPARE(w->currentView->measureManager()->shapeCount(), 2);
        }
    }

    // Burning into a 16-bit image keeps 16 bits: pixels away from the shapes
    // come back to the bit.
    void burnKeepsDepth_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("rgbx64 png") << int(QImage::Format_RGBX64) << "png";
        QTest::newRow("gray16 tif") << int(QImage::Format_Grayscale16) << "tif";
    }
    void burnKeepsDepth()
    {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        QImage deep(200, 120, QImage::Format(format));
        for (int y = 0; y < deep.height(); ++y) {
            auto *line = reinterpret_cast<quint16 *>(deep.scanLine(y));
            const int samples = format == QImage::Format_Grayscale16 ? 1 : 4;
            // The fourth sample of an RGBX64 pixel must be 0xFFFF, meaning opaque. The others grow
            // in steps of 13, so their low bytes vary and a detour through 8 bits would show. The
            // largest value, 1007 + 798 * 13 + 119 = 11500, is far from overflowing.
            for (int x = 0; x < deep.width() * samples; ++x)
                line[x] = (samples == 4 && x % 4 == 3) ? 0xFFFF : quint16(1007 + x * 13 + y);
        }
        const QString path = dir.filePath(QStringLiteral("deep.") + suffix);
        QVERIFY(ImageFileWriter::save(path, deep, 0));
        auto w = makeWindow();
        w->onShowImage(QFileInfo(path));
        drawAndSave(*w, {shape(ShapeArbLine, {{10, 20}, {190, 20}})}, false);
        QVERIFY(boxTexts.isEmpty());
        const QImage back(path);
        // Comes before the byte comparison, which makes sense only when both images have the same
        // pixel layout.
        QCOMPARE(back.format(), deep.format());
        // Counts pixel bytes only, 1600 for RGBX64 and 400 for 16-bit grey, because padding at the
        // end of a scan line has no defined content.
        const int bytes = deep.width() * deep.depth() / 8;
        // The line lies at y = 20; starting at row 40 leaves room for its thickness.
        for (int y = 40; y < deep.height(); ++y)
            QVERIFY(std::memcmp(back.constScanLine(y), deep.constScanLine(y), size_t(bytes)) == 0);
        // The counterpart: the line's own row must differ, or nothing was burnt in at all.
        QVERIFY(std::memcmp(back.constScanLine(20), deep.constScanLine(20), size_t(bytes)) != 0);
    }

    // The standard resolution fields of a saved view carry the calibration.
    void calibrationInFile()
    {
        const QString path = picture(QStringLiteral("cal.png"));
        auto w = makeWindow();
        w->onShowImage(QFileInfo(path));
        // In pixels per metre, the unit of dotsPerMeterX(). It is in place before the save, and
        // cleanup() resets it.
        KvCanvasServices::instance().currentResolution = [] { return 2000000.0; };
        drawAndSave(*w, {}, true);
        QVERIFY(boxTexts.isEmpty());
        QCOMPARE(QImage(path).dotsPerMeterX(), 2000000);
        // Starts at 0 so that a read that sets no resolution fails the comparison.
        double res = 0;
        QVERIFY(MeasureNoteIo::instance()->read(path, &res).isEmpty());
        QCOMPARE(res, 2000000.0);
    }

    // A camera's snapshot (quick save, timed capture) is written through the
    // window's host as the window's own saves are: compressed, the calibration in
    // the standard fields, the shapes recorded in layer mode, none burnt in or
    // recorded in burn mode, the calibration alone without shapes.
    void snapshotThroughTheHost_data()
    {
        QTest::addColumn<int>("mode");
        // The number of shapes expected in the record. -1 means no record at all, while 0 means a
        // record that holds the calibration but no shapes.
        QTest::addColumn<int>("recorded");
        QTest::newRow("layer") << int(KvCameraHost::SnapshotShapes::Layer) << 2;
        QTest::newRow("burned") << int(KvCameraHost::SnapshotShapes::Burned) << -1;
        QTest::newRow("resolution only") << int(KvCameraHost::SnapshotShapes::ResolutionOnly) << 0;
    }
    void snapshotThroughTheHost()
    {
        QFETCH(int, mode);
        QFETCH(int, recorded);
        auto w = makeWindow();
        w->onShowImage(QFileInfo(picture(QStringLiteral("snapview.png"))));
        KvMeasureManager *m = w->currentView->measureManager();
        m->insertShape(shape(ShapeArbLine, {{10, 10}, {90, 40}}), 0);
        m->insertShape(shape(ShapeArbLine, {{20, 100}, {200, 120}}), 1);
        QImage frame(640, 480, QImage::Format_RGB888);
        frame.fill(QColor(30, 60, 90));
        const QString path = dir.filePath(QStringLiteral("snap%1.png").arg(mode));
        // The call is given no shapes, so those recorded must come from the view opened above. The
        // frame is a separate image with a size of its own.
        QVERIFY(cameraHost()->saveSnapshot(path, frame, KvCameraHost::SnapshotShapes(mode), 2000000.0));
        const QByteArray bytes = bytesOf(path);
        // A tenth of the 921600 raw bytes, so an uncompressed file would fail.
        QVERIFY(bytes.size() < 640 * 480 * 3 / 10); // one colour: zlib takes it to little
        QCOMPARE(QImage(path).dotsPerMeterX(), 2000000);
        const QByteArray note = ImageFileWriter::makerNoteOf(bytes);
        QCOMPARE(!note.isEmpty(), recorded >= 0);
        double res = 0;
        const QList<KvShape *> back = MeasureNoteIo::instance()->read(path, &res);
        // Both -1 and 0 mean that reading gives no shapes; the check above has already told them
        // apart.
        QCOMPARE(back.size(), std::max(recorded, 0));
        // Shapes returned by read() belong to the caller, unlike those of a view's manager.
        qDeleteAll(back);
        // The shapes reach no further than x = 200 and y = 120, so this pixel must keep the
        // frame's colour even in burn mode.
        QCOMPARE(QImage(path).pixelColor(300, 300), QColor(30, 60, 90));
    }
};

QTEST_MAIN(TestImageRoads)
#include "tst_imageroads.moc"
