/*
 * Asks for a 64-bit address and accepts it in decimal, hexadecimal, octal or binary. OK leads to
 * onAccept, which closes the dialog only once parseAddress has understood the whole text.
 */
#include "panels/addressdialog.h"

#include "base/i18n.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddressDialog::AddressDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addressDialog"));
    setWindowTitle(i18nText("ids_addr"));
    m_edit = new QLineEdit;
    m_edit->setPlaceholderText(i18nText("ids_allsupported") +
                               QStringLiteral(": 123 / 0x123 / 0o123 / 0b1010"));
    auto *ok = new QPushButton(QStringLiteral("OK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AddressDialog::onAccept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    resize(300, 100);
}

void AddressDialog::onAccept()
{
    quint64 address = 0;
    // Unreadable input leaves the dialog open and m_address as it was.
    if (!parseAddress(m_edit->text(), &address))
        return;
    m_address = address;
    accept();
}

bool AddressDialog::parseAddress(const QString &text, quint64 *address)
{
    QString s = text.trimmed();
    int base = 10;
    // A leading zero without a prefix letter stays decimal, so 010 means ten. A bare 0x loses its
    // prefix and fails the empty test below.
    if (s.size() >= 2 && s.at(0) == QLatin1Char('0')) {
        const QChar p = s.at(1).toLower();
        base = p == QLatin1Char('x')   ? 16
               : p == QLatin1Char('b') ? 2
               : p == QLatin1Char('o') ? 8
                                       : 10;
        if (base != 10)
            s.remove(0, 2);
    }
    if (s.isEmpty())
        return false;
    quint64 v = 0;
    for (const QChar c : qAsConst(s)) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            digit = c.toLower().unicode() - 'a' + 10;
        // Rejects signs, inner spaces and digits too large for the base, such as 2 in binary.
        if (digit < 0 || digit >= base)
            return false;
        // v * base + digit must stay within 64 bits.
        if (v > (~quint64(0) - quint64(digit)) / quint64(base))
            return false;
        // For 0x1F, v goes from 1 to 1 * 16 + 15 = 31. The output is written only after the last
        // digit, so a failed parse leaves it alone.
        v = v * quint64(base) + quint64(digit);
    }
    *address = v;
    return true;
}
