#pragma once

#include <QDialog>
#include <QPushButton>

#include <functional>

class QHBoxLayout;

// The push button of KvMessageBox; it carries the code it returns.
class KvMessageButton : public QPushButton
{
    Q_OBJECT
public:
    KvMessageButton(int code, const QString &caption, QWidget *parent = nullptr);
    int code() const { return m_code; }

private:
    int m_code;
};

// The program's one modal message box: a text and a row of buttons chosen by a mask.
// exec() returns the pressed button's code, or Cancel when closed any other way.
class KvMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum MessageButtonCode
    {
        No = 1,
        Yes = 2,
        SaveNo = 4,
        SaveYes = 8,
        Continue = 16,
        Reselect = 32,
        Cancel = 64,
        Ok = 128,
    };

    KvMessageBox(QWidget *parent, const QString &text, int mask, int defaultCode);

    int exec() override;
    QString text() const { return m_text; }
    int mask() const { return m_mask; }
    int defaultCode() const { return m_defaultCode; }
    // The code exec() returns for how the box ended: the pressed button's code when
    // a button accepted it, Cancel otherwise (close button, Escape, not yet ended).
    int pressedCode() const { return result() == QDialog::Accepted ? m_result : Cancel; }

    // Tests answer message boxes without a modal loop: while a responder is set,
    // exec() returns its answer for the box instead of running the dialog.
    using Responder = std::function<int(KvMessageBox &)>;
    static void setTestResponder(Responder responder);

public slots:
    void messageBtnClicked();

private:
    void addButtons(int mask);
    void addButton(int code, const QString &caption);

    QString m_text;
    int m_mask;
    int m_defaultCode;
    int m_result = Cancel;
    QHBoxLayout *m_buttonRow = nullptr;
};
