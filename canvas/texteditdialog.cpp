#include "canvas/texteditdialog.h"

#include "base/i18n.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextEditDialog::TextEditDialog(const QString &initial, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextEditDialog"));
    setWindowTitle(i18nText("ids_text"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("textEdit"));
    m_edit->setPlainText(initial);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
}

QString TextEditDialog::text() const
{
    return m_edit->toPlainText();
}

bool TextEditDialog::run(QWidget *parent, const QString &initial, QString *text)
{
    TextEditDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (text)
        *text = dialog.text();
    return true;
}
