#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/kvadditionwidget.h"
#include "canvas/kvauxrect.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvedfview.h"
#include "canvas/kvimageview.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvstitchview.h"
#include "canvas/kvvideoview.h"
#include "canvas/kvview.h"

#include <QImageWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtTest>

namespace {

// A view with sizes set by the test: the fit rules, scroll bars and wheel of the
// base act on it alone.
class FakeView : public KvView
{
public:
    // The test writes these fields directly and reads them back after a call. An offset or zoom
    // that the base sets ends up here and nowhere else, so a changed field is proof that the base
    // called the setter.
    QSize viewport;
    QSize content;
    double z = 1.0;
    QPoint offset;
    bool saveResult = true;
    QStringList saved;

    void showSdkImage(ZenoImagePtr) override {}
    void showFrame(void *, int, int) override {}
    eViewType viewType() override { return ViewImage; }
    double zoom() override { return z; }
    void setZoom(const double &v) override { z = v; }
    QSize viewportSize() override { return viewport; }
    QSize imageSize() override { return content; }
    QPoint scrollOffset() override { return offset; }
    void setHorizontalOffset(const int &x) override { offset.setX(x); }
    void setVerticalOffset(const int &y) override { offset.setY(y); }
    bool save(const QString &path, const bool &) override
    {
        // The path is recorded before the scripted result is returned, so failed attempts appear
        // in the list too.
        saved << path;
        return saveResult;
    }
};

// A view that attaches no canvas.
class StubViewWithoutCanvas : public KvView
{
public:
    void showSdkImage(ZenoImagePtr) override {}
    void showFrame(void *, int, int) override {}
    eViewType viewType() override { return ViewImage; }
};

// Scripted answers for the message boxes; records each box's text and mask.
struct Answers
{
    // Answers are taken from the front, one per box. Once the queue is empty each further box gets
    // Cancel, so an unexpected prompt ends instead of waiting for a user.
    QList<int> queue;
    QStringList texts;
    QList<int> masks;
    void install()
    {
        // The responder captures this object by pointer, so the Answers object must stay alive as
        // long as boxes can appear. Text and mask are stored before the answer is chosen, which
        // also records boxes that get the default Cancel.
        KvMessageBox::setTestResponder([this](KvMessageBox &box) {
            texts << box.text();
            masks << box.mask();
            return queue.isEmpty() ? int(KvMessageBox::Cancel) : queue.takeFirst();
        });
    }
};

// Scripted save dialog: each call returns the next (name, filter) pair.
struct Dialog
{
    // Running out of pairs acts as a cancelled dialog: the call returns an empty name and leaves
    // the caller's filter as it was. An empty list therefore scripts a user who cancels at once.
    QList<QPair<QString, QString>> answers;
    int calls = 0;
    void install()
    {
        // Installing replaces the process-wide dialog hook with a lambda that points at this
        // object, which must outlive each save made through it. The lambda writes through the
        // filter pointer unchecked, so a caller that receives a scripted name has to pass a valid
        // one.
        KvCanvasServices::instance().saveFileDialog = [this](QWidget *, const QString &,
                                                             const QString &, QString *filter) {
            // Counted before the empty check, so a cancelled dialog also counts as shown.
            ++calls;
            if (answers.isEmpty())
                return QString();
            const auto a = answers.takeFirst();
            *filter = a.second;
            return a.first;
        };
    }
};

// Does nothing when done or undone. Its only use is to be pushed on an undo stack, which moves the
// stack away from its clean state without needing a real measurement.
struct AnyCommand : QUndoCommand
{
    void redo() override {}
    void undo() override {}
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row; initTestCase() runs once before them all, while
// init() and cleanup() surround every row.
class TestView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fitRules_data();
    void fitRules();
    void fitOfEmptyContentDoesNothing();
    void scrollBars();
    void wheel_data();
    void wheel();
    void saveDialog_data();
    void saveDialog();
    void saveCommand();
    void imageViewSavePath_data();
    void imageViewSavePath();
    void canKeepLayers_data();
    void canKeepLayers();
    void imageViewModifiedAndSave();
    void resolutionText();
    void openFiles_data();
    void openFiles();
    void canvasOperationsReachTheCanvas_data();
    void canvasOperationsReachTheCanvas();
};

void TestView::initTestCase()
{
    // Test mode sends the standard paths to separate locations, so a run leaves the user's own
    // settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
    createI18nMap();
    // The map has to exist before these inserts. They pin the texts that later tests compare
    // literally, so the expected strings don't depend on a translation; the %s is where the
    // failing path appears.
    i18nMap->insert(QStringLiteral("ids_savefilefail2"), QStringLiteral("Cannot save %s"));
    i18nMap->insert(QStringLiteral("ids_res"), QStringLiteral("Res"));
    i18nMap->insert(QStringLiteral("IDD_CALIBRATE.pm"), QStringLiteral("px/m"));
}

void TestView::init()
{
    KvCanvasServices::reset();
}

void TestView::cleanup()
{
    // The responder and the dialog hook may still point at objects local to the test that just
    // ended, so both are dropped before another test can trigger them.
    KvMessageBox::setTestResponder(nullptr);
    KvCanvasServices::reset();
}

void TestView::fitRules_data()
{
    QTest::addColumn<int>("rule"); // 0 window, 1 width, 2 height
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("fitted");
    // The zoom applied and the value reported are separate results. Here the ratio is 1000/1000,
    // so the value is 100, yet the zoom goes to the 75 % step below it.
    QTest::newRow("exact fit gives 75 %")
        << 0 << QSize(1000, 800) << QSize(1000, 800) << 0.75 << 7 << 100 << true;
    // The ratios are 1920/500 = 3.84 and 1080/400 = 2.7. The smaller one is reported as 270, while
    // the zoom stops at 1.0.
    QTest::newRow("small image capped at 100 %")
        << 0 << QSize(500, 400) << QSize(1920, 1080) << 1.0 << 8 << 270 << true;
    // 500/100000 is 0.5 %, which is reported as 0, and the zoom is held at 10 %, the step with
    // index 0.
    QTest::newRow("very wide image at 10 %")
        << 0 << QSize(100000, 100) << QSize(500, 500) << 0.1 << 0 << 0 << true;
    // 800/3000 is 26.67 %, cut to 26 rather than rounded, and the zoom uses that whole percent.
    // Only the window rule marks the view as fitted; here the height is ignored.
    QTest::newRow("fit width takes the exact percent")
        << 1 << QSize(3000, 700) << QSize(800, 600) << 0.26 << 3 << 26 << false;
    // 1170/3000 is exactly 39 %. Fitting by width would have given 600/700, so the row also shows
    // that the height decides.
    QTest::newRow("fit height") << 2 << QSize(700, 3000) << QSize(600, 1170) << 0.39 << 4 << 39
                                << false;
}

void TestView::fitRules()
{
    QFETCH(int, rule);
    QFETCH(QSize, content);
    QFETCH(QSize, viewport);
    QFETCH(double, zoom);
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(bool, fitted);
    FakeView view;
    view.content = content;
    view.viewport = viewport;
    // A starting zoom that no row expects, so a rule that fails to set the zoom can't pass by
    // luck.
    view.z = 5.0;
    QSignalSpy indexSpy(&view, &KvView::scaleIndexChanged);
    QSignalSpy valueSpy(&view, &KvView::scaleValueChanged);
    if (rule == 0)
        view.fitWindow();
    else if (rule == 1)
        view.fitWidth();
    else
        view.fitHeight();
    QVERIFY(qAbs(view.z - zoom) < 1e-9);
    QCOMPARE(indexSpy.count(), 1);
    QCOMPARE(indexSpy.at(0).at(0).toInt(), index);
    QCOMPARE(valueSpy.at(0).at(0).toInt(), value);
    QCOMPARE(view.fittedToWindow(), fitted);
}

void TestView::fitOfEmptyContentDoesNothing()
{
    FakeView view;
    // One zero side is enough to stop all three rules. Fitting the height alone could have been
    // computed as 600/400, but it too must leave the zoom untouched and send no signal.
    view.content = QSize(0, 400);
    view.viewport = QSize(800, 600);
    view.z = 2.0;
    QSignalSpy indexSpy(&view, &KvView::scaleIndexChanged);
    view.fitWindow();
    view.fitWidth();
    view.fitHeight();
    QCOMPARE(view.z, 2.0);
    QCOMPARE(indexSpy.count(), 0);
    QVERIFY(!view.fittedToWindow());
}

void TestView::scrollBars()
{
    FakeView view;
    view.content = QSize(2000, 1000);
    view.viewport = QSize(500, 400);
    // One bar step is ten image pixels, and the range is half the overhang on either side of the
    // centre: (2000 - 500) / 2 / 10 = 75 and (1000 - 400) / 2 / 10 = 30. The offset 123 becomes
    // step 12 and -47 becomes -5, so a plain integer division, which gives -4, would fail here.
    view.offset = QPoint(123, -47);
    view.updateScrollBars(1.0);
    QVERIFY(!view.horizontalBar()->isHidden());
    QVERIFY(!view.verticalBar()->isHidden());
    QCOMPARE(view.horizontalBar()->minimum(), -75);
    QCOMPARE(view.horizontalBar()->maximum(), 75);
    QCOMPARE(view.horizontalBar()->value(), 12);
    QCOMPARE(view.verticalBar()->maximum(), 30);
    QCOMPARE(view.verticalBar()->value(), -5);
    // A bar moved by the user scrolls by ten image pixels a step.
    view.horizontalBar()->setValue(-7);
    QCOMPARE(view.offset.x(), -70);

    // Zoomed out until the image fits: both bars hide and the offsets return to 0.
    view.updateScrollBars(0.2);
    // At 0.2 the content measures 400 x 200, which fits in 500 x 400. The horizontal offset was
    // -70 before, so a zero shows that the base really resets it.
    QVERIFY(view.horizontalBar()->isHidden());
    QVERIFY(view.verticalBar()->isHidden());
    QCOMPARE(view.offset, QPoint(0, 0));
}

void TestView::wheel_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("zoomWheels");
    QTest::addColumn<int>("valueWheels");
    // Ctrl decides for zooming, whether or not Shift is held as well. Without modifiers the wheel
    // steps a value instead, and Shift alone sends neither signal.
    QTest::newRow("none") << int(Qt::NoModifier) << 0 << 1;
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << 1 << 0;
    QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << 1 << 0;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << 0 << 0;
}

void TestView::wheel()
{
    QFETCH(int, modifiers);
    QFETCH(int, zoomWheels);
    QFETCH(int, valueWheels);
    FakeView view;
    QSignalSpy zoomSpy(&view, &KvView::zoomWheel);
    QSignalSpy valueSpy(&view, &KvView::valueWheel);
    // The pixel delta is left empty and the angle delta is -120, one notch of a common mouse
    // wheel. Both signals are expected to pass on this raw angle, sign included.
    QWheelEvent event(QPointF(5, 7), QPointF(5, 7), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
    QCOMPARE(zoomSpy.count(), zoomWheels);
    QCOMPARE(valueSpy.count(), valueWheels);
    if (zoomWheels)
        QCOMPARE(zoomSpy.at(0).at(0).toInt(), -120);
    if (valueWheels)
        QCOMPARE(valueSpy.at(0).at(0).toInt(), -120);
}

void TestView::saveDialog_data()
{
    QTest::addColumn<QStringList>("names");   // dialog answers, in order
    QTest::addColumn<QStringList>("filters"); // the filter selected with each
    QTest::addColumn<QList<int>>("prompts");  // extension prompt answers
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("promptCount");
    const QString jpeg = QStringLiteral("JPEG (*.jpg)");
    const QString tiff = QStringLiteral("TIFF (*.tif *.tiff)");
    // Continue adds the extension of the chosen filter to a name that has none, after one prompt.
    QTest::newRow("no extension, continue")
        << QStringList{"/d/scan"} << QStringList{jpeg} << QList<int>{KvMessageBox::Continue}
        << QString("/d/scan.jpg") << 1;
    // The prompt still appears, but after Continue the .TIF is kept as typed: the result is
    // neither lower-cased nor given a second extension.
    QTest::newRow("upper-case extension stays")
        << QStringList{"/d/scan.TIF"} << QStringList{tiff} << QList<int>{KvMessageBox::Continue}
        << QString("/d/scan.TIF") << 1;
    // No prompt in this case: the filter's extension is added after the existing one, giving
    // scan.png.jpg.
    QTest::newRow("png under the JPEG filter") << QStringList{"/d/scan.png"} << QStringList{jpeg}
                                               << QList<int>{} << QString("/d/scan.png.jpg") << 0;
    // The first name raises the prompt, and Reselect opens the dialog again. The second name,
    // b.jpeg, passes without a prompt although the filter lists only *.jpg, hence a prompt count
    // of 1 for two dialogs.
    QTest::newRow("reselect asks again")
        << QStringList{"/d/a.bmp", "/d/b.jpeg"} << QStringList{jpeg, jpeg}
        << QList<int>{KvMessageBox::Reselect} << QString("/d/b.jpeg") << 1;
    QTest::newRow("cancel in the prompt") << QStringList{"/d/a.fits"} << QStringList{jpeg}
                                          << QList<int>{KvMessageBox::Cancel} << QString() << 1;
    QTest::newRow("dialog cancelled")
        << QStringList{} << QStringList{} << QList<int>{} << QString() << 0;
}

void TestView::saveDialog()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, filters);
    QFETCH(QList<int>, prompts);
    QFETCH(QString, expected);
    QFETCH(int, promptCount);
    Dialog dialog;
    // Names and filters are parallel lists, so a row must give as many filters as names.
    for (int i = 0; i < names.size(); ++i)
        dialog.answers << qMakePair(names.at(i), filters.at(i));
    dialog.install();
    Answers answers;
    answers.queue = prompts;
    answers.install();
    FakeView view;
    QCOMPARE(view.savePath(), expected);
    QCOMPARE(answers.masks.size(), promptCount);
    // Each extension prompt must offer exactly these three buttons; a missing or additional one
    // changes the mask.
    for (int mask : answers.masks)
        QCOMPARE(mask, KvMessageBox::Continue | KvMessageBox::Reselect | KvMessageBox::Cancel);
}

void TestView::saveCommand()
{
    QString workDir;
    auto &services = KvCanvasServices::instance();
    services.setDefaultWorkDir = [&workDir](const QString &d) { workDir = d; };
    // Ignores its argument and gives a fixed name, so the quick save has a predictable path.
    services.makeSavePath = [](bool) { return QStringLiteral("/auto/img_0007.png"); };
    Dialog dialog;
    dialog.answers << qMakePair(QStringLiteral("/pics/a<b>.png"), QStringLiteral("PNG (*.png)"));
    dialog.install();
    Answers answers;
    answers.install();

    FakeView view;
    // Quick save: the automatic name, no dialog; a failed write gives no path and
    // tells the user.
    QCOMPARE(view.saveImage(true, true), QStringLiteral("/auto/img_0007.png"));
    view.saveResult = false;
    QCOMPARE(view.saveImage(true, true), QString());
    // One box after two quick saves: the successful one stayed silent and only the failed one
    // reported.
    QCOMPARE(answers.texts.size(), 1);
    QCOMPARE(answers.texts.last(), QStringLiteral("Cannot save /auto/img_0007.png"));

    // Dialog save that fails: the message carries the path, escaped; nothing returned.
    QCOMPARE(view.saveImage(false, true), QString());
    // The angle brackets in the name must arrive as entities, since a message box could otherwise
    // take them for rich text markup and swallow part of the path.
    QCOMPARE(answers.texts.last(), QStringLiteral("Cannot save /pics/a&lt;b&gt;.png"));
    QCOMPARE(answers.masks.last(), int(KvMessageBox::Ok));
    // Neither quick saves nor a failed dialog save may change the remembered folder. This check
    // has to come before the successful save below, which sets it.
    QVERIFY(workDir.isEmpty());

    // Success: the bare name, and the folder is remembered.
    view.saveResult = true;
    dialog.answers << qMakePair(QStringLiteral("/pics/b.png"), QStringLiteral("PNG (*.png)"));
    QCOMPARE(view.saveImage(false, false), QStringLiteral("b.png"));
    QCOMPARE(workDir, QStringLiteral("/pics"));
    QCOMPARE(view.saved.last(), QStringLiteral("/pics/b.png"));
}

void TestView::imageViewSavePath_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<bool>("asks");
    QTest::newRow("png saves in place") << QString("/x/a.png") << false;
    QTest::newRow("bmp asks") << QString("/x/a.bmp") << true;
    QTest::newRow("capture asks") << QString() << true;
    // The suffix comparison is case-sensitive, so .JPG doesn't count as a format that can be
    // written in place.
    QTest::newRow("upper-case JPG asks") << QString("/x/a.JPG") << true;
}

void TestView::imageViewSavePath()
{
    QFETCH(QString, filePath);
    QFETCH(bool, asks);
    Dialog dialog;
    dialog.install();
    KvImageView view(false, nullptr);
    view.filePath = filePath;
    const QString path = view.savePath();
    QCOMPARE(dialog.calls, asks ? 1 : 0);
    // The dialog has no scripted answers, so when the view asks, it gets a cancel and the path
    // comes back empty.
    QCOMPARE(path, asks ? QString() : filePath);
}

void TestView::canKeepLayers_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("capture") << QString() << true;
    QTest::newRow("fits") << QString("/x/a.fits") << false;
    // Only the lower-case suffix rules layers out; the same name in capitals keeps them.
    QTest::newRow("FITS") << QString("/x/a.FITS") << true;
    QTest::newRow("tif") << QString("/x/a.tif") << true;
    // Without a dot the whole name is taken as the suffix, so a file called just "fits" is treated
    // like a .fits file.
    QTest::newRow("no dot, named fits") << QString("fits") << false;
}

void TestView::canKeepLayers()
{
    QFETCH(QString, filePath);
    QFETCH(bool, keeps);
    KvImageView view(false, nullptr);
    view.filePath = filePath;
    QCOMPARE(view.canKeepLayers(), keeps);
}

void TestView::imageViewModifiedAndSave()
{
    QTemporaryDir dir;
    KvImageView view(true, nullptr);
    QImage image(7, 5, QImage::Format_RGB888);
    image.fill(QColor(30, 60, 90));
    view.setImage(image);
    QVERIFY(view.isModified()); // a capture without a file

    // A failed write changes nothing.
    const QString bad = dir.filePath(QStringLiteral("missing/a.png"));
    QVERIFY(!view.save(bad, true));
    QVERIFY(view.isModified());
    QVERIFY(view.filePath.isEmpty());

    const QString good = dir.filePath(QStringLiteral("a.png"));
    // After a successful write the view takes the path as its own and counts as unmodified. The
    // closing step further down relies on this path.
    QVERIFY(view.save(good, true));
    QVERIFY(!view.isModified());
    QCOMPARE(view.filePath, good);
    QCOMPARE(QImage(good).size(), QSize(7, 5));

    // A measurement change makes it modified again.
    view.measureManager()->undoStack()->push(new AnyCommand);
    QVERIFY(view.isModified());

    // Closing with save writes in place (a common suffix) without a dialog.
    Dialog dialog;
    dialog.install();
    QVERIFY(view.closeView(true));
    // The view now has a .png path, so the save on closing goes straight to that file, and the
    // modified state is cleared again.
    QCOMPARE(dialog.calls, 0);
    QVERIFY(!view.isModified());
}

void TestView::resolutionText()
{
    KvImageView view(false, nullptr);
    // A new view has no resolution set and shows NA in place of a number. The second value,
    // 1234.567, is shortened to 1234.57.
    QCOMPARE(view.resolutionText(), QStringLiteral("Res: NA px/m"));
    view.measureManager()->resolution = 1234.567;
    QCOMPARE(view.resolutionText(), QStringLiteral("Res: 1234.57 px/m"));
}

void TestView::openFiles_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bmp") << QByteArray("bmp");
    QTest::newRow("png") << QByteArray("png");
    QTest::newRow("jpeg") << QByteArray("jpg");
    QTest::newRow("tiff") << QByteArray("tif");
}

void TestView::openFiles()
{
    QFETCH(QByteArray, format);
    // Support for some formats comes from plug-ins. A skip ends only the current row, so the other
    // formats are still tested.
    if (!QImageWriter::supportedImageFormats().contains(format))
        QSKIP("image format plug-in not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("still.") + QString::fromLatin1(format));
    // Red on the left, blue on the right half: survives lossy formats.
    QImage image(40, 24, QImage::Format_RGB888);
    image.fill(QColor(200, 40, 10));
    // Columns 24 to 39 become blue, and the sample point (36, 20) lies well inside them, away from
    // the edge where JPEG blurs colours. A mirrored image or swapped red and blue channels would
    // show red there and fail, while the wide limits (blue above 150, red below 80) leave room for
    // compression loss.
    for (int y = 0; y < 24; ++y)
        for (int x = 24; x < 40; ++x)
            image.setPixelColor(x, y, QColor(10, 40, 200));
    QVERIFY(image.save(path, nullptr, 100));

    KvImageView view(false, nullptr);
    QVERIFY(view.openFile(path));
    QCOMPARE(view.imageSize(), QSize(40, 24));
    QCOMPARE(view.filePath, path);
    QCOMPARE(view.sizeText(), QStringLiteral("40 x 24"));
    const QColor corner = view.image().pixelColor(36, 20);
    QVERIFY2(corner.blue() > 150 && corner.red() < 80, qPrintable(corner.name()));

    QString error;
    // A failed open has to fill in the error text and leave the view on the file it already shows.
    QVERIFY(!view.openFile(dir.filePath(QStringLiteral("none.png")), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(view.filePath, path);
}

void TestView::canvasOperationsReachTheCanvas_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("live") << int(ViewVideo);
    QTest::newRow("image") << int(ViewImage);
    QTest::newRow("depth of field") << int(ViewProcess);
    // This number matches none of the kinds tested in the chain below, so it falls through to the
    // stitching view.
    QTest::newRow("stitching") << int(ViewProcess + 1);
}

// Every kind of view hands zoom, scroll offset, watermark and size to its own
// canvas and reads them back from it; the views without one answer neutrally.
void TestView::canvasOperationsReachTheCanvas()
{
    QFETCH(int, kind);
    std::unique_ptr<KvView> view;
    if (kind == ViewVideo)
        view = std::make_unique<KvVideoView>();
    else if (kind == ViewImage)
        view = std::make_unique<KvImageView>(true);
    else if (kind == ViewProcess)
        view = std::make_unique<KvEdfView>(nullptr, PosBottomLeft);
    else
        view = std::make_unique<KvStitchView>();
    view->resize(300, 200);
    // The canvas is looked up only after this call, by type among the view's children. The check
    // on the pointer has to come first, because a failed check leaves the test before the pointer
    // is used.
    view->initCanvas(70, 50, QImage::Format_RGB888);
    KvWidget *canvas = view->findChild<KvWidget *>();
    QVERIFY(canvas);

    view->setZoom(2.5);
    view->setHorizontalOffset(7);
    view->setVerticalOffset(-5);
    view->setWatermark(QStringLiteral("mark"));
    // Values are read from the canvas first and from the view afterwards. A view that merely kept
    // its own copy would pass the second group but not the first.
    QCOMPARE(canvas->zoom(), 2.5);
    QCOMPARE(canvas->scrollOffset(), QPoint(7, -5));
    QCOMPARE(canvas->overlayText(), QStringLiteral("mark"));
    QCOMPARE(view->zoom(), 2.5);
    QCOMPARE(view->scrollOffset(), QPoint(7, -5));
    QCOMPARE(view->watermark(), QStringLiteral("mark"));
    QCOMPARE(view->imageSize(), QSize(70, 50));
    QCOMPARE(view->viewportSize(), canvas->size());
    QCOMPARE(view->measureManager(), canvas->measureManager());
    QVERIFY(view->measureManager());
    QCOMPARE(view->viewCenter(), canvas->viewCenter());

    // With no canvas the setters are ignored and the getters give fixed answers: zoom 1.0, an
    // invalid size of -1 x -1, no measure manager and an empty watermark. Callers can therefore
    // use any view without asking first whether it has a canvas.
    StubViewWithoutCanvas bare;
    QCOMPARE(bare.zoom(), 1.0);
    QCOMPARE(bare.imageSize(), QSize(-1, -1));
    QVERIFY(!bare.measureManager());
    bare.setZoom(3.0);
    bare.setWatermark(QStringLiteral("mark"));
    QCOMPARE(bare.zoom(), 1.0);
    QVERIFY(bare.watermark().isEmpty());
    // The live zoom isn't tied to a view object and cleanup() doesn't touch it, so it is set to
    // 1.0 here for whatever runs next.
    KvAuxRect::setLiveZoom(1.0);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestView)
#include "tst_view.moc"
