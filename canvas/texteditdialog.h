#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// The text entry of a new text shape: an initial text, OK and Cancel. exec() gives
// 1 when accepted and 0 when rejected; text() is the entered text.
class TextEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TextEditDialog(const QString &initial, QWidget *parent = nullptr);
    QString text() const;

    // Runs the dialog modally; the manager's default text entry.
    static bool run(QWidget *parent, const QString &initial, QString *text);

private:
    QPlainTextEdit *m_edit = nullptr;
};
