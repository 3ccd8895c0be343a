#pragma once

#include <QLabel>
#include <QString>

class QLineEdit;

// A text or number cell: shows its text (plain, never as markup: names and texts
// may come from opened files) and, while editing, a line edit over it. Kind 6 holds
// a short text, 7 the text of a text shape (edited in TextEditDialog), 8 a number
// shown with two decimals ("--" when negative).
class InfoBaseItem : public QLabel
{
    Q_OBJECT
public:
    InfoBaseItem(int kind, QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    void setValue(double value);
    double value() const { return m_value; }
    void setText(const QString &text);
    QString storedText() const { return m_text; }
    // Starts (true) or ends (false) an edit; nothing unless editable and unlocked.
    void setEditing(bool start);
    bool isEditing() const { return m_editing; }
    QLineEdit *lineEdit() const { return m_edit; }

signals:
    void contentDidChange();

public slots:
    void onEditingFinish();

private:
    void show(const QString &text) { QLabel::setText(text); }
    void refresh();

    int m_kind;
    bool m_editable = false;
    bool m_locked = false;
    bool m_editing = false;
    QString m_text;
    double m_value = -1.0;
    QLineEdit *m_edit = nullptr;
};
