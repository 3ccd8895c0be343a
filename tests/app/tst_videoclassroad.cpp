// The simulated video-class cameras of every family through the main window: a
// click on the row opens the camera, and each control its panels show works on the
// device (the picture or the device's own state follows), or is not shown.
#include "app/mainwindow.h"
#include "app/sdkloader.h"
#include "camera/kvscamera.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvtabwidget.h"
#include "panels/kvchromapanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvpanel.h"
#include "support/mainwindowrows.h"
#include "support/shellsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int waitMs = 20000;

// The picture drawn once two more frames were accepted.
QImage nextPicture(KvVideoView *view)
{
    const quint64 seen = view->canvas()->acceptedFrames();
    if (!QTest::qWaitFor([&] { return view->canvas()->acceptedFrames() >= seen + 2; }, waitMs))
        return QImage();
    return view->canvas()->imageCopy();
}

// Mean spread between the colour channels of a pixel, on a coarse grid: 0 for grey.
double colourSpread(const QImage &image)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 11)
        for (int x = 0; x < image.width(); x += 13) {
            const QRgb p = image.pixel(x, y);
            sum += std::abs(qRed(p) - qGreen(p)) + std::abs(qBlue(p) - qGreen(p));
            ++n;
        }
    return n ? sum / n : 0;
}

// Mean difference of two pictures of one size, on a coarse grid.
double difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 11)
        for (int x = 0; x < a.width(); x += 13) {
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            ++n;
        }
    return n ? sum / n : 0;
}

} // namespace

class TestVideoClassRoad : public QObject
{
    Q_OBJECT

    SdkBinding binding;
    QTemporaryDir configDir;
    QStringList boxTexts;

    // The window with the video-class camera of that name open and streaming.
    std::unique_ptr<MainWindow> openCamera(const QString &name)
    {
        auto w = std::make_unique<MainWindow>(nullptr);
        w->show();
        KvLabel *row = nullptr;
        QTest::qWaitFor(
            [&] {
                for (KvLabel *r : cameraRows(*w))
                    if (r->text().contains(name))
                        row = r;
                return row != nullptr;
            },
            waitMs);
        if (!row)
            return w;
        QTest::mouseClick(row, Qt::LeftButton);
        return w;
    }

private slots:
    void initTestCase()
    {
        setUpShellTest(ShellTexts::Empty);
        QFile kelvo(configDir.filePath(QStringLiteral("kelvo.ini")));
        QVERIFY(kelvo.open(QIODevice::WriteOnly));
        kelvo.write("[library]\nmodels =\n");
        kelvo.close();
        qputenv("KELVO_CONFIG", QFile::encodeName(kelvo.fileName()));
        qputenv("OSTREL_SIM_VIDEO", "all");
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        answerMessageBoxes(boxTexts);
    }
    void cleanupTestCase()
    {
        qunsetenv("KELVO_CONFIG");
        qunsetenv("OSTREL_SIM_VIDEO");
        tearDownShellTest();
    }
    void init()
    {
        QSettings().clear();
        boxTexts.clear();
    }

    void shownControlsWork_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::newRow("plain, family 3") << QStringLiteral("Sim Video Camera") << 3;
        QTest::newRow("M1B, family 3 with its model") << QStringLiteral("Sim sCMOS M1B") << 3;
        QTest::newRow("ZORVA-P, family 4") << QStringLiteral("ZORVA-P") << 4;
        QTest::newRow("ZORVA-B, family 5") << QStringLiteral("ZORVA-B") << 5;
        QTest::newRow("family 6") << QStringLiteral("Sim Family 6") << 6;
    }
    // The shutter row shows only with modes to choose; a shown colour mode turns the
    // picture grey and back; a shown negative mode is one the device has; shown
    // flips turn the picture.
    void shownControlsWork()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        auto w = openCamera(name);
        KvCtrlPanel *panel = w->ctrlPanel;
        KvCamera *cam = panel->camera();
        QVERIFY2(cam, qPrintable(name));
        QCOMPARE(cam->cameraType(), type);
        KvVideoView *view = liveView(*w);
        QVERIFY(view);
        QVERIFY(!nextPicture(view).isNull());

        KvMiscPanel *misc = panel->miscPanel();
        QComboBox *shutter = misc->shutterCombo();
        QCOMPARE(shutter->isVisibleTo(misc), shutter->count() > 0);
        // No shown combo of the panels offers nothing to choose.
        for (KvPanel *p : panel->allPanels()) {
            if (p->isHidden())
                continue;
            for (QComboBox *combo : p->findChildren<QComboBox *>())
                if (combo->isVisibleTo(p) && combo->isEnabled())
                    QVERIFY2(combo->count() > 0, qPrintable(p->objectName()));
        }

        KvChromaPanel *chroma = panel->chromaPanel();
        if (chroma && !chroma->isHidden()) {
            QVERIFY(colourSpread(nextPicture(view)) > 3);
            chroma->grayRadio()->click();
            nextPicture(view);
            QCOMPARE(colourSpread(nextPicture(view)), 0.0);
            if (QRadioButton *negative = chroma->negativeRadio())
                QVERIFY(negative->isHidden() || cam->currentParams[ParamColor].max >= 2);
            chroma->colourRadio()->click();
            nextPicture(view);
            QVERIFY(colourSpread(nextPicture(view)) > 3);
        }

        KvFlipPanel *flip = panel->flipPanel();
        if (flip && !flip->isHidden()) {
            for (QCheckBox *box : flip->findChildren<QCheckBox *>()) {
                if (!box->isVisibleTo(flip) || !box->isEnabled())
                    continue;
                const QImage before = nextPicture(view);
                box->click();
                nextPicture(view);
                QVERIFY2(difference(before, nextPicture(view)) > 2, qPrintable(box->text()));
                box->click();
            }
        }

        emit w->viewTabs->tabCloseRequested(0);
        QVERIFY(!panel->camera());
        QVERIFY(boxTexts.isEmpty());
    }
};

QTEST_MAIN(TestVideoClassRoad)
#include "tst_videoclassroad.moc"
