/*
 * Checks how a calibration is computed from a line's pixel length and a typed real length, which
 * input the dialogs accept, and how the list is edited on its page and kept in the settings. The
 * tests mostly call the slots directly and read the result from the widgets, the signals and the
 * recorded messages. The recorded messages and the prepared answer are shared by all tests and
 * reset by init(). A test that expects a modal dialog must queue its handler with onModal() before
 * the call that opens the dialog, because that call returns only when the dialog is closed.
 */
#include "app/shellsettings.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/kvcalibeditdlg.h"
#include "canvas/kvcalibmanagerpanel.h"
#include "canvas/kvcalibrationdlg.h"
#include "canvas/kvreadcalibdlg.h"
#include "support/shellsetup.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

// The calibration dialogs and the calibration page. Message boxes answer through
// the test responder and are recorded; modal dialogs are found by object name.
class TestCalibration : public QObject
{
    Q_OBJECT

    QStringList messages;
    // The button the responder returns. It is read anew for each box, so a test can cancel one
    // question and confirm the next.
    int answer = KvMessageBox::Ok;

    // Two entries that the tests rely on by position and value. The resolution is in pixels per
    // metre: 400 px over 1 mm is 400000. The unit is the combo index plus one, so 3 is mm and 2 is
    // um; 0 means no unit.
    static QList<Calibration> stored()
    {
        return {{QStringLiteral("10X"), 400000.0, 3}, {QStringLiteral("40X"), 1.6e6, 2}};
    }

    // Runs f on the next modal dialog of that object name, then returns.
    template <typename D, typename F> static void onModal(const char *name, F f)
    {
        // The timer fires from the event loop that the modal dialog runs. If no visible dialog
        // matches, f is not called, so callers keep a flag when they need to know. Only the
        // pointer to the name is captured, so pass a string literal.
        QTimer::singleShot(0, [name, f] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<D *>(w))
                    if (d->objectName() == QLatin1String(name) && d->isVisible()) {
                        // f usually closes the dialog, so the loop ends here and does not go on
                        // through a widget list that may be out of date.
                        f(d);
                        return;
                    }
        });
    }

private slots:
    // The texts are set up first because the tests compare complete messages.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        setUpSourceTexts();
        // The lambda goes through this to read the member at the time of the question; a copy of
        // the value would freeze the answer at Ok.
        answerMessageBoxes(messages, [this] { return answer; });
    }
    void cleanupTestCase() { tearDownShellTest(); }
    // Qt Test runs this before each data row too, so a message or a Cancel from one row cannot
    // affect the next.
    void init()
    {
        messages.clear();
        answer = KvMessageBox::Ok;
    }

    // The resolution from the line's pixel length (as shown, two decimals), the
    // typed length and its unit.
    void computesTheResolution_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QString>("typed");
        // With these indexes the typed length is turned into metres before dividing, for example
        // 40 um into 0.00004 m, and 400 px over that gives 10000000.
        QTest::addColumn<int>("unit"); // combo index: 0 nm ... 5 inch
        QTest::addColumn<QString>("shownPixels");
        QTest::addColumn<QString>("shown");
        QTest::newRow("400 px over 1 mm") << 400.0 << "1" << 2 << "400.00"
                                          << "400000.00";
        QTest::newRow("over 40 um") << 400.0 << "40" << 1 << "400.00"
                                    << "10000000.00";
        // The shown length counts, not the exact one: 250.00 over 0.0005 m is 500000, while
        // 250.004 would give 500008.
        QTest::newRow("250.004 px over 0.5 mm") << 250.004 << "0.5" << 2 << "250.00"
                                                << "500000.00";
        // Digits and the point typed in their full-width forms must be read like the plain ones.
        QTest::newRow("full-width 0.5")
            << 250.004 << QString::fromUtf8("\xef\xbc\x90\xef\xbc\x8e\xef\xbc\x95") << 2 << "250.00"
            << "500000.00";
        // An inch is 0.0254 m, and 254 / 0.0254 is 10000.
        QTest::newRow("one inch") << 254.0 << "1" << 5 << "254.00"
                                  << "10000.00";
        // The division is not held back, so the field shows the infinity; okRule() covers that
        // such a value cannot be accepted.
        QTest::newRow("zero length") << 100.0 << "0" << 2 << "100.00"
                                     << "inf";
    }
    void computesTheResolution()
    {
        QFETCH(double, pixels);
        QFETCH(QString, typed);
        QFETCH(int, unit);
        QFETCH(QString, shownPixels);
        QFETCH(QString, shown);
        KvCalibrationDlg dlg({}, false);
        // The line, the unit and the typed length arrive separately, as they do in use, and the
        // result must be right after the last of them.
        dlg.onLengthChanged(pixels);
        dlg.unitCombo()->setCurrentIndex(unit);
        dlg.actualLengthEdit()->setText(typed);
        QCOMPARE(dlg.pixelLengthEdit()->text(), shownPixels);
        QCOMPARE(dlg.resolutionEdit()->text(), shown);
    }

    void followsTheLineAndTheUnit()
    {
        // One dialog goes through all the steps, so each expected value depends on the state the
        // earlier ones left.
        KvCalibrationDlg dlg({}, false);
        dlg.onLengthChanged(100.0);
        dlg.unitCombo()->setCurrentIndex(2); // mm
        dlg.actualLengthEdit()->setText(QStringLiteral("1"));
        QCOMPARE(dlg.resolutionEdit()->text(), QStringLiteral("100000.00"));
        // mm to um multiplies by 1000.
        dlg.unitCombo()->setCurrentIndex(1);
        // The typed 1 is kept and only its meaning changes: 100 px over one millionth of a metre.
        QCOMPARE(dlg.resolutionEdit()->text(), QStringLiteral("100000000.00"));
        dlg.unitCombo()->setCurrentIndex(2);
        // A change below 1e-6 refreshes nothing.
        dlg.pixelLengthEdit()->setText(QStringLiteral("999"));
        // The 999 serves as a marker. A refresh would replace it with 100.00, but the length
        // differs by only 1e-7.
        dlg.onLengthChanged(100.0000001);
        QCOMPARE(dlg.pixelLengthEdit()->text(), QStringLiteral("999"));
        // The marker did not enter the calculation either: the resolution still belongs to the
        // line of 100 px.
        QCOMPARE(dlg.resolutionEdit()->text(), QStringLiteral("100000.00"));
        // A moved line recomputes with the typed length.
        dlg.onLengthChanged(200.0);
        QCOMPARE(dlg.resolutionEdit()->text(), QStringLiteral("200000.00"));
        // Clearing the length clears the field; the dialog keeps the last value.
        dlg.actualLengthEdit()->clear();
        QVERIFY(dlg.resolutionEdit()->text().isEmpty());
        // The empty field and the kept number disagree here, so code that reads resolution() must
        // not take it as proof that a length is typed. The button rule below refuses this state.
        QCOMPARE(dlg.resolution(), 200000.0);
    }

    // OK only for a name and a finite resolution above 0.
    void okRule_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        // No unit is chosen in these rows, so the default nm applies: 400 px over 1 nm is 4e11,
        // which is large but finite and therefore valid.
        QTest::newRow("valid") << 400.0 << "1"
                               << "10X" << true;
        // The one row in which OK and Apply differ: the resolution is usable and only the name is
        // missing, which Apply does not need.
        QTest::newRow("no name") << 400.0 << "1"
                                 << "" << false;
        QTest::newRow("no length") << 400.0 << ""
                                   << "10X" << false;
        QTest::newRow("zero length: inf") << 400.0 << "0"
                                          << "10X" << false;
        QTest::newRow("minus zero: -inf") << 400.0 << "-0"
                                          << "10X" << false;
        // NaN fails each ordered comparison, so a rule written as "refuse if not above 0" catches
        // it and one written as "refuse if 0 or less" does not.
        QTest::newRow("zero over zero: nan") << 0.0 << "0"
                                             << "10X" << false;
        QTest::newRow("zero pixels") << 0.0 << "1"
                                     << "10X" << false;
        QTest::newRow("negative length") << 400.0 << "-2"
                                         << "10X" << false;
        // The text is read as a number, and 400 over infinity is 0, which is not above 0.
        QTest::newRow("typed inf") << 400.0 << "inf"
                                   << "10X" << false;
        QTest::newRow("typed nan") << 400.0 << "nan"
                                   << "10X" << false;
        QTest::newRow("letters") << 400.0 << "abc"
                                 << "10X" << false;
        // The comma is not taken as a decimal point, so the text is no number at all, whatever the
        // user's locale.
        QTest::newRow("decimal comma") << 400.0 << "0,5"
                                       << "10X" << false;
    }
    void okRule()
    {
        QFETCH(double, pixels);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, ok);
        // Created on the heap and watched by a QPointer, because the dialog deletes itself once it
        // has finished and a plain pointer would then dangle.
        QPointer<KvCalibrationDlg> dlg = new KvCalibrationDlg({}, true);
        QSignalSpy applied(dlg.data(), &KvCalibrationDlg::calibrationApply);
        dlg->onLengthChanged(pixels);
        dlg->actualLengthEdit()->setText(typed);
        dlg->magnificationCombo()->setEditText(name);
        QCOMPARE(dlg->okButton()->isEnabled(), ok);
        // As the nameless row has a valid resolution, this expression means "the resolution is
        // usable" for each row of the table.
        QCOMPARE(dlg->applyButton()->isEnabled(), ok || name.isEmpty());
        // Pressing OK regardless does not accept what is not usable.
        dlg->onOk();
        // The slot is called directly, past the disabled button, so it has to check the input
        // again by itself.
        QCOMPARE(dlg->result() == QDialog::Accepted, ok);
        dlg->onApply();
        // Apply reports through its own signal, once for usable input and not at all otherwise.
        QCOMPARE(applied.size(), ok || name.isEmpty() ? 1 : 0);
        // A refused dialog stays alive and must be removed here. If it is already gone, the
        // pointer is null and deleting it does nothing.
        delete dlg.data();
    }

    // The name must be new (case-sensitive); the refusal names it, through the
    // placeholder helper, and keeps the dialog open.
    void duplicateName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // The list already holds 10X and 40X, so only the exact spelling collides.
        QTest::newRow("same name") << "10X" << false;
        QTest::newRow("lower-case x") << "10x" << true;
        QTest::newRow("new") << "63X" << true;
    }
    void duplicateName()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QPointer<KvCalibrationDlg> dlg = new KvCalibrationDlg(stored(), false);
        // Must be connected before onOk(), or the signal would be missed.
        QSignalSpy complete(dlg.data(), &KvCalibrationDlg::calibrationComplete);
        dlg->onLengthChanged(400.0);
        dlg->unitCombo()->setCurrentIndex(2);
        dlg->actualLengthEdit()->setText(QStringLiteral("1"));
        dlg->magnificationCombo()->setEditText(name);
        dlg->onOk();
        if (accepted) {
            QVERIFY(messages.isEmpty());
            QCOMPARE(complete.size(), 1);
            // The calibration travels inside the signal's first argument as a variant.
            const auto c = complete.at(0).at(0).value<Calibration>();
            QCOMPARE(c.magnification, name);
            QCOMPARE(c.resolution, 400000.0);
            // Combo index 2, stored plus one.
            QCOMPARE(c.unit, 3);
            // It deletes itself once it has finished.
            QTRY_VERIFY(dlg.isNull());
        } else {
            QCOMPARE(
                messages,
                QStringList{"The magnification 10X already exists. Please enter another name."});
            // A refusal is not an end: nothing is reported, and the typed name stays so that the
            // user can correct it.
            QVERIFY(complete.isEmpty());
            QCOMPARE(dlg->magnificationCombo()->currentText(), name);
            delete dlg.data();
        }
    }

    // A translation with more or other placeholders than the one name cannot make
    // the refusal read what is not there.
    void refusalTextIsNoFormat()
    {
        // The text map is shared by the whole program. The original text is put back before the
        // comparison below, because a failed QCOMPARE leaves the function at once and later tests
        // would then see the altered text.
        const QString saved = (*i18nMap)[QStringLiteral("ids_calibratedlgmagnificationexists")];
        (*i18nMap)[QStringLiteral("ids_calibratedlgmagnificationexists")] =
            QStringLiteral("%s exists %d %n %s");
        KvCalibrationDlg dlg(stored(), false);
        dlg.onLengthChanged(400.0);
        dlg.actualLengthEdit()->setText(QStringLiteral("1"));
        dlg.magnificationCombo()->setEditText(QStringLiteral("40X"));
        dlg.onOk();
        (*i18nMap)[QStringLiteral("ids_calibratedlgmagnificationexists")] = saved;
        // Only the first placeholder takes the name. The others stay as plain text, where a
        // printf-style call would look for arguments that were not passed.
        QCOMPARE(messages, QStringList{"40X exists %d %n %s"});
    }

    // Cancel, the window's close button and OK each end in one calibrationComplete;
    // only OK carries a calibration.
    void completesOnce_data()
    {
        // The name column holds what the signal should carry, so it is empty for both ways of
        // giving up, although 20X is typed in all three rows.
        QTest::addColumn<int>("how"); // 0 OK, 1 Cancel, 2 window closed
        QTest::addColumn<QString>("name");
        QTest::newRow("ok") << 0 << "20X";
        QTest::newRow("cancel") << 1 << "";
        QTest::newRow("closed") << 2 << "";
    }
    void completesOnce()
    {
        QFETCH(int, how);
        QFETCH(QString, name);
        QPointer<KvCalibrationDlg> dlg = new KvCalibrationDlg(stored(), true);
        QSignalSpy complete(dlg.data(), &KvCalibrationDlg::calibrationComplete);
        dlg->show();
        // The clicks below need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.data()));
        dlg->onLengthChanged(100.0);
        dlg->actualLengthEdit()->setText(QStringLiteral("2"));
        dlg->magnificationCombo()->setEditText(QStringLiteral("20X"));
        // Clicks on the real buttons are used here, so their connections to the slots are tested
        // as well.
        if (how == 0)
            QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        else if (how == 1)
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                              Qt::LeftButton);
        else
            dlg->close();
        // The deletion needs the event loop, which this macro keeps running while it waits.
        QTRY_VERIFY(dlg.isNull());
        // Counted after the dialog is gone, so a second signal sent while closing would be
        // noticed. The spy keeps the recorded arguments beyond the dialog's life.
        QCOMPARE(complete.size(), 1);
        const auto c = complete.at(0).at(0).value<Calibration>();
        QCOMPARE(c.magnification, name);
        // OK stores the default index 0 plus one. Otherwise an empty calibration arrives, with
        // unit 0 and resolution 1.
        QCOMPARE(c.unit, how == 0 ? 1 : 0);
        // 100 px over 2 nm is 50 px per nm, or 50e9 per metre.
        QCOMPARE(c.resolution, how == 0 ? 50.0 * 1e9 : 1.0);
    }

    void editDialogRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString invalid = QStringLiteral("Please enter a valid value.");
        // The entry's own name is in the list too and must not count as a duplicate, or no
        // calibration could be edited without renaming it.
        QTest::newRow("unchanged") << "10X"
                                   << "400000.00"
                                   << "";
        QTest::newRow("new values") << "12X"
                                    << "123.5"
                                    << "";
        // A full-width 7, which has to be accepted like a plain one.
        QTest::newRow("full-width") << "12X" << QString::fromUtf8("\xef\xbc\x97") << "";
        // Here the number is valid, so the name alone causes the refusal, with its own message.
        QTest::newRow("other entry's name")
            << "40X"
            << "1"
            << "The magnification 40X already exists. Please enter another name.";
        QTest::newRow("no name") << ""
                                 << "1" << invalid;
        QTest::newRow("no resolution") << "10X"
                                       << "" << invalid;
        QTest::newRow("zero") << "10X"
                              << "0" << invalid;
        QTest::newRow("negative") << "10X"
                                  << "-5" << invalid;
        QTest::newRow("letters") << "10X"
                                 << "abc" << invalid;
        QTest::newRow("inf") << "10X"
                             << "inf" << invalid;
        QTest::newRow("nan") << "10X"
                             << "nan" << invalid;
    }
    void editDialogRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, resolution);
        QFETCH(QString, message);
        // The edited entry is passed by itself and again within the whole list, which the dialog
        // needs for the duplicate check.
        KvCalibEditDlg dlg(stored().first(), stored());
        QCOMPARE(dlg.magnificationText(), QStringLiteral("10X"));
        QCOMPARE(dlg.resolutionText(), QStringLiteral("400000.00"));
        // The stored unit 3 selects index 2, the reverse of the step taken when saving.
        QCOMPARE(dlg.unitIndex(), 2);
        dlg.magnificationCombo()->setEditText(name);
        dlg.resolutionEdit()->setText(resolution);
        dlg.onAccept();
        // Acceptance and message exclude each other: a refusal shows exactly one message and
        // leaves the dialog unaccepted.
        QCOMPARE(dlg.result() == QDialog::Accepted, message.isEmpty());
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Unit 0 becomes index -1, no selection, and adding one on the way back gives 0 again. A
    // fallback to index 0 would silently turn "no unit" into nm.
    void editDialogWithoutUnit()
    {
        KvCalibEditDlg dlg({QStringLiteral("2X"), 10.0, 0}, {});
        QCOMPARE(dlg.unitIndex(), -1);
        QCOMPARE(dlg.calibration().unit, 0);
    }

    void resolutionDialog_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed"); // for the custom entry
        QTest::addColumn<double>("result"); // -1: refused
        // Index 0 is the custom entry, so the stored calibrations start at 1 and index 2 is the
        // second one, 40X.
        QTest::newRow("a calibration") << 2 << "" << 1.6e6;
        QTest::newRow("custom value") << 0 << "1234.5" << 1234.5;
        // Unlike in the edit dialog, 0 is a valid answer here, so the check must refuse only
        // negative, non-finite and unreadable input.
        QTest::newRow("custom zero: no calibration") << 0 << "0" << 0.0;
        QTest::newRow("custom negative") << 0 << "-1" << -1.0;
        QTest::newRow("custom empty") << 0 << "" << -1.0;
        QTest::newRow("custom nan") << 0 << "nan" << -1.0;
        QTest::newRow("custom inf") << 0 << "inf" << -1.0;
    }
    void resolutionDialog()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(double, result);
        KvReadCalibDlg dlg(stored(), 777.0);
        // Two stored calibrations plus the custom entry.
        QCOMPARE(dlg.magnificationCombo()->count(), 3);
        QCOMPARE(dlg.resolutionEdit()->text(), QStringLiteral("777.00"));
        dlg.magnificationCombo()->setCurrentIndex(index);
        // A stored calibration fixes the number; only the custom entry lets the user type one.
        QCOMPARE(dlg.resolutionEdit()->isEnabled(), index == 0);
        if (index == 0)
            dlg.resolutionEdit()->setText(typed);
        else
            QCOMPARE(dlg.resolutionEdit()->text(), QStringLiteral("1600000.00"));
        dlg.onAccept();
        // -1 marks a refusal in the table, which works because a negative resolution is never
        // accepted.
        const bool accepted = result >= 0;
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(messages.size(), accepted ? 0 : 1);
        if (accepted)
            QCOMPARE(dlg.resolution(), result);
    }

    // A calibration chosen after the custom entry becomes the custom value.
    void resolutionDialogCarriesTheChoice()
    {
        // Index 1 fills the field with 400000, and going back to 0 leaves that text in place and
        // makes it editable. The 777 from the start does not return.
        KvReadCalibDlg dlg(stored(), 777.0);
        dlg.magnificationCombo()->setCurrentIndex(1);
        dlg.magnificationCombo()->setCurrentIndex(0);
        QCOMPARE(dlg.resolutionEdit()->text(), QStringLiteral("400000.00"));
        QVERIFY(dlg.resolutionEdit()->isEnabled());
    }

    void pageShowsTheList()
    {
        KvCalibManagerPanel page;
        page.setCalibrations(stored());
        QTableWidget *t = page.table();
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("10X"));
        QCOMPARE(t->item(1, 1)->text(), QStringLiteral("1600000.00"));
        QCOMPARE(t->item(1, 1)->textAlignment(), int(Qt::AlignCenter));
        // The last row is highlighted without being current. Qt keeps the two apart, so the
        // highlight alone must not enable Edit or Delete.
        QVERIFY(t->selectionModel()->isRowSelected(1, QModelIndex()));
        QCOMPARE(t->currentRow(), -1);
        QVERIFY(!page.editButton()->isEnabled());
        QVERIFY(!page.deleteButton()->isEnabled());
        QVERIFY(page.clearButton()->isEnabled());
        // A click on an item is what enables the two buttons; Clear depends only on whether the
        // list has entries.
        page.onItemClicked(t->item(0, 0));
        QVERIFY(page.editButton()->isEnabled() && page.deleteButton()->isEnabled());
        page.setCalibrations({});
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(!page.clearButton()->isEnabled());
    }

    void pageEditsARow()
    {
        KvCalibManagerPanel page;
        page.setCalibrations(stored());
        // Edit works on the current row, so it has to be set before the slot is called.
        page.table()->setCurrentCell(1, 0);
        bool seen = false;
        // Capturing seen by reference works because onEditBtnClicked() does not return before the
        // dialog is closed, so the variable outlives the handler's run.
        onModal<KvCalibEditDlg>("KvCalibEditDlg", [&seen](KvCalibEditDlg *d) {
            seen = true;
            d->magnificationCombo()->setEditText(QStringLiteral("50X"));
            d->resolutionEdit()->setText(QStringLiteral("2e6"));
            d->unitCombo()->setCurrentIndex(3);
            d->onAccept();
        });
        page.onEditBtnClicked();
        // Shows that the handler ran and the values below come from the dialog.
        QVERIFY(seen);
        QCOMPARE(page.calibrations().at(1).magnification, QStringLiteral("50X"));
        QCOMPARE(page.calibrations().at(1).resolution, 2e6);
        // Index 3 plus one.
        QCOMPARE(page.calibrations().at(1).unit, 4);
        // The table has to follow the list; 2e6 was typed and appears with two decimals like the
        // other entries.
        QCOMPARE(page.table()->item(1, 0)->text(), QStringLiteral("50X"));
        QCOMPARE(page.table()->item(1, 1)->text(), QStringLiteral("2000000.00"));
        // Cancel changes nothing.
        onModal<KvCalibEditDlg>("KvCalibEditDlg", [](KvCalibEditDlg *d) {
            d->magnificationCombo()->setEditText(QStringLiteral("lost"));
            d->reject();
        });
        page.onEditBtnClicked();
        QCOMPARE(page.calibrations().at(1).magnification, QStringLiteral("50X"));
    }

    // Delete removes the current row after the question; afterwards no row is
    // chosen, so Edit and Delete wait for a click, and Edit without a row does
    // nothing.
    void pageDeletes()
    {
        KvCalibManagerPanel page;
        page.setCalibrations(stored());
        page.table()->setCurrentCell(0, 0);
        // Setting the current cell and reporting the click are separate steps: the first picks the
        // row to delete, the second enables the buttons.
        page.onItemClicked(page.table()->item(0, 0));
        answer = KvMessageBox::Cancel;
        page.onDeleteBtnClicked();
        // After Cancel the list is complete and the row is still current, so the next call can ask
        // about it again.
        QCOMPARE(page.calibrations().size(), 2);
        answer = KvMessageBox::Ok;
        page.onDeleteBtnClicked();
        QCOMPARE(messages, (QStringList{"Delete the selected measurements?",
                                        "Delete the selected measurements?"}));
        QCOMPARE(page.calibrations().size(), 1);
        QCOMPARE(page.calibrations().first().magnification, QStringLiteral("40X"));
        QCOMPARE(page.table()->rowCount(), 1);
        // The remaining row must not become the target by itself, or a second press would delete
        // an entry the user did not choose.
        QVERIFY(!page.editButton()->isEnabled());
        QVERIFY(!page.deleteButton()->isEnabled());
        QVERIFY(page.clearButton()->isEnabled());
        bool opened = false;
        // Should a dialog open after all, this rejects it, so the test fails at the check below
        // instead of waiting forever.
        onModal<KvCalibEditDlg>("KvCalibEditDlg", [&opened](KvCalibEditDlg *d) {
            opened = true;
            d->reject();
        });
        page.onEditBtnClicked();
        // Lets the queued handler run now, while opened still exists. Left pending, it would fire
        // in a later test and could act on that test's dialog.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        // Deleting the only row leaves an empty table and Clear off.
        page.table()->setCurrentCell(0, 0);
        // The slot goes by the current row and does not look at the button, so no click is needed
        // before it.
        page.onDeleteBtnClicked();
        QVERIFY(page.calibrations().isEmpty());
        QCOMPARE(page.table()->rowCount(), 0);
        QVERIFY(!page.clearButton()->isEnabled());
    }

    void pageClears()
    {
        KvCalibManagerPanel page;
        page.setCalibrations(stored());
        // The question guards the whole list: Cancel has to leave both rows.
        answer = KvMessageBox::Cancel;
        page.onClearBtnClicked();
        QCOMPARE(page.table()->rowCount(), 2);
        answer = KvMessageBox::Ok;
        page.onClearBtnClicked();
        QCOMPARE(messages.last(), QStringLiteral("Delete all items?"));
        QVERIFY(page.calibrations().isEmpty());
        QCOMPARE(page.table()->rowCount(), 0);
        // With no rows left there is nothing to edit or clear, so the buttons must go off without
        // a further click.
        QVERIFY(!page.editButton()->isEnabled() && !page.clearButton()->isEnabled());
    }

    // The list as the shell stores it, through the page and back: what the page
    // leaves is what the next start reads.
    void listRoundTripsThroughTheSettings()
    {
        ShellSettingsContext context;
        QSettings store;
        // Removes what an earlier run may have left in the store; the last line of the test does
        // the same for the next run.
        store.clear();
        ShellSettings out;
        out.calibrations = stored();
        out.save(store, context, {}, {});

        ShellSettings in;
        in.load(store, context);
        KvCalibManagerPanel page;
        page.setCalibrations(in.calibrations);
        page.table()->setCurrentCell(0, 0);
        // Confirmed by the Ok that init() sets, so 10X goes and 40X moves up to the first place.
        page.onDeleteBtnClicked();
        // The page's changes do not reach the settings object by themselves; they have to be
        // copied back before saving.
        in.calibrations = page.calibrations();
        // A name with a letter outside ASCII checks that the store keeps the text and not only
        // plain characters.
        in.calibrations.append({QString::fromUtf8("100X \xc3\xb6l"), 4.25e7, 2});
        in.save(store, context, {}, {});

        // A new object, so the values checked below can only come from the store.
        ShellSettings again;
        again.load(store, context);
        QCOMPARE(again.calibrations.size(), 2);
        QCOMPARE(again.calibrations.at(0).magnification, QStringLiteral("40X"));
        QCOMPARE(again.calibrations.at(0).resolution, 1.6e6);
        QCOMPARE(again.calibrations.at(0).unit, 2);
        QCOMPARE(again.calibrations.at(1).magnification, QString::fromUtf8("100X \xc3\xb6l"));
        QCOMPARE(again.calibrations.at(1).resolution, 4.25e7);
        store.clear();
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
