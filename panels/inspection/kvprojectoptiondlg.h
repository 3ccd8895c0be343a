#pragma once

#include <QColor>
#include <QDialog>
#include <QHash>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// Asks for a new inspection project: its name and its image types with their
// colours. The types are 1 to 4 rows the user names (the first suggests "PASS",
// the second "NG") and a last, fixed row "N/A". The results are read after accept.
class KvProjectOptionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit KvProjectOptionDlg(QWidget *parent = nullptr);

    QString projectName() const { return m_projectName; }
    QHash<QString, QColor> typeColours() const { return m_typeColours; }

    QLineEdit *nameEdit() const { return m_nameEdit; }
    QSpinBox *countSpin() const { return m_countSpin; }
    QListWidget *typeList() const { return m_typeList; }
    // The line edit and colour button of a row (null when there is no such row).
    QLineEdit *rowEdit(int row) const;
    QPushButton *rowButton(int row) const;
    // The colour a row's button shows.
    static QColor buttonColor(const QPushButton *button);
    static void setButtonColor(QPushButton *button, const QColor &colour);

public slots:
    void onCountChanged(int count);
    void onAccept();
    void onClickBtnDefault();

private:
    void appendRow(int index, int count);
    void pickColor(QPushButton *button);
    // Gives row i its suggested name and colour.
    static void suggest(QLineEdit *edit, QPushButton *button, int i, int count, bool colourAll);

    QLineEdit *m_nameEdit = nullptr;
    QSpinBox *m_countSpin = nullptr;
    QListWidget *m_typeList = nullptr;
    QString m_projectName;
    QHash<QString, QColor> m_typeColours;
};
