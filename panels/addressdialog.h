#pragma once

#include <QDialog>

class QLineEdit;

// Entry of a device address for the dark-field data export: decimal, or with the
// prefix 0x (hexadecimal), 0b (binary) or 0o (octal), any case. OK accepts only a
// text that parses; the dialog then holds the address.
class AddressDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddressDialog(QWidget *parent = nullptr);

    quint64 address() const { return m_address; }
    QLineEdit *edit() const { return m_edit; }

    // Surrounding blanks are ignored; the rest must be one unsigned 64-bit number
    // in the prefix's base, digits only (no sign, no inner blanks, no second prefix).
    static bool parseAddress(const QString &text, quint64 *address);

public slots:
    void onAccept();

private:
    QLineEdit *m_edit = nullptr;
    quint64 m_address = 0;
};
