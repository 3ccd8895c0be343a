#pragma once

#include <QDialog>
#include <QString>

class QTextEdit;

// Edits the text of a text shape: the text, Cancel and OK. OK with an empty text
// counts as Cancel. exec() gives 1 when accepted and 0 when rejected; text() is the
// entered text (plain).
class TextEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TextEditDialog(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    QTextEdit *textEdit() const { return m_edit; }

    // Runs the dialog modally; the manager's default text entry.
    static bool run(QWidget *parent, const QString &initial, QString *text);

public slots:
    void onAccept();

private:
    QTextEdit *m_edit = nullptr;
};
