/*
 * Drives KvScaleBarDlg without a user: the length is set or typed, the dialog accepted, and its
 * result, length and messages compared. A responder installed once for the whole run answers the
 * message boxes and stores their texts in messages, which init() empties so that a test starts
 * with no texts of the one before. The captions looked for come from a small translation map
 * filled before the first test.
 */
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "canvas/kvscalebardlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The length and unit of a new scale bar.
class TestScaleBarDlg : public QObject
{
    Q_OBJECT

    QStringList messages;

private slots:
    void initTestCase()
    {
        createI18nMap();
        (*i18nMap)[QStringLiteral("ids_inputv")] = QStringLiteral("Please enter a valid value.");
        (*i18nMap)[QStringLiteral("IDD_CALIBRATE.pi")] = QStringLiteral("Pixels");
        KvMessageBox::setTestResponder([this](KvMessageBox &box) {
            messages << box.text();
            return int(KvMessageBox::Ok);
        });
    }
    void cleanupTestCase()
    {
        // The responder captures this, so it is taken out while the test object still exists.
        KvMessageBox::setTestResponder(nullptr);
        destroyI18nMap();
    }
    void init() { messages.clear(); }

    void typedLengths_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("12.5") << "12.5" << 12.5f << true;
        QTest::newRow("blanks around") << " 3 " << 3.0f << true;
        QTest::newRow("full-width 12.5")
            << QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95") << 12.5f
            << true;
        // Zero and negative numbers are read as typed and refused on accepting, while text that is
        // no number reads as 0.
        QTest::newRow("zero") << "0" << 0.0f << false;
        QTest::newRow("negative") << "-3" << -3.0f << false;
        QTest::newRow("empty") << "" << 0.0f << false;
        QTest::newRow("letters") << "abc" << 0.0f << false;
        QTest::newRow("decimal comma") << "1,5" << 0.0f << false;
        // The smallest normal float is about 1.18e-38, so this value is above zero, is read, and
        // is still refused.
        QTest::newRow("below the smallest normal float") << "1e-39" << 1e-39f << false;
        // Beyond the float range, and infinite or undefined values, give no length.
        QTest::newRow("beyond float") << "1e39" << 0.0f << false;
        QTest::newRow("inf") << "inf" << 0.0f << false;
        QTest::newRow("nan") << "nan" << 0.0f << false;
    }
    void typedLengths()
    {
        QFETCH(QString, typed);
        QFETCH(float, length);
        QFETCH(bool, accepted);
        KvScaleBarDlg dlg(true, 3, nullptr);
        dlg.lengthEdit()->setText(typed);
        QCOMPARE(dlg.length(), length);
        // Called directly, without exec(): the result of a dialog that was never finished is
        // Rejected, which is what a refused row expects.
        dlg.onAccept();
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(messages, accepted ? QStringList() : QStringList{"Please enter a valid value."});
        // A refused length stays as typed.
        QCOMPARE(dlg.lengthEdit()->text(), typed);
    }

    void unitChoice()
    {
        KvScaleBarDlg calibrated(true, 3, nullptr);
        QVERIFY(calibrated.unitCombo());
        QCOMPARE(calibrated.unitCombo()->count(), 7);
        QCOMPARE(calibrated.unitIndex(), 3);
        // lineEdit() is null for a combo box that is not editable, so this needs an editable one
        // whose text cannot be typed over.
        QVERIFY(calibrated.unitCombo()->lineEdit()->isReadOnly());
        calibrated.unitCombo()->setCurrentIndex(6);
        QCOMPARE(calibrated.unitIndex(), 6);

        KvScaleBarDlg plain(false, 4, nullptr);
        QVERIFY(!plain.unitCombo());
        // Without a unit choice the index passed in, 4 here, is ignored.
        QCOMPARE(plain.unitIndex(), 0);
        bool pixelCaption = false;
        for (QLabel *l : plain.findChildren<QLabel *>())
            pixelCaption = pixelCaption || l->text() == QLatin1String("Pixels");
        QVERIFY(pixelCaption);
    }

    // Enter in the length field acts as OK; Cancel is not a default button.
    void enterIsOk()
    {
        KvScaleBarDlg dlg(false, 0, nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *cancel = dlg.findChild<QPushButton *>(QStringLiteral("cancelButton"));
        // A push button in a dialog is an auto-default one unless told otherwise, and Enter could
        // then press it.
        QVERIFY(cancel && !cancel->autoDefault());
        dlg.lengthEdit()->setFocus();
        QTest::keyClicks(dlg.lengthEdit(), QStringLiteral("25"));
        QTest::keyClick(dlg.lengthEdit(), Qt::Key_Return);
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.length(), 25.0f);
    }
};

QTEST_MAIN(TestScaleBarDlg)
#include "tst_scalebardlg.moc"
