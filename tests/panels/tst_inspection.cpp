// The inspection edition's pieces: projects on disk with their name checks, the
// training panel and project dialog, the prediction panel's states, and the
// classifier binding against the real library.
#include "base/classifierbinding.h"
#include "base/i18n.h"
#include "base/settingsguard.h"
#include "panels/inspection/inspectionprojects.h"
#include "panels/inspection/kvpredictpanel.h"
#include "panels/inspection/kvprojectoptiondlg.h"
#include "panels/inspection/kvsavepanel_castrel.h"

#include <QComboBox>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The default types and colours. Tests compare them with what the store assigns to files without
// colours and with what an untouched dialog returns, so a change here affects several
// expectations.
QHash<QString, QColor> passNg()
{
    return {{QStringLiteral("PASS"), QColor(Qt::green)},
            {QStringLiteral("NG"), QColor(Qt::red)},
            {QStringLiteral("N/A"), QColor(255, 170, 0)}};
}

// Every file and folder below a folder, relative to it.
QStringList tree(const QString &folder)
{
    QStringList out;
    // Hidden entries are included so that a stray dot file or folder also shows up in the
    // comparisons.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting makes the list comparable.
    out.sort();
    return out;
}

// Writes the older layout, where TypeList is one plain list of names without colours. The
// QSettings destructor flushes, so the file is on disk when this returns.
void writeIni(const QString &path, const QString &nameSpace, const QVariant &typeList)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Project"));
    ini.setValue(QStringLiteral("nameSpace"), nameSpace);
    ini.setValue(QStringLiteral("TypeList"), typeList);
    ini.endGroup();
}

QImage sample()
{
    // Seven RGB pixels take 21 bytes, which QImage pads to 24 per row, so the sample also has a
    // row stride that is not width times three.
    QImage image(7, 5, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// Tests of the project store, the panels and the classifier binding. Slots run in the order
// declared and share the translation map; each store test works in its own temporary folder,
// removed when the test ends. damagedProjectFiles loads the map again from the source tree, and
// later tests go on with that content.
class TestInspection : public QObject
{
    Q_OBJECT

    QString projectFileName() const { return QStringLiteral("Ostrel.ini"); }

private slots:
    // Runs once before all tests. Test mode comes first so that QStandardPaths locations already
    // point away from the user's own folders, and the map must exist before loadI18n is handed it.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        createI18nMap();
        loadI18n(i18nMap, QStringLiteral("en"));
    }
    void cleanupTestCase() { destroyI18nMap(); }

    // Written and read back: types with colours, rectangle and model path.
    void projectRoundTrip()
    {
        QTemporaryDir root;
        InspectionProjects store(root.path());
        QStringList cameraFiles;
        const QRect rect(12, 7, 300, 200);
        // The callback is given the path of the project file and must be called exactly once.
        QVERIFY(store.writeProject(QStringLiteral("Beta"), passNg(), rect,
                                   store.defaultModelPath(QStringLiteral("Beta")),
                                   [&](const QString &file) { cameraFiles << file; }));
        QCOMPARE(cameraFiles, QStringList{root.path() + "/Beta/" + projectFileName()});
        QVERIFY(QFileInfo(root.path() + "/Beta/N/A").isDir()); // "N/A" nests
        const ProjectMap projects = store.readProjects();
        QCOMPARE(projects.keys(), QStringList{"Beta"});
        // Everything compared from here on comes from the file on disk, not from the arguments
        // passed above.
        const projectInfo info = projects.value(QStringLiteral("Beta"));
        QCOMPARE(info.typeColours, passNg());
        QCOMPARE(info.saveRect, rect);
        QCOMPARE(info.modelPath, root.path() + "/Beta/Cls.korrinmodel");
    }

    // Older files, empty names and duplicates.
    void olderAndOddFiles()
    {
        QTemporaryDir root;
        QDir dir(root.path());
        for (const char *f : {"a", "b", "c", "d", "e"})
            QVERIFY(dir.mkdir(QLatin1String(f)));
        // A plain list carries no colours: the three known names get their defaults and any other
        // name, such as Scratch, becomes white.
        writeIni(dir.filePath("a/" + projectFileName()), QStringLiteral("Old"),
                 QStringList{"PASS", "NG", "N/A", "Scratch"});
        // With an empty name the project is listed under its folder, b.
        writeIni(dir.filePath("b/" + projectFileName()), QString(), QStringList{"PASS"});
        // Folders c and d claim the same name, and the map can hold only one entry for it.
        writeIni(dir.filePath("c/" + projectFileName()), QStringLiteral("Twin"), QStringList{"NG"});
        writeIni(dir.filePath("d/" + projectFileName()), QStringLiteral("Twin"),
                 QStringList{"PASS"});
        // e holds no project file: not a project.
        const ProjectMap projects = InspectionProjects(root.path()).readProjects();
        // Keys come back sorted with capitals before small letters, so b is last.
        QCOMPARE(projects.keys(), (QStringList{"Old", "Twin", "b"}));
        const QHash<QString, QColor> old = projects.value(QStringLiteral("Old")).typeColours;
        QCOMPARE(old.value("PASS"), QColor(Qt::green));
        QCOMPARE(old.value("NG"), QColor(Qt::red));
        QCOMPARE(old.value("N/A"), QColor(255, 170, 0));
        QCOMPARE(old.value("Scratch"), QColor(Qt::white));
        QCOMPARE(projects.value("Twin").typeColours.keys(), QStringList{"PASS"}); // d wins
        // A file without a saved rectangle yields a null one rather than dropping the project.
        QVERIFY(projects.value("b").saveRect.isNull());
    }

    // Names become folders: hostile ones make nothing, anywhere.
    void hostileNames_data()
    {
        // Each row has one bad name: either the project with the good type PASS, or the type
        // inside the valid project P.
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("type");
        QTest::newRow("empty project") << ""
                                       << "PASS";
        QTest::newRow("dot") << "."
                             << "PASS";
        QTest::newRow("dot dot") << ".."
                                 << "PASS";
        QTest::newRow("climbs") << "../x"
                                << "PASS";
        QTest::newRow("absolute") << "/tmp/x"
                                  << "PASS";
        QTest::newRow("nested project") << "a/b"
                                        << "PASS";
        QTest::newRow("hidden project") << ".hidden"
                                        << "PASS"; // never listed
        // An ordinary file name that climbs nowhere, yet refused because of its leading point.
        QTest::newRow("point point name") << "..x"
                                          << "PASS";
        QTest::newRow("empty type") << "P"
                                    << "";
        // From root/P the two steps up leave the root and would create "outside" beside it, where
        // the listing of the outer folder would show it.
        QTest::newRow("type climbs") << "P"
                                     << "../../outside";
        // Starts like the legitimate N/A, but goes from P/N up to P, then to the root, and ends as
        // root/x, a neighbour of the project.
        QTest::newRow("type climbs inside") << "P"
                                            << "N/../../x";
        QTest::newRow("absolute type") << "P"
                                       << "/etc/x";
        QTest::newRow("type dot") << "P"
                                  << ".";
        QTest::newRow("empty component") << "P"
                                         << "a//b";
    }
    void hostileNames()
    {
        QFETCH(QString, project);
        QFETCH(QString, type);
        QTemporaryDir outer;
        // The root lies one level inside the temporary folder, so that a name climbing out of it
        // still lands where tree() looks.
        const QString rootPath = outer.path() + QStringLiteral("/root");
        QVERIFY(QDir().mkpath(rootPath));
        InspectionProjects store(rootPath);
        // The bad type is mixed with valid ones: the whole write has to be refused before the
        // first folder is made, not just the bad entry skipped.
        QHash<QString, QColor> types = passNg();
        types.insert(type, Qt::blue);
        bool cameraWrote = false;
        QVERIFY(!store.writeProject(project, types, QRect(), QString(),
                                    [&](const QString &) { cameraWrote = true; }));
        QVERIFY(!cameraWrote);
        const QStringList made = tree(outer.path());
        QCOMPARE(made, QStringList{"root"});
        // Saving and counting have to refuse the same names on their own, without relying on
        // writeProject having run. -1 means failure, as opposed to 0 for an empty folder.
        QCOMPARE(store.saveTrainingImage(project, type, sample(), QDateTime::currentDateTime()),
                 -1);
        QCOMPARE(store.countImages(project, type), -1);
    }

    // A crafted project file: its name falls back to the folder, its climbing type
    // is dropped, and saving it makes nothing outside the root.
    void craftedFile()
    {
        QTemporaryDir outer;
        const QString rootPath = outer.path() + QStringLiteral("/root");
        QVERIFY(QDir().mkpath(rootPath + "/proj"));
        {
            // The surrounding block ends the life of this QSettings, which flushes the file before
            // the store reads it.
            QSettings ini(rootPath + "/proj/" + projectFileName(), QSettings::IniFormat);
            ini.beginGroup("Project");
            ini.setValue("nameSpace", "../../evil");
            ini.beginWriteArray("TypeList");
            ini.setArrayIndex(0);
            ini.setValue("type", "../../../outside");
            ini.setValue("color", "#123456");
            ini.setArrayIndex(1);
            ini.setValue("type", "PASS");
            ini.setValue("color", "not a colour");
            ini.endArray();
            // Written after endArray, which stores the real size of 2 and would otherwise replace
            // this number. Reading must still yield just the valid entry.
            ini.setValue("TypeList/size", 100000000); // a count beyond the entries
            ini.endGroup();
        }
        InspectionProjects store(rootPath);
        const ProjectMap projects = store.readProjects();
        QCOMPARE(projects.keys(), QStringList{"proj"});
        const projectInfo info = projects.value("proj");
        QCOMPARE(info.typeColours.keys(), QStringList{"PASS"});
        QCOMPARE(info.typeColours.value("PASS"), QColor(Qt::green)); // the default colour
        // Saves what was read under the fallback name; an empty callback is accepted.
        QVERIFY(store.writeProject("proj", info.typeColours, info.saveRect, info.modelPath, {}));
        // The folder and project file were there already, so PASS is the one thing the write
        // added.
        QCOMPARE(tree(outer.path()),
                 (QStringList{"root", "root/proj", "root/proj/Ostrel.ini", "root/proj/PASS"}));
    }

    // Damaged project files are guarded like the settings store: a value of a
    // foreign type is dropped before the toolkit decodes it (the rest of the file
    // is read), a pipe in place of the file is left out without waiting on it,
    // and the user hears of each once.
    void damagedProjectFiles()
    {
        QTemporaryDir root;
        QDir dir(root.path());
        for (const char *f : {"a", "b", "c"})
            QVERIFY(dir.mkdir(QLatin1String(f)));
        {
            // Written as raw text, so that saveRect can hold a serialized value of a foreign type
            // while the name and the type list stay readable.
            QFile f(dir.filePath("a/" + projectFileName()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Project]\nnameSpace=Alpha\nTypeList=PASS, NG\n"
                    "saveRect=@Variant(\\0\\0\\0G\\x10\\0\\0\\0)\n");
        }
        // Opening a pipe for reading waits until someone writes to it, so a reader that simply
        // opened this file would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("b/" + projectFileName())).constData(),
                          0600),
                 0);
        writeIni(dir.filePath("c/" + projectFileName()), QStringLiteral("Gamma"),
                 QStringList{"PASS"});
        loadI18nFrom(i18nMap, QStringLiteral(OSTREL_SOURCE_DIR "/resources/i18n"),
                     QStringLiteral("en"));
        QStringList notes;
        // The sink captures the local list by reference and has to be removed before this function
        // returns.
        setGuardNoteSink([&](const QString &text) { notes << text; });
        InspectionProjects store(root.path());
        const ProjectMap projects = store.readProjects();
        // The second read finds the same damage and must add no notes: two in total, not four.
        store.readProjects();
        setGuardNoteSink(nullptr);
        QCOMPARE(projects.keys(), (QStringList{"Alpha", "Gamma"}));
        // Dropping the rectangle costs nothing else in the file: PASS and NG are still there.
        QCOMPARE(projects.value("Alpha").typeColours.size(), 2);
        QVERIFY(projects.value("Alpha").saveRect.isNull());
        QCOMPARE(notes.size(), 2);
        // One note names the pipe's file, the other the dropped key.
        QCOMPARE(notes.filter(QStringLiteral("b/") + projectFileName()).size(), 1);
        QVERIFY(notes.filter(QStringLiteral("saveRect")).size() == 1);
        // Writing a project whose file is a pipe fails without waiting on it.
        QVERIFY(!store.writeProject(QStringLiteral("b"), passNg(), QRect(), QString(), {}));
    }

    // Training images: numbered after the largest number, other names ignored; the
    // count only grows when the image was written.
    void trainingImages()
    {
        QTemporaryDir root;
        InspectionProjects store(root.path());
        QVERIFY(store.writeProject("P", passNg(), QRect(), QString(), {}));
        const QString folder = root.path() + "/P/NG";
        // A fixed time makes the names predictable: the stamp 20261226150405, then an underscore
        // and the number padded to four digits.
        const QDateTime now(QDate(2026, 12, 26), QTime(15, 4, 5));
        QCOMPARE(store.countImages("P", "NG"), 0);
        // The return value is the count of images after saving, not the number in the file name.
        QCOMPARE(store.saveTrainingImage("P", "NG", sample(), now), 1);
        QVERIFY(QFileInfo::exists(folder + "/20261226150405_0001.png"));
        // With the image saved above the folder holds six files, of which four count. The largest
        // usable number is 12: neither 99 and 5000, which follow other prefixes, nor the digit run
        // too long for an integer may raise it.
        for (const char *name : {"20260101000000_7.png", "20260101000000_12.png", "snapshot_99.png",
                                 "20260101_5000.png", "20260101000000_99999999999999999999999.png"})
            QVERIFY(sample().save(folder + "/" + QLatin1String(name)));
        QCOMPARE(store.countImages("P", "NG"), 4);
        // Count and number part here: the fifth image is numbered 13.
        QCOMPARE(store.saveTrainingImage("P", "NG", sample(), now), 5);
        QVERIFY(QFileInfo::exists(folder + "/20261226150405_0013.png"));
        // The next name is taken by a folder: the image cannot be written.
        QVERIFY(QDir().mkpath(folder + "/20261226150405_0014.png"));
        // The largest number on disk is 13, so 0014 is tried and fails on the folder; the count
        // stays at 5.
        QCOMPARE(store.saveTrainingImage("P", "NG", sample(), now), -1);
        QCOMPARE(store.countImages("P", "NG"), 5);
        // Missing is a harmless name but has no folder, and saving into it fails.
        QCOMPARE(store.saveTrainingImage("P", "Missing", sample(), now), -1);
    }

    void rootFromEnvironment()
    {
        qputenv("OSTREL_PROJECT_ROOT", "/srv/inspection");
        QCOMPARE(InspectionProjects::defaultRoot(), QStringLiteral("/srv/inspection"));
        // Unset so that the next check reaches the built-in default and later tests do not inherit
        // the variable.
        qunsetenv("OSTREL_PROJECT_ROOT");
        QVERIFY(!InspectionProjects::defaultRoot().isEmpty());
    }

    // The dialog's rows: count rows plus a last "N/A", kept edits, defaults.
    void projectDialogRows_data()
    {
        // The count leaves out the fixed last row, so a count of 2 shows three rows. Rows after
        // the second have no suggested name.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one") << 1 << QStringList{"PASS", "N/A"};
        QTest::newRow("two") << 2 << QStringList{"PASS", "NG", "N/A"};
        QTest::newRow("four") << 4 << QStringList{"PASS", "NG", "", "", "N/A"};
    }
    void projectDialogRows()
    {
        QFETCH(int, count);
        QFETCH(QStringList, names);
        KvProjectOptionDlg dlg;
        dlg.countSpin()->setValue(count);
        QStringList shown;
        for (int i = 0; i < dlg.typeList()->count(); ++i) {
            QLineEdit *e = dlg.rowEdit(i);
            // An untouched row has empty text and shows its default as a placeholder, so either
            // may hold the visible name.
            shown << (e->text().isEmpty() ? e->placeholderText() : e->text());
        }
        QCOMPARE(shown, names);
        // Rows are numbered from 0, so index count is the closing N/A row, which cannot be edited.
        QVERIFY(!dlg.rowEdit(count)->isEnabled());
    }

    void projectDialogResult()
    {
        KvProjectOptionDlg dlg;
        dlg.nameEdit()->setText("Board");
        // No row was touched, so the placeholders have to serve as type names along with their
        // default colours.
        dlg.onAccept();
        QCOMPARE(dlg.projectName(), QStringLiteral("Board"));
        QCOMPARE(dlg.typeColours(), passNg());

        // From 4 rows back to 2: the first two keep what was typed.
        KvProjectOptionDlg other;
        other.countSpin()->setValue(4);
        other.rowEdit(0)->setText("Good");
        other.rowEdit(1)->setText("Bad");
        // The colour is kept with the button, and buttonColor reads it back after the rows have
        // changed.
        KvProjectOptionDlg::setButtonColor(other.rowButton(1), QColor(1, 2, 3));
        other.countSpin()->setValue(2);
        QCOMPARE(other.typeList()->count(), 3);
        QCOMPARE(other.rowEdit(0)->text(), QStringLiteral("Good"));
        QCOMPARE(KvProjectOptionDlg::buttonColor(other.rowButton(1)), QColor(1, 2, 3));
        // At four rows index 2 was an ordinary blank row; after shrinking it has to be the fixed
        // N/A.
        QCOMPARE(other.rowEdit(2)->text(), QStringLiteral("N/A"));
        // Resets names and colours: the typed text gives way to the placeholder, and the accepted
        // colours no longer contain the custom one.
        other.onClickBtnDefault();
        QCOMPARE(other.rowEdit(0)->text(), QString());
        QCOMPARE(other.rowEdit(0)->placeholderText(), QStringLiteral("PASS"));
        other.onAccept();
        QCOMPARE(other.typeColours(), passNg());
    }

    // The training panel: a project list selects and loads the remembered project;
    // its types become capture buttons with counts.
    void trainingPanel()
    {
        KvSavepanel_castrel panel;
        QVERIFY(!panel.saveButton()->isEnabled());
        // The spies must exist before setProjects, which itself selects a project and emits.
        QSignalSpy load(&panel, &KvSavepanel_castrel::loadProject);
        QSignalSpy counts(&panel, &KvSavepanel_castrel::countProjectImages);
        QSignalSpy roi(&panel, &KvSavepanel_castrel::saveRoiChanged);
        ProjectMap projects;
        projects["Alpha"].typeColours = passNg();
        projects["Alpha"].saveRect = QRect(1, 2, 30, 40);
        projects["Beta"].typeColours = {{"OK", Qt::green}};
        panel.setProjects(projects);
        QCOMPARE(load.size(), 1);
        QCOMPARE(load.at(0).at(0).toString(), QStringLiteral("Alpha"));
        // One request per type of Alpha; the panel asks for the counts and gets them back through
        // setImageCount.
        QCOMPARE(counts.size(), 3);
        QCOMPARE(roi.last().at(0).toRect(), QRect(1, 2, 30, 40));
        QVERIFY(panel.isLoaded());
        QVERIFY(panel.captureButton("NG"));
        panel.setImageCount("NG", 12);
        QCOMPARE(panel.countLabel("NG")->text(), QStringLiteral("12/50"));
        panel.setImageCount("Nope", 3); // no label: nothing

        QSignalSpy capture(&panel, &KvSavepanel_castrel::clickedBtnCapture);
        // The capture signal carries both the type and the rectangle of the loaded project, so the
        // receiver need not ask the panel.
        QTest::mouseClick(panel.captureButton("PASS"), Qt::LeftButton);
        QCOMPARE(capture.size(), 1);
        QCOMPARE(capture.at(0).at(0).toString(), QStringLiteral("PASS"));
        QCOMPARE(capture.at(0).at(1).toRect(), QRect(1, 2, 30, 40));

        // Another project: the old buttons go first.
        QPointer<QPushButton> old = panel.captureButton("PASS");
        // Index 1 is Beta, following the key order of the map.
        panel.setCurrentProject(1, false);
        // A QPointer becomes null when its object is destroyed. No event loop runs in between, so
        // the buttons have to be deleted at once, not merely hidden or scheduled for deletion.
        QVERIFY(old.isNull());
        QVERIFY(panel.captureButton("OK"));
        QVERIFY(!panel.captureButton("NG"));
        // Reloading the list keeps the project chosen.
        load.clear();
        // The list was cleared just before, so the single load counted is the one from this call,
        // and it must name Beta instead of falling back to the first project.
        panel.setProjects(projects);
        QCOMPARE(load.size(), 1);
        QCOMPARE(load.at(0).at(0).toString(), QStringLiteral("Beta"));

        QSignalSpy create(&panel, &KvSavepanel_castrel::createProject);
        // Saving uses the same createProject signal as making a new project, here with the name of
        // the current one.
        panel.onBtnSaveClicked();
        QCOMPARE(create.size(), 1);
        QCOMPARE(create.at(0).at(0).toString(), QStringLiteral("Beta"));

        // New: the dialog's answer becomes a project without rectangle or model.
        const auto saved = KvSavepanel_castrel::projectDialog;
        // Takes the place of the modal dialog: it fills in both results and returns true, as if
        // the user had accepted.
        KvSavepanel_castrel::projectDialog = [](QString *name, QHash<QString, QColor> *types) {
            *name = "Gamma";
            *types = passNg();
            return true;
        };
        panel.onBtnCreateClicked();
        // Put back before the checks, because the hook is static and would otherwise stay replaced
        // for every later panel even if a check failed.
        KvSavepanel_castrel::projectDialog = saved;
        QCOMPARE(create.size(), 2);
        QCOMPARE(create.at(1).at(0).toString(), QStringLiteral("Gamma"));
        const projectInfo info = create.at(1).at(1).value<projectInfo>();
        QVERIFY(info.saveRect.isNull());
        QVERIFY(info.modelPath.isEmpty());
        QCOMPARE(info.typeColours, passNg());
    }

    // The prediction panel's states.
    void predictPanel()
    {
        // Follows the AI button through a failed start, a successful one, switching off and on,
        // and a change of project. Its text names what the next click does, so AI OFF means
        // prediction is on or starting.
        KvPredictPanel panel;
        QVERIFY(!panel.aiButton()->isEnabled());
        panel.setProjects({"Alpha", "Beta"});
        QVERIFY(panel.aiButton()->isEnabled());
        QSignalSpy init(&panel, &KvPredictPanel::clickedBtnInit);
        QSignalSpy enable(&panel, &KvPredictPanel::clickedPredictEnable);
        QSignalSpy changed(&panel, &KvPredictPanel::curProjectChanged);

        // The click only asks for a model. The text changes right away, before
        // onInitPredictModelFini reports the outcome.
        QTest::mouseClick(panel.aiButton(), Qt::LeftButton);
        QCOMPARE(init.size(), 1);
        QCOMPARE(init.at(0).at(0).toString(), QStringLiteral("Alpha"));
        QCOMPARE(panel.aiButton()->text(), QStringLiteral("AI OFF"));
        // A negative result means failure: the button returns to AI ON and the next click asks
        // again.
        panel.onInitPredictModelFini(-1);
        QCOMPARE(panel.aiButton()->text(), QStringLiteral("AI ON"));
        QTest::mouseClick(panel.aiButton(), Qt::LeftButton);
        QCOMPARE(init.size(), 2); // tried again
        // Any result that is not negative should count as success; 3 checks that 0 is not the only
        // one. Prediction is enabled now, not at the click.
        panel.onInitPredictModelFini(3);
        QCOMPARE(enable.last().at(0).toBool(), true);
        QVERIFY(panel.isModelReady());
        QTest::mouseClick(panel.aiButton(), Qt::LeftButton); // off, model kept
        QCOMPARE(init.size(), 2);
        QCOMPARE(enable.last().at(0).toBool(), false);
        QCOMPARE(panel.aiButton()->text(), QStringLiteral("AI ON"));
        QTest::mouseClick(panel.aiButton(), Qt::LeftButton); // on again, no new model
        QCOMPARE(init.size(), 2);
        QCOMPARE(enable.last().at(0).toBool(), true);

        // Quiet selection keeps the state; a user's selection drops the model.
        panel.setCurrentProject(1, true);
        QVERIFY(panel.isModelReady());
        QCOMPARE(changed.size(), 0);
        // The quiet call left the combo at 1, so going to 0 is a real change; setting the same
        // index again would emit nothing.
        panel.projectCombo()->setCurrentIndex(0);
        QVERIFY(!panel.isModelReady());
        // The loaded model belongs to the previous project, so prediction is switched off along
        // with dropping it.
        QCOMPARE(enable.last().at(0).toBool(), false);
        QCOMPARE(changed.last().at(0).toInt(), 0);

        panel.setProjects({});
        QVERIFY(!panel.aiButton()->isEnabled());
        QVERIFY(!panel.projectCombo()->isEnabled());
    }

    // Bound only with both entries: a missing library and one without its
    // classifying entry leave no binding; the real one binds.
    void binding()
    {
        // The binding is a global, so the test starts from a known empty state; each failed
        // attempt below must leave it empty.
        classifierBinding = nullptr;
        QTemporaryDir empty;
        QVERIFY(!KvPredictPanel::bindClassifier(empty.path()));
        QVERIFY(!classifierBinding);
        // The library in this folder loads but lacks the classifying entry; a half-filled binding
        // must not be left behind.
        QVERIFY(!KvPredictPanel::bindClassifier(QStringLiteral(VEXO_STUB_DIR)));
        QVERIFY(!classifierBinding);
        QVERIFY(KvPredictPanel::bindClassifier(QStringLiteral(OSTREL_BIN_DIR)));
        QVERIFY(classifierBinding);
        QVERIFY(classifierBinding->initNorvSmartPredictTool && classifierBinding->VexoExcuteCls);
        // The model path does not exist, so the library has to report a negative value through the
        // bound function.
        QVERIFY(classifierBinding->initNorvSmartPredictTool(10, 10, "/nonexistent") < 0);
        char result[VEXO_RESULT_SIZE] = {};
        // Three bytes are exactly one RGB pixel, matching the 1 by 1 size passed below.
        const unsigned char px[3] = {1, 2, 3};
        // No model was loaded, since the initialisation above failed. The call must return -1 and
        // leave the result an empty string.
        QCOMPARE(classifierBinding->VexoExcuteCls(px, 1, 1, VEXO_PIXEL_RGB8, result), -1);
        QCOMPARE(result[0], '\0');
    }
};

QTEST_MAIN(TestInspection)
#include "tst_inspection.moc"
