#include "base/settingsguard.h"

#include "base/i18n.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaType>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray variantPrefix = QByteArrayLiteral("@Variant(");
const QByteArray dateTimePrefix = QByteArrayLiteral("@DateTime(");

// The types the program stores as "@Variant" values: colours, and the floating
// types that the toolkit may write that way. The store's data stream keeps the
// older type numbering, in which a float is 135.
bool writtenByProgram(int type)
{
    const int storedFloat = 135;
    return type == QMetaType::QColor || type == QMetaType::Double || type == storedFloat;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Unescapes the toolkit's INI escapes until `want` bytes are produced (or the text
// ends): \0-\7 octal runs, \x hex runs, the named C escapes, anything else as is.
QByteArray unescapeBytes(const QByteArray &text, int want)
{
    QByteArray out;
    int i = 0;
    while (i < text.size() && out.size() < want) {
        const char c = text.at(i++);
        if (c != '\\' || i >= text.size()) {
            out.append(c);
            continue;
        }
        const char e = text.at(i++);
        if (e == 'x') {
            unsigned value = 0;
            while (i < text.size() && hexValue(text.at(i)) >= 0)
                value = (value * 16 + unsigned(hexValue(text.at(i++)))) & 0xFFFF;
            out.append(char(value & 0xFF));
        } else if (e >= '0' && e <= '7') {
            unsigned value = unsigned(e - '0');
            while (i < text.size() && text.at(i) >= '0' && text.at(i) <= '7')
                value = (value * 8 + unsigned(text.at(i++) - '0')) & 0xFFFF;
            out.append(char(value & 0xFF));
        } else {
            static const char named[] = "a\ab\bf\fn\nr\rt\tv\v";
            char v = e;
            for (int k = 0; named[k]; k += 2)
                if (named[k] == e)
                    v = named[k + 1];
            out.append(v);
        }
    }
    return out;
}

// The elements of a stored value as the toolkit splits them: at commas outside
// quotes; each element without its surrounding blanks and quotes, escapes kept.
QList<QByteArray> valueElements(const QByteArray &value)
{
    QList<QByteArray> elements;
    QByteArray current;
    bool quoted = false;
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '\\' && i + 1 < value.size()) {
            current.append(c);
            current.append(value.at(++i));
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            elements.append(current.trimmed());
            current.clear();
        } else {
            current.append(c);
        }
    }
    elements.append(current.trimmed());
    return elements;
}

// The type id at the head of a stored variant's bytes, or -1 when fewer than four
// bytes are stored (or the id is beyond any type).
int typeOfStoredBytes(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return -1;
    const auto b = [&](int i) { return quint32(quint8(bytes.at(i))); };
    const quint32 type = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    return type > 0x7FFFFFFF ? -1 : int(type);
}

// The toolkit decodes with its data-stream reader every element that reads, once
// its quotes are taken away and its escapes resolved, as "@Variant(" or
// "@DateTime(" followed by the stored bytes; so the prefix is looked for in that
// form, not in the file's text ("@Vari""ant(" and "\x40Variant(" are read so too).
bool carriesForeignVariant(const QByteArray &value)
{
    if (!value.contains('@') && !value.contains('\\'))
        return false;
    for (const QByteArray &element : valueElements(value)) {
        // Resolving escapes never makes an element longer.
        const QByteArray text = unescapeBytes(element, element.size());
        bool dateTime = false;
        if (text.startsWith(dateTimePrefix))
            dateTime = true;
        else if (!text.startsWith(variantPrefix))
            continue;
        const QByteArray payload = text.mid(dateTime ? dateTimePrefix.size() : variantPrefix.size());
        const int type = typeOfStoredBytes(payload);
        if (type < 0)
            continue; // too short for the reader to decode a type
        const bool ours = dateTime ? type == QMetaType::QDateTime : writtenByProgram(type);
        if (!ours)
            return true;
    }
    return false;
}

} // namespace

int storedVariantType(const QByteArray &escapedPayload)
{
    return typeOfStoredBytes(unescapeBytes(escapedPayload, 4));
}

QByteArray dropForeignVariants(const QByteArray &ini, QStringList *dropped)
{
    QByteArray out;
    out.reserve(ini.size());
    QString section = QStringLiteral("General");
    int pos = 0;
    while (pos < ini.size()) {
        // One logical line: physical lines joined while one ends in a backslash.
        int end = pos;
        for (;;) {
            while (end < ini.size() && ini.at(end) != '\n' && ini.at(end) != '\r')
                ++end;
            int backslashes = 0;
            for (int k = end - 1; k >= pos && ini.at(k) == '\\'; --k)
                ++backslashes;
            if (end >= ini.size() || backslashes % 2 == 0)
                break;
            if (ini.at(end) == '\r' && end + 1 < ini.size() && ini.at(end + 1) == '\n')
                ++end;
            ++end;
        }
        int next = end;
        while (next < ini.size() && (ini.at(next) == '\n' || ini.at(next) == '\r'))
            ++next;
        const QByteArray line = ini.mid(pos, end - pos);
        const QByteArray trimmed = line.trimmed();
        bool keep = true;
        if (trimmed.startsWith('[')) {
            const int close = trimmed.indexOf(']');
            section = QString::fromUtf8(trimmed.mid(1, close > 0 ? close - 1 : -1));
        } else if (!trimmed.startsWith(';') && !trimmed.startsWith('#')) {
            const int eq = line.indexOf('=');
            if (eq > 0 && carriesForeignVariant(line.mid(eq + 1))) {
                keep = false;
                if (dropped)
                    dropped->append(section + QLatin1Char('/') +
                                    QString::fromUtf8(line.left(eq).trimmed()));
            }
        }
        if (keep)
            out.append(ini.mid(pos, next - pos));
        pos = next;
    }
    return out;
}

FileRefusal readRegularFile(const QString &path, qint64 maxBytes, QByteArray *contents)
{
    // Non-blocking, so that opening a pipe without a writer does not wait for one;
    // the kind and size are those of the file opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileRefusal::Missing;
    struct stat st
    {
    };
    FileRefusal refusal = FileRefusal::None;
    if (::fstat(fd, &st) != 0)
        refusal = FileRefusal::Missing;
    else if (!S_ISREG(st.st_mode))
        refusal = FileRefusal::NotRegular;
    else if (st.st_size > maxBytes)
        refusal = FileRefusal::TooLarge;
    QByteArray out;
    char buffer[65536];
    while (refusal == FileRefusal::None) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refusal = FileRefusal::Missing;
        if (n <= 0)
            break;
        out.append(buffer, int(n));
        if (out.size() > maxBytes) // grew while being read
            refusal = FileRefusal::TooLarge;
    }
    ::close(fd);
    if (refusal == FileRefusal::None && contents)
        *contents = out;
    return refusal;
}

QString settingsStorePath()
{
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty())
        organisation = QStringLiteral("Unknown Organization");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + organisation + QLatin1Char('/') +
           QCoreApplication::applicationName() + QStringLiteral(".conf");
}

SettingsFileCheck checkSettingsFile(const QString &path)
{
    SettingsFileCheck check;
    QByteArray ini;
    check.refusal = readRegularFile(path, maxReadFileBytes, &ini);
    if (check.refusal == FileRefusal::Missing)
        return check; // nothing for the toolkit to read either
    if (check.refusal != FileRefusal::None) {
        check.readable = false;
        return check;
    }
    if (!ini.contains('@') && !ini.contains('\\'))
        return check;
    const QByteArray kept = dropForeignVariants(ini, &check.dropped);
    if (check.dropped.isEmpty())
        return check;
    QSaveFile out(path);
    const bool written =
        out.open(QIODevice::WriteOnly) && out.write(kept) == kept.size() && out.commit();
    if (!written) {
        // The values are still in the file: the toolkit would decode them.
        check.writeFailed = true;
        check.readable = false;
    }
    return check;
}

QStringList guardSettingsFile(const QString &path, bool *writeFailed)
{
    const SettingsFileCheck check = checkSettingsFile(path);
    if (writeFailed)
        *writeFailed = check.writeFailed;
    return check.dropped;
}

bool guardSideFile(const QString &path)
{
    const SettingsFileCheck check = checkSettingsFile(path);
    noteRefusedFile(path, check.refusal);
    if (!check.dropped.isEmpty()) {
        noteGuardedFile("ids_fileignored", {path, check.dropped.join(QStringLiteral(", "))});
        if (check.writeFailed)
            noteGuardedFile("ids_filenotcleaned", {path});
    }
    return check.readable;
}

namespace {

struct GuardNotes
{
    std::mutex mutex;
    std::function<void(const QString &)> sink;
    QList<QPair<const char *, QStringList>> waiting;
    QSet<QString> given; // key and arguments of every note made
};

GuardNotes &guardNotes()
{
    static GuardNotes notes;
    return notes;
}

// The note's text in the language in force; the file names alone when the
// translations themselves could not be read.
QString noteText(const char *key, const QStringList &args)
{
    const QString text = i18nFormat(key, args);
    return text.isEmpty() ? args.join(QLatin1Char(' ')) : text;
}

} // namespace

void noteGuardedFile(const char *key, const QStringList &args)
{
    GuardNotes &notes = guardNotes();
    std::function<void(const QString &)> sink;
    {
        std::lock_guard<std::mutex> lock(notes.mutex);
        const QString id = QLatin1String(key) + QLatin1Char('\n') + args.join(QLatin1Char('\n'));
        if (notes.given.contains(id))
            return;
        notes.given.insert(id);
        if (!notes.sink) {
            notes.waiting.append({key, args});
            return;
        }
        sink = notes.sink;
    }
    sink(noteText(key, args));
}

void setGuardNoteSink(std::function<void(const QString &text)> sink)
{
    GuardNotes &notes = guardNotes();
    QList<QPair<const char *, QStringList>> waiting;
    {
        std::lock_guard<std::mutex> lock(notes.mutex);
        notes.sink = sink;
        if (sink)
            waiting.swap(notes.waiting);
    }
    for (const auto &note : qAsConst(waiting))
        sink(noteText(note.first, note.second));
}

void noteRefusedFile(const QString &path, FileRefusal refusal)
{
    if (refusal == FileRefusal::NotRegular)
        noteGuardedFile("ids_filenotregular", {path});
    else if (refusal == FileRefusal::TooLarge)
        noteGuardedFile("ids_filetoolarge",
                        {path, QString::number(maxReadFileBytes / (1024 * 1024))});
}

int storedArraySize(QSettings &store, const QString &array)
{
    const int stored = store.value(array + QStringLiteral("/size"), 0).toInt();
    if (stored <= 0)
        return 0;
    const int bound = std::min(stored, maxStoredArrayEntries);
    store.beginGroup(array);
    const QStringList groups = store.childGroups();
    store.endGroup();
    int highest = 0;
    for (const QString &g : groups) {
        bool ok = false;
        const int n = g.toInt(&ok);
        if (ok && n > highest && n <= bound)
            highest = n;
    }
    return highest;
}
