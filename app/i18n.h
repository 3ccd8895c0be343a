#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The process-wide translation map: text key -> display text. Keys are plain
// ("ids_zoom") or a dialog id and an item id joined by a point ("IDD_CALIBRATE.pm").
using I18nMap = QMap<QString, QString>;

// The published map (null before createI18nMap).
extern I18nMap *i18nMap;

void createI18nMap();
void destroyI18nMap();
void loadI18n(I18nMap *map);
// mode 0 overwrites existing keys, mode 1 only fills missing ones.
void parseI18nFile(I18nMap *map, const QString &path, int mode);
QString systemLanguageCode();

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
