#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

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

// The largest settings or translation file the program reads.
constexpr qint64 maxReadFileBytes = 16 * 1024 * 1024;

// Why readRegularFile gave nothing.
enum class FileRefusal {
    None,       // read
    Missing,    // no such file, or it cannot be opened
    NotRegular, // a pipe, a device, a folder: never waited on
    TooLarge,   // above maxBytes
};

// Reads the whole file at path when it is a regular file of at most maxBytes. A
// pipe without a writer is not waited for.
FileRefusal readRegularFile(const QString &path, qint64 maxBytes, QByteArray *contents);

// What the guard found in one settings-format file before the toolkit reads it.
struct SettingsFileCheck
{
    // The toolkit may read the file: it is missing, or a regular file of bounded
    // size without a value of a type the program never writes (any such value
    // has been dropped from it).
    bool readable = true;
    FileRefusal refusal = FileRefusal::None; // None or Missing when readable
    QStringList dropped;                     // "section/key" of each dropped value
    bool writeFailed = false; // the file could not be rewritten without them: not readable
};

// The file of the program's settings store (QSettings() with the program's
// organisation and application names), found without opening it: constructing
// a settings object reads its file at once.
QString settingsStorePath();

// Every settings-format file the program reads (the settings store, the camera
// id tables, project files) passes here first: a file that is not a regular file
// of at most maxReadFileBytes is not readable; one with values of foreign types
// is rewritten without them, and stays unreadable when that fails.
SettingsFileCheck checkSettingsFile(const QString &path);

// checkSettingsFile, for a file the toolkit is about to read: true when it may be
// read. What the guard refused or dropped becomes one note for the user
// (noteGuardedFile), once per file and kind.
bool guardSideFile(const QString &path);

// Applies dropForeignVariants to the file at path and rewrites it when something
// was dropped. Returns the dropped keys; writeFailed tells when the file could
// not be rewritten (the keys are then still in it).
QStringList guardSettingsFile(const QString &path, bool *writeFailed = nullptr);

// Notes on guarded files for the user, as a message key with its arguments. Notes
// made before the window can show them wait; each is formed in the language in
// force when it is shown, and the same note is given once a run.
void noteGuardedFile(const char *key, const QStringList &args);
// The receiver of the notes (the main window), or none; waiting notes go to it at
// once. It is called on the thread that made the note.
void setGuardNoteSink(std::function<void(const QString &text)> sink);
// The note of a refusal of path (a text key and the path), for FileRefusal
// NotRegular and TooLarge.
void noteRefusedFile(const QString &path, FileRefusal refusal);

// The most entries a stored settings array is read with.
constexpr int maxStoredArrayEntries = 4096;

// The entry count of a stored settings array, bounded by the entries that exist:
// the highest numbered entry present that is not above the stored "size" nor
// above maxStoredArrayEntries (entries are numbered from 1). Never negative.
int storedArraySize(QSettings &store, const QString &array);
