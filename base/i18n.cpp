/*
 * Fills a key-to-text map from XML language files and answers look-ups in it. loadI18n turns the
 * stored setting into a language code, and loadI18nFrom has parseI18nFile read that language's
 * file and then the English one. parseI18nFile gets its key and text pairs from readI18nEntries,
 * and i18nText and i18nFormat look them up later. The shared map must be created before it is
 * loaded: loading into a null map does nothing, and a look-up without a map gives an empty string.
 */
#include "base/i18n.h"

#include "base/appglobals.h"
#include "base/settingsguard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QXmlStreamReader>

I18nMap *i18nMap = nullptr;

void createI18nMap()
{
    if (!i18nMap)
        i18nMap = new I18nMap;
}

void destroyI18nMap()
{
    // References that i18nText returned from this map dangle after this. The pointer is reset so
    // later look-ups give the empty string and createI18nMap can build a new map.
    delete i18nMap;
    i18nMap = nullptr;
}

const LanguageRow languageTable[21] = {
    {"def", "Default"},
    {"en", "English"},
    {"ar", "Arabic (العربية)"},
    {"bg", "Bulgarian (Български)"},
    {"ca", "Catalan (Català)"},
    {"fr", "French (Français)"},
    {"de", "German (Deutsch)"},
    {"id", "Indonesian (Bahasa Indonesia)"},
    {"it", "Italian (Italiano)"},
    {"ja", "Japanese (日本語)"},
    {"ko", "Korean (한국어)"},
    {"pl", "Polish (Polski)"},
    {"pt", "Portuguese (Português)"},
    {"ptbr", "Portuguese Brazil (Português (Brasil))"},
    {"ru", "Russian (Русский)"},
    {"hans", "Simplified Chinese (简体中文)"},
    {"es", "Spanish (Español)"},
    {"th", "Thai (ไทย)"},
    {"hant", "Traditional Chinese (繁體中文)"},
    {"tr", "Turkish (Türkçe)"},
    {"uk", "Ukrainian (Українська)"},
};

// The match is exact and case-sensitive. The row number is the result, so "def" gives 0, and an
// unlisted or empty code gives -1.
int languageIndex(const QString &code)
{
    for (int i = 0; i < int(sizeof languageTable / sizeof languageTable[0]); ++i)
        if (code == QLatin1String(languageTable[i].code))
            return i;
    return -1;
}

QString i18nFolder()
{
    // The install folder, then into "i18n"; without that folder the files are
    // looked for in the install folder itself.
    QDir dir(installFolder());
    dir.cd(QStringLiteral("i18n"));
    return dir.absolutePath();
}

void loadI18nFrom(I18nMap *map, const QString &folder, const QString &code)
{
    // The chosen language goes in first and English then adds only the keys it lacks, so a partly
    // translated file still shows text everywhere English has it. For "en" itself a second pass
    // would add nothing.
    parseI18nFile(map, folder + QLatin1Char('/') + code + QStringLiteral(".xml"), 0);
    if (code != QLatin1String("en"))
        parseI18nFile(map, folder + QStringLiteral("/en.xml"), 1);
}

QString languageInForce(const QString &settingLang)
{
    // "def" is a row of the table but stands for no language of its own, so it is sent to the
    // system language just like an unknown or empty setting.
    const bool known = languageIndex(settingLang) >= 0;
    return (!known || settingLang == QLatin1String("def")) ? systemLanguageCode() : settingLang;
}

Qt::LayoutDirection languageLayoutDirection(const QString &code)
{
    return code == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

void loadI18n(I18nMap *map, const QString &settingLang)
{
    if (!map)
        return;
    loadI18nFrom(map, i18nFolder(), languageInForce(settingLang));
}

void loadI18n(I18nMap *map)
{
    // The language in force is the stored one, just read by the main window.
    loadI18n(map, QSettings().value(QStringLiteral("SettingLang")).toString());
}

namespace {

// One translation entry as read, before it is applied to the map.
struct I18nEntry
{
    QString key;
    QString text;
};

// The first element of one section name, while its direct children are read.
struct SectionRead
{
    const char *name;
    bool groups;         // "dialog": its "dlg" children open groups
    int depth = -1;      // depth of the section element; -1 before it is met
    bool done = false;   // its end was met: later elements of that name are ignored
    int groupDepth = -1; // depth of the open "dlg" group, -1 when none
    QString groupPrefix; // the group's id and a point
    QList<I18nEntry> entries;
};

} // namespace

bool readI18nEntries(QIODevice *device, QList<QPair<QString, QString>> *entries)
{
    // A streaming reader keeps no recursion, so however deep a file nests, the
    // stack stays flat; the entries apply only when the whole file is well-formed.
    SectionRead sections[] = {{"all", false}, {"string", false}, {"dialog", true}, {"menu", false}};
    const QString str = QStringLiteral("str");
    const QString dlg = QStringLiteral("dlg");
    const QString id = QStringLiteral("id");
    const QString val = QStringLiteral("val");
    QXmlStreamReader xml(device);
    // With namespace processing off, an undeclared prefix does not make the file malformed.
    xml.setNamespaceProcessing(false);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringRef name = xml.name();
            for (SectionRead &s : sections) {
                if (s.depth < 0) {
                    // A section may open at any depth, and only its first occurrence counts. The
                    // continue below keeps the opening element from being taken as its own child.
                    if (!s.done && name == QLatin1String(s.name))
                        s.depth = depth;
                    continue;
                }
                const QXmlStreamAttributes attributes = xml.attributes();
                if (depth == s.depth + 1) {
                    if (name == str)
                        s.entries.append(
                            {attributes.value(id).toString(), attributes.value(val).toString()});
                    else if (s.groups && name == dlg) {
                        s.groupDepth = depth;
                        s.groupPrefix = attributes.value(id).toString() + QLatin1Char('.');
                    }
                } else if (s.groupDepth >= 0 && depth == s.groupDepth + 1 && name == str) {
                    // Example: with the root at depth 0, dialog at 1, a dlg with id "open" at 2
                    // and a str with id "ok" at 3, the key becomes "open.ok". A str nested deeper
                    // than that is ignored.
                    s.entries.append({s.groupPrefix + attributes.value(id).toString(),
                                      attributes.value(val).toString()});
                }
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            // Lowered before the comparisons, so depth is again the value the closing element had
            // when it started, which is what groupDepth and s.depth recorded.
            --depth;
            for (SectionRead &s : sections) {
                if (s.groupDepth == depth)
                    s.groupDepth = -1;
                if (s.depth == depth) {
                    s.depth = -1;
                    s.done = true;
                }
            }
        }
    }
    // The loop also ends on a parse error, so this check is what tells a broken file from a
    // finished one. The caller's list is still untouched here.
    if (xml.hasError())
        return false;
    // Entries come out in the order of the sections array, not in file order, so menu entries
    // follow those of all, string and dialog.
    for (const SectionRead &s : sections)
        for (const I18nEntry &e : s.entries)
            entries->append({e.key, e.text});
    return true;
}

void parseI18nFile(I18nMap *map, const QString &path, int mode)
{
    if (!map)
        return;
    // Only a regular file of bounded size is read: a pipe in its place is not
    // waited on (the user hears of it once the window is up).
    QByteArray text;
    const FileRefusal refusal = readRegularFile(path, maxReadFileBytes, &text);
    noteRefusedFile(path, refusal);
    if (refusal != FileRefusal::None)
        return;
    // The buffer reads text in place, so text has to outlive it.
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    QList<QPair<QString, QString>> entries;
    if (!readI18nEntries(&file, &entries))
        return;
    // Mode 0 inserts every pair. Mode 1 tests the map as it goes, so it keeps what an earlier file
    // set, and of duplicate keys within this file the first one stays.
    for (const auto &e : qAsConst(entries)) {
        if (mode == 0)
            map->insert(e.first, e.second);
        else if (!map->contains(e.first))
            map->insert(e.first, e.second);
    }
}

QString languageCodeForLocale(const QLocale &locale)
{
    static const struct
    {
        QLocale::Language language;
        const char *code;
    } table[] = {
        {QLocale::Arabic, "ar"},  {QLocale::Bulgarian, "bg"}, {QLocale::Catalan, "ca"},
        {QLocale::French, "fr"},  {QLocale::German, "de"},    {QLocale::Indonesian, "id"},
        {QLocale::Italian, "it"}, {QLocale::Japanese, "ja"},  {QLocale::Korean, "ko"},
        {QLocale::Polish, "pl"},  {QLocale::Russian, "ru"},   {QLocale::Spanish, "es"},
        {QLocale::Thai, "th"},    {QLocale::Turkish, "tr"},   {QLocale::Ukrainian, "uk"},
    };
    const QLocale::Language language = locale.language();
    const QLocale::Country country = locale.country();
    // Chinese and Portuguese each have two files, so the country decides before the table is
    // searched. Chinese outside the three listed countries gives "hans", and Portuguese outside
    // Brazil gives "pt". A language missing from the table ends as "en".
    if (language == QLocale::Chinese) {
        const bool traditional =
            country == QLocale::HongKong || country == QLocale::Macau || country == QLocale::Taiwan;
        return QLatin1String(traditional ? "hant" : "hans");
    }
    if (language == QLocale::Portuguese)
        return QLatin1String(country == QLocale::Brazil ? "ptbr" : "pt");
    for (const auto &row : table)
        if (row.language == language)
            return QLatin1String(row.code);
    return QStringLiteral("en");
}

QString systemLanguageCode()
{
    return languageCodeForLocale(QLocale::system());
}

// Returns a reference into the map or to the shared empty string, so it must not be kept across a
// reload or destroyI18nMap. A missing key gives empty text, not the key.
const QString &i18nText(const I18nMap *map, const char *key)
{
    // Created once on first use; thread-safe as a function-local static.
    static const QString empty;
    if (!map || !key)
        return empty;
    const auto it = map->constFind(QString::fromUtf8(key));
    return it == map->constEnd() ? empty : it.value();
}

const QString &i18nText(const char *key)
{
    return i18nText(i18nMap, key);
}

// Replaces printf-style placeholders in order with ready-made text; flags, width and precision are
// skipped, not applied. "%d of %5.1f%%" with "3" and "7" gives "3 of 7%". Inserted text is not
// scanned again, so a percent sign inside an argument is harmless.
QString fillPlaceholders(const QString &text, const QStringList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        if (text.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        int j = i + 1;
        // A space counts as a flag, so a literal percent sign before a word must be written as %%:
        // "50% done" with the argument "x" would give "50xone".
        while (j < text.size() && QStringLiteral("-+ #0").contains(text.at(j)))
            ++j;
        while (j < text.size() && text.at(j).isDigit())
            ++j;
        if (j < text.size() && text.at(j) == QLatin1Char('.')) {
            ++j;
            while (j < text.size() && text.at(j).isDigit())
                ++j;
        }
        while (j < text.size() && QStringLiteral("hlLqjzt").contains(text.at(j)))
            ++j;
        if (j < text.size() && QStringLiteral("sdiuxXfFeEgGcS").contains(text.at(j)) &&
            next < args.size()) {
            out += args.at(next++);
            i = j;
        } else {
            // Only the percent sign is copied and i stays put, so the next passes copy the rest
            // and a placeholder without an argument appears as written.
            out += c;
        }
    }
    return out;
}

QString i18nFormat(const char *key, const QStringList &args)
{
    // A missing key gives an empty pattern, so the result is empty and the arguments are dropped.
    return fillPlaceholders(i18nText(key), args);
}
