#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QSettings;

// Guards the program's settings file before the toolkit reads it.
//
// The toolkit decodes a stored "@Variant(...)" value with its data-stream reader
// for whatever type the value names, the first time any key of its section is
// read. The program stores only colours and numbers that way, so a value of any
// other type (a huge polygon, a user type) can only come from a damaged or
// foreign file; it is dropped from the file before the first read, and the rest
// of the file stays byte for byte as it was.

// The INI text without the keys whose "@Variant" values name a type the program
// never writes; dropped receives "section/key" of each (the section "General"
// stands for the top level).
QByteArray dropForeignVariants(const QByteArray &ini, QStringList *dropped);

// The stored type id of one escaped "@Variant(" payload (the text after the
// opening parenthesis), or -1 when fewer than four bytes are stored.
int storedVariantType(const QByteArray &escapedPayload);

// Applies dropForeignVariants to the file at path and rewrites it when something
// was dropped. Returns the dropped keys; writeFailed tells when the file could
// not be rewritten (the keys are then still in it).
QStringList guardSettingsFile(const QString &path, bool *writeFailed = nullptr);

// The entry count of a stored settings array, bounded by the entries that exist:
// the stored "size" when it is not above the highest numbered entry present,
// else that entry's number. Never negative.
int storedArraySize(QSettings &store, const QString &array);
