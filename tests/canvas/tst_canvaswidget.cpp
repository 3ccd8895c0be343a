/*
 * Drives a still canvas from outside: mouse events and saves go in, and shapes, undo history,
 * pixels, cursors and files are compared afterwards. Mouse events reach the widget, which passes
 * them on to its measure manager, where the shapes and the undo stack live. Saves run through the
 * function hooks of the KvCanvasServices singleton, which several tests replace with lambdas that
 * record or paint. Those hooks, ShapeSpace and the shared image size are global state, so init()
 * and cleanup() reset around each test.
 */
#include "canvas/files/measurenoteio.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "support/measurefixtures.h"
#include "support/shellsetup.h"

#include <QAction>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// Builds one mouse event the way Qt reports it: a press lists its button as held, a release names
// the button but holds none. A move is sent with no button held, so it is a hover and not a drag.
void send(QWidget &w, QEvent::Type type, const QPointF &pos, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, pos, button, type == QEvent::MouseMove ? Qt::NoButton : held,
                  Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack and the caller can
    // look at the result at once.
    QCoreApplication::sendEvent(&w, &e);
}

// A 400 x 300 canvas in a 401 x 301 widget at zoom 1: image point = widget point - 1.
struct Canvas
{
    // The first argument, false, makes a still canvas; the tests here need no live picture.
    KvPresentWidget widget{false, nullptr};
    Canvas()
    {
        widget.resize(401, 301);
        widget.initCanvas(400, 300, QImage::Format_RGB888);
        QImage picture(400, 300, QImage::Format_RGB888);
        // This colour marks an untouched pixel; the burn tests compare against the same (20, 90,
        // 160).
        picture.fill(QColor(20, 90, 160));
        widget.setImage(picture);
    }
    KvMeasureManager *manager() { return widget.measureManager(); }
    // Takes image coordinates: image point (50, 60) is sent as widget point (51, 61). The move
    // comes before the press, as with a real mouse, so the canvas has seen the cursor at the point
    // it is pressed on.
    void click(const QPointF &image)
    {
        const QPointF w = image + QPointF(1, 1);
        send(widget, QEvent::MouseMove, w, Qt::NoButton);
        send(widget, QEvent::MouseButtonPress, w, Qt::LeftButton);
        send(widget, QEvent::MouseButtonRelease, w, Qt::LeftButton);
    }
    // A horizontal line drawn with the mouse through the canvas.
    void drawLine()
    {
        manager()->setTool(ActHLine);
        click(QPointF(50, 60));
        click(QPointF(250, 60));
    }
};

// Holds what the saveFits hook was given. The pixels are copied, because the pointer passed to the
// hook need not stay valid after the call.
struct FitsCall
{
    int calls = 0;
    QByteArray path;
    int width = 0, height = 0, channels = 0, bits = 0;
    QByteArray pixels;
};

} // namespace

class TestCanvasWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpSourceTexts(); }
    void init();
    void cleanup();
    void mouseReachesManager();
    void syncImageSize();
    void saveFits_data();
    void saveFits();
    void saveFitsFile();
    void saveWithLayer();
    void layerSaveWithoutRecordKeepsHistory();
    void burnModeFailureLosesNothing();
    void burnModeSuccess();
    void burnedShapesReachTheFile();
    void messages_data();
    void messages();
    void cursors_data();
    void cursors();
};

void TestCanvasWidget::init()
{
    resetMeasureFixture();
    KvCanvasServices::reset();
}

void TestCanvasWidget::cleanup()
{
    // The lambdas set by a test capture its local variables by reference. Qt Test runs cleanup()
    // even after a failed comparison, so no hook outlives the variables it points to.
    KvCanvasServices::reset();
}

void TestCanvasWidget::mouseReachesManager()
{
    Canvas c;
    c.drawLine();
    QCOMPARE(c.manager()->shapeCount(), 1);
    const QList<QPointF> points = c.manager()->shapes().at(0)->points;
    // The click was sent at (51, 61), so this also proves the one-pixel offset between widget and
    // image.
    QCOMPARE(points.first(), QPointF(50, 60));
    QCOMPARE(points.last().x(), 250.0);
    QVERIFY(c.manager()->undoStack()->canUndo());
    QVERIFY(c.widget.undoAction()->isEnabled());
}

void TestCanvasWidget::syncImageSize()
{
    // Another tab's image size is in force; switching back restores this canvas's.
    Canvas c;
    // The shared size is static and limits mapToImage() for any canvas. The point (5000, 5000) is
    // cut to the rounded size: 1280.4 gives 1280 and 720.6 gives 721.
    KvWidget::setSharedImageSize(QSizeF(1280.4, 720.6));
    QCOMPARE(c.widget.mapToImage(QPointF(5000, 5000)), QPointF(1280, 721));
    c.widget.syncImageSize();
    QCOMPARE(KvWidget::sharedImageSize(), QSizeF(400, 300));
    QCOMPARE(ShapeSpace.imageWidth, 400.0);
    QCOMPARE(ShapeSpace.imageHeight, 300.0);
    QCOMPARE(c.widget.mapToImage(QPointF(5000, 5000)), QPointF(400, 300));
    // The middle of the 401 x 301 widget is pixel (200, 150), which is image point (199, 149).
    QCOMPARE(c.widget.viewCenter(), QPointF(199, 149));
}

void TestCanvasWidget::saveFits_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("written");
    QTest::newRow("8-bit RGB") << int(QImage::Format_RGB888) << "fits" << 3 << 8 << true;
    QTest::newRow("64-bit RGBX") << int(QImage::Format_RGBX64) << "fits" << 4 << 16 << true;
    QTest::newRow("32-bit RGB is converted")
        << int(QImage::Format_RGB32) << "fits" << 3 << 8 << true;
    // The suffix is matched by case. The hook is not called for this row, so its channel and bit
    // counts are placeholders.
    QTest::newRow("FITS in capitals fails")
        << int(QImage::Format_RGB888) << "FITS" << 0 << 0 << false;
}

void TestCanvasWidget::saveFits()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(bool, written);
    FitsCall call;
    // Stands in for the writer and captures call by reference, so call must live as long as the
    // hook can be used.
    KvCanvasServices::instance().saveFits = [&call](const QByteArray &path, int w, int h,
                                                    const void *px, int ch, int b) {
        ++call.calls;
        call.path = path;
        call.width = w;
        call.height = h;
        call.channels = ch;
        call.bits = b;
        // Byte count of tightly packed rows: 5 * 3 * 3 * 8 / 8 = 45 for 8-bit RGB and 5 * 3 * 4 *
        // 16 / 8 = 120 for 64-bit RGBX.
        call.pixels = QByteArray(static_cast<const char *>(px), w * h * ch * b / 8);
        return true;
    };
    // Width 5: 15 bytes of pixels per row, padded to 16 in the image.
    KvPresentWidget canvas(false, nullptr);
    QImage image(5, 3, QImage::Format(format));
    // Largest values are 4 * 50 = 200 and 2 * 100 = 200, so both fit in 8 bits and tell columns
    // and rows apart.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, QColor(x * 50, y * 100, 7));
    canvas.setImage(image);
    QTemporaryDir dir;
    // A name outside ASCII shows that the hook receives the path as UTF-8.
    const QString path = dir.filePath(QString::fromUtf8("m\xc3\xbcster.") + suffix);
    QCOMPARE(canvas.save(path, true), written);
    QCOMPARE(call.calls, written ? 1 : 0);
    if (!written)
        return;
    QCOMPARE(call.path, path.toUtf8());
    QCOMPARE(call.width, 5);
    QCOMPARE(call.height, 3);
    QCOMPARE(call.channels, channels);
    QCOMPARE(call.bits, bits);
    if (bits == 8) {
        // Packed rows: pixel (x, y) at (y * 5 + x) * 3.
        const uchar *p = reinterpret_cast<const uchar *>(call.pixels.constData());
        // Row 1 must start at byte 15. With the padding left in it would start at byte 16, and the
        // comparison would fail from there on.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                QCOMPARE(int(p[(y * 5 + x) * 3]), x * 50);
                QCOMPARE(int(p[(y * 5 + x) * 3 + 1]), y * 100);
            }
    }
    // The writer's failure is the result.
    KvCanvasServices::instance().saveFits = [](const QByteArray &, int, int, const void *, int,
                                               int) { return false; };
    QVERIFY(!canvas.save(path, true));
}

void TestCanvasWidget::saveFitsFile()
{
    // Through the real writer: a file appears; an existing one is not replaced.
    KvPresentWidget canvas(false, nullptr);
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(QColor(9, 80, 200));
    canvas.setImage(image);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.fits"));
    QVERIFY(canvas.save(path, true));
    QVERIFY(QFileInfo(path).size() > 0);
    QVERIFY(!canvas.save(path, true));
}

void TestCanvasWidget::saveWithLayer()
{
    Canvas c;
    c.drawLine();
    c.widget.setWatermark(QStringLiteral("Lab 7"));
    auto &services = KvCanvasServices::instance();
    QString burnedText;
    services.currentResolution = [] { return 2500.0; };
    // The hook paints into the image it is handed. One green pixel, away from the line at y = 60,
    // is enough to show later that the file and the canvas both took the result.
    services.burnWatermark = [&burnedText](const QString &text, QImage &image) {
        burnedText = text;
        image.setPixelColor(0, 0, QColor(0, 255, 0));
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    // true keeps the shapes as a record beside the pixels; false burns them into the picture.
    QVERIFY(c.widget.save(path, true));
    QCOMPARE(burnedText, QStringLiteral("Lab 7"));
    // The record in the file holds the canvas's shape and the resolution in force.
    double noteResolution = 0;
    const QList<KvShape *> stored = MeasureNoteIo::instance()->read(path, &noteResolution);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first()->type, c.manager()->shapes().first()->type);
    // The shapes returned by read() belong to the caller.
    qDeleteAll(stored);
    QCOMPARE(noteResolution, 2500.0);
    QCOMPARE(c.manager()->shapeCount(), 1);
    // A successful save keeps the shape but clears the history, so the line can no longer be
    // undone.
    QVERIFY(!c.manager()->undoStack()->canUndo());
    QVERIFY(!c.widget.undoAction()->isEnabled());
    QCOMPARE(QImage(path).pixelColor(0, 0), QColor(0, 255, 0));
    QCOMPARE(QColor(c.widget.pixelAt(0, 0)), QColor(0, 255, 0));
}

// A format that cannot hold the record refuses the save: nothing is written, the
// file there stays as it was, the canvas keeps its history, and the canvas says why.
void TestCanvasWidget::layerSaveWithoutRecordKeepsHistory()
{
    Canvas c;
    c.drawLine();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bmp"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier file");
    // Closing flushes the text to disk before the save meets the file.
    old.close();
    QVERIFY(!c.widget.save(path, true));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier file"));
    QVERIFY2(c.widget.saveErrorText().contains(QLatin1String("BMP")),
             qPrintable(c.widget.saveErrorText()));
    QCOMPARE(c.manager()->shapeCount(), 1);
    QVERIFY(c.manager()->undoStack()->canUndo());
    // Burn mode needs no record: the same file is then written.
    QVERIFY(c.widget.save(path, false));
    // A successful save also clears the message left by the refused one.
    QVERIFY(c.widget.saveErrorText().isEmpty());
    QCOMPARE(QImage(path).size(), QSize(400, 300));
}

void TestCanvasWidget::burnModeFailureLosesNothing()
{
    Canvas c;
    c.drawLine();
    int burned = 0;
    // Filling the whole picture white makes a burn visible at any pixel, should it reach the
    // canvas.
    KvCanvasServices::instance().burnShapes = [&burned](const QList<KvShape *> &, QImage &image) {
        ++burned;
        image.fill(Qt::white);
    };
    QTemporaryDir dir;
    // The folder "missing" does not exist, so writing fails after the shapes were burned. The
    // count of 1 proves that order, and the old colour on the canvas proves the burn worked on a
    // copy.
    QVERIFY(!c.widget.save(dir.filePath(QStringLiteral("missing/a.png")), false));
    QCOMPARE(burned, 1);
    QCOMPARE(c.manager()->shapeCount(), 1);
    QVERIFY(c.manager()->undoStack()->canUndo());
    QCOMPARE(QColor(c.widget.pixelAt(200, 150)), QColor(20, 90, 160));
}

void TestCanvasWidget::burnModeSuccess()
{
    Canvas c;
    c.drawLine();
    KvCanvasServices::instance().burnShapes = [](const QList<KvShape *> &, QImage &image) {
        image.setPixelColor(200, 150, Qt::white);
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.png"));
    QVERIFY(c.widget.save(path, false));
    // Once burned and written, the line is part of the pixels, so it leaves the manager and the
    // canvas shows the burned picture.
    QCOMPARE(c.manager()->shapeCount(), 0);
    QCOMPARE(QColor(c.widget.pixelAt(200, 150)), QColor(Qt::white));
    QCOMPARE(QImage(path).pixelColor(200, 150), QColor(Qt::white));
}

void TestCanvasWidget::burnedShapesReachTheFile()
{
    Canvas c;
    c.drawLine();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("burned.png"));
    QVERIFY(c.widget.save(path, false));
    const QImage file(path);
    int changed = 0;
    // Looks at 180 pixels of the line, staying 10 inside either end. More than 150 must differ
    // from the background, which leaves room for some that do not.
    for (int x = 60; x < 240; ++x)
        changed += file.pixelColor(x, 60) != QColor(20, 90, 160) ? 1 : 0;
    QVERIFY2(changed > 150, qPrintable(QString::number(changed)));
    QCOMPARE(file.pixelColor(150, 200), QColor(20, 90, 160));
    QCOMPARE(c.manager()->shapeCount(), 0);
    // Burning draws through the global ShapeSpace, so its offset must again be the widget's paint
    // offset once the save is done.
    QCOMPARE(ShapeSpace.offsetX, KvWidget::paintOffset().x());
}

void TestCanvasWidget::messages_data()
{
    QTest::addColumn<int>("msg");
    QTest::addColumn<bool>("forwarded");
    QTest::newRow("none") << int(MMsgNone) << false;
    QTest::newRow("changed") << int(MMsgChanged) << true;
    // Cursor messages are used up by the canvas itself, as cursors() shows, and are not passed on.
    QTest::newRow("cursor") << int(MMsgCursor) << false;
    QTest::newRow("tool reset") << int(MMsgToolReset) << true;
    QTest::newRow("inserted") << int(MMsgInserted) << true;
    QTest::newRow("current changed") << int(MMsgCurrentChanged) << true;
    QTest::newRow("calibration changed") << int(MMsgCalibrationChanged) << true;
}

void TestCanvasWidget::messages()
{
    QFETCH(int, msg);
    QFETCH(bool, forwarded);
    KvPresentWidget canvas(false, nullptr);
    QList<QPair<int, int>> got;
    connect(&canvas, &KvWidget::postCustomMsg, this,
            [&got](eMMsg m, int v) { got << qMakePair(int(m), v); });
    // Of the two values, 7 is forwarded and 5 is dropped. Both objects live in this thread, so the
    // slot has run when emit returns.
    emit canvas.measureManager()->postMeasureMsg(eMMsg(msg), 7, 5);
    const QList<QPair<int, int>> expected =
        forwarded ? QList<QPair<int, int>>{{msg, 7}} : QList<QPair<int, int>>{};
    QCOMPARE(got, expected);
}

void TestCanvasWidget::cursors_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("own arrow") << 1 << 3 << int(Qt::ArrowCursor) << QPoint();
    QTest::newRow("shape drag picture") << 1 << 4 << int(Qt::BitmapCursor) << QPoint(12, 10);
    QTest::newRow("own unknown leaves it") << 1 << 9 << int(Qt::CrossCursor) << QPoint();
    // Code 9 is Qt's own number for the size-all cursor. The same 9 is unknown in family 1, so the
    // family must be looked at first.
    QTest::newRow("toolkit size-all") << 2 << 9 << int(Qt::SizeAllCursor) << QPoint();
    QTest::newRow("other family leaves it") << 3 << 9 << int(Qt::CrossCursor) << QPoint();
}

void TestCanvasWidget::cursors()
{
    QFETCH(int, family);
    QFETCH(int, code);
    QFETCH(int, shape);
    QFETCH(QPoint, hotSpot);
    KvPresentWidget canvas(false, nullptr);
    // A cross differs from the default arrow, so a message that must change nothing can be told
    // from one that resets the cursor.
    canvas.setCursor(Qt::CrossCursor);
    emit canvas.measureManager()->postMeasureMsg(MMsgCursor, family, code);
    QCOMPARE(int(canvas.cursor().shape()), shape);
    // The hot spot has a meaning just for picture cursors; the other rows carry an empty point.
    if (shape == Qt::BitmapCursor)
        QCOMPARE(canvas.cursor().hotSpot(), hotSpot);
}

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TestCanvasWidget)
#include "tst_canvaswidget.moc"
