#pragma once

#include <QIODevice>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// The process-wide translation map: text key -> display text. Keys are plain
// ("ids_zoom") or a dialog id and an item id joined by a point ("IDD_CALIBRATE.pm").
using I18nMap = QMap<QString, QString>;

// The published map (null before createI18nMap).
extern I18nMap *i18nMap;

// One selectable language: its code (the stem of its translation file, or "def"
// for the system language) and its display name in UTF-8.
struct LanguageRow
{
    const char *code;
    const char *name;
};
// languageCount rows, "def" first.
extern const LanguageRow languageTable[21];
// The row whose code equals code exactly (case-sensitive), or -1.
int languageIndex(const QString &code);

void createI18nMap();
void destroyI18nMap();
// Fills the map for a stored language setting: "def" (or any code not in the
// table) follows the system language; English fills every key the chosen language
// lacks. The files are looked for in i18nFolder().
void loadI18n(I18nMap *map, const QString &settingLang);
// loadI18n with the stored language setting ("SettingLang").
void loadI18n(I18nMap *map);
// The language code in force for a stored language setting: the setting itself, or
// the system language for "def" and for any code not in the table.
QString languageInForce(const QString &settingLang);
// The layout direction of a language-table code: right to left for Arabic.
Qt::LayoutDirection languageLayoutDirection(const QString &code);
// The same passes for an explicit language code and folder.
void loadI18nFrom(I18nMap *map, const QString &folder, const QString &code);
// The install folder's "i18n" folder; the install folder itself when that is missing.
QString i18nFolder();
// mode 0 overwrites existing keys, mode 1 only fills missing ones. A missing,
// unreadable or malformed file leaves the map unchanged.
void parseI18nFile(I18nMap *map, const QString &path, int mode);
// The entries of one translation document in the order they apply (sections all,
// string, dialog, menu; entries in document order). False, with nothing added,
// when the document is not well-formed.
bool readI18nEntries(QIODevice *device, QList<QPair<QString, QString>> *entries);
// The language-table code of the system locale, or of the given locale.
QString systemLanguageCode();
QString languageCodeForLocale(const QLocale &locale);

// The key's text, or one shared empty text when the key (or the map) is missing.
const QString &i18nText(const I18nMap *map, const char *key);
const QString &i18nText(const char *key);

// Fills the printf-style placeholders of a translated text (%s, %d, %u, %ld, %lld,
// %f, %.2f, ... and %%) with args in order, treating the translation as plain text:
// a placeholder without an argument stays as it is written, so a stray "%s" in a
// translation never reads memory or crashes.
QString fillPlaceholders(const QString &text, const QStringList &args);
// fillPlaceholders(i18nText(key), args).
QString i18nFormat(const char *key, const QStringList &args);
