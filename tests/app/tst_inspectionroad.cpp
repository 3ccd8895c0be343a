// The inspection edition's road through the program: the window with the built
// simulated camera and classification libraries, a camera opened from the list, a
// project created, training images captured from the live picture, a model trained
// with the training command, and the AI switched on.
#include "app/mainwindow.h"
#include "app/sdkloader.h"
#include "base/appglobals.h"
#include "base/classifierbinding.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "camera/kvcamera.h"
#include "canvas/kvauxrect.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/kvvideoview.h"
#include "panels/inspection/kvpredictpanel.h"
#include "panels/inspection/kvsavepanel_castrel.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvlabel.h"
#include "support/shellsetup.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound in milliseconds for one wait. The QTRY macros poll and go on as soon as the
// condition holds, so a large value costs time only when a step fails.
constexpr int waitMs = 20000;

// Bare file names in name order. A folder that does not exist yet gives an empty list, so a count
// taken before the first capture is 0.
QStringList pngsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

} // namespace

// One long test function rather than several, because each step needs what the one before left
// behind: the open camera, the project folder, the images in it and the model trained from them.
class TestInspectionRoad : public QObject
{
    Q_OBJECT

    SdkBinding binding;
    // Stands in as the project root, so the projects made here stay out of the user's folders and
    // are deleted with the test object.
    QTemporaryDir root;

private slots:
    void initTestCase()
    {
        // The firm name and the project root hold for the whole process, so they are set before
        // any window is built, and cleanupTestCase() undoes both.
        setFirmNameForTesting("CastrelInternational");
        qputenv("OSTREL_PROJECT_ROOT", QFile::encodeName(root.path()));
        setUpShellTest(ShellTexts::Empty);
        QVERIFY(bindSdkLibraries(&binding, QStringLiteral(OSTREL_BIN_DIR)));
        // Message boxes are answered with Ok, so none waits for a user.
        KvMessageBox::setTestResponder([](KvMessageBox &) { return int(KvMessageBox::Ok); });
        QSettings().clear();
    }
    void cleanupTestCase()
    {
        setFirmNameForTesting(nullptr);
        qunsetenv("OSTREL_PROJECT_ROOT");
        tearDownShellTest();
    }

    void projectToLiveClass()
    {
        MainWindow w(nullptr);
        w.show();
        KvCtrlPanel *panel = w.ctrlPanel;
        KvSavepanel_castrel *training = panel->trainingPanel();
        KvPredictPanel *predict = panel->predictPanel();
        QVERIFY(training && predict);
        QVERIFY(classifierBinding);
        QVERIFY(!training->isHidden());
        QVERIFY(w.oemBar);

        // Open the first simulated camera.
        QList<KvLabel *> rows;
        // findChildren() also returns hidden labels, and the click has to go to a row that is not
        // hidden.
        for (KvLabel *label : panel->cameraList()->findChildren<KvLabel *>())
            if (!label->isHidden())
                rows << label;
        QVERIFY(!rows.isEmpty());
        QTest::mouseClick(rows.first(), Qt::LeftButton);
        QVERIFY(panel->camera());
        auto *view = qobject_cast<KvVideoView *>(w.currentView);
        QVERIFY(view);
        // Frames arrive through the event loop after the click. The project and the captures below
        // need a live picture, so wait for the first one.
        QTRY_VERIFY_WITH_TIMEOUT(view->canvas()->acceptedFrames() >= 1, waitMs);

        // A new project: its folder, file with the camera's group, type folders.
        const auto savedDialog = KvSavepanel_castrel::projectDialog;
        // Replaces the dialog with an accepted answer of two types. mouseClick() delivers its
        // events before it returns, so the saved function can be put back right after the click.
        KvSavepanel_castrel::projectDialog = [](QString *name, QHash<QString, QColor> *types) {
            *name = QStringLiteral("Board");
            *types = {{QStringLiteral("PASS"), QColor(Qt::green)},
                      {QStringLiteral("NG"), QColor(Qt::red)}};
            return true;
        };
        QTest::mouseClick(training->newButton(), Qt::LeftButton);
        KvSavepanel_castrel::projectDialog = savedDialog;
        const QString folder = root.path() + QStringLiteral("/Board");
        QSettings file(folder + QStringLiteral("/Ostrel.ini"), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("Project/nameSpace")).toString(),
                 QStringLiteral("Board"));
        QVERIFY(!file.childGroups().filter(QStringLiteral("Camera")).isEmpty());
        QCOMPARE(training->currentProject(), QStringLiteral("Board"));
        QCOMPARE(predict->projectCombo()->currentText(), QStringLiteral("Board"));
        // Kept for two later checks: the size of the captured images and the rectangle announced
        // when the AI goes on.
        const QRect rect = file.value(QStringLiteral("Project/saveRect")).toRect();
        QVERIFY(rect.isValid());

        // Training images from the live picture, counted on the panel.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(training->captureButton(QStringLiteral("PASS")), Qt::LeftButton);
            // Each file must be on disk before the next click, which keeps the count exact: i = 0
            // expects 1 file, i = 2 expects 3.
            QTRY_COMPARE_WITH_TIMEOUT(pngsIn(folder + QStringLiteral("/PASS")).size(), i + 1,
                                      waitMs);
            QTest::mouseClick(training->captureButton(QStringLiteral("NG")), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(pngsIn(folder + QStringLiteral("/NG")).size(), i + 1, waitMs);
        }
        QTRY_COMPARE(training->countLabel(QStringLiteral("PASS"))->text(), QStringLiteral("3/50"));
        const QImage image(folder + QStringLiteral("/PASS/") +
                           pngsIn(folder + QStringLiteral("/PASS")).first());
        QCOMPARE(image.size(), rect.size());

        // A model from those images, then AI on.
        QProcess trainer;
        // The trainer is a separate process that gets only the project folder, so it works from
        // the files on disk.
        trainer.start(QStringLiteral(OSTREL_BIN_DIR "/vexoclass-train"), {folder});
        QVERIFY(trainer.waitForFinished(60000));
        QCOMPARE(trainer.exitCode(), 0);
        // The spies must exist before the click, since they record only signals emitted after
        // their creation.
        QSignalSpy predictRect(panel, &KvCtrlPanel::predictRectChanged);
        QSignalSpy enable(predict, &KvPredictPanel::clickedPredictEnable);
        QTest::mouseClick(predict->aiButton(), Qt::LeftButton);
        // Checked without a wait, so the model has to be loaded by the time the click returns.
        QVERIFY(predict->isModelReady());
        QCOMPARE(predict->aiButton()->text(), QStringLiteral("AI OFF"));
        QCOMPARE(predictRect.size(), 1);
        QCOMPARE(predictRect.at(0).at(0).toRect(), rect);
        // Only the last emission counts here, unlike the rectangle, which must be announced
        // exactly once.
        QCOMPARE(enable.last().at(0).toBool(), true);

        // The live picture is classified in the prediction rectangle.
        KvAuxRect *predictRegion = view->canvas()->auxRect(AuxRectPredict);
        QVERIFY(predictRegion);
        // The text stays empty until a first result arrives. Either class passes, as both were
        // trained on the same live picture.
        QTRY_VERIFY_WITH_TIMEOUT(!predictRegion->statusText().isEmpty(), waitMs);
        QVERIFY(QStringList({"PASS", "NG"}).contains(predictRegion->statusText()));

        // The camera's project index is kept for the next opening.
        const QString title = panel->camera()->title();
        panel->closeCamera();
        QCOMPARE(QSettings().value(title + QStringLiteral("/CastrelProjectIndex")).toInt(), 0);
    }
};

QTEST_MAIN(TestInspectionRoad)
#include "tst_inspectionroad.moc"
