/*
 * Asks the user for a piece of plain text in a modal dialog. The static run builds the dialog with
 * the initial text, waits for it to close and hands the entered text back only on acceptance. OK
 * passes through onAccept, which decides between accepting and rejecting.
 */
#include "canvas/texteditdialog.h"

#include "base/i18n.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TextEditDialog::TextEditDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextEditDialog"));
    setWindowTitle(i18nText("ids_text"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));
    auto *box = new QGroupBox(this);
    m_edit = new QTextEdit(box);
    m_edit->setObjectName(QStringLiteral("textEdit"));
    // Pasted formatting is dropped, in line with text() reading plain text.
    m_edit->setAcceptRichText(false);
    m_edit->setMaximumHeight(80);
    m_edit->setMinimumWidth(120);
    m_edit->setLineWrapMode(QTextEdit::NoWrap);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_edit);
    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Keeps Enter from triggering Cancel.
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::released, this, &TextEditDialog::onAccept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    resize(sizeHint());
    m_edit->setPlainText(text);
}

QString TextEditDialog::text() const
{
    return m_edit->toPlainText();
}

void TextEditDialog::onAccept()
{
    // Only a truly empty text is rejected; spaces or a line break count as text.
    if (text().isEmpty())
        reject();
    else
        accept();
}

bool TextEditDialog::run(QWidget *parent, const QString &initial, QString *text)
{
    TextEditDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // On cancel the caller's string stays unchanged, and a null pointer is accepted when only the
    // answer matters.
    if (text)
        *text = dialog.text();
    return true;
}
