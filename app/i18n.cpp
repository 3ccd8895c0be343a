/*
 * Owns the process-wide map of display texts, looks texts up by key and puts arguments into
 * printf-style texts. The map is published through a global that the one-argument lookup reads,
 * and i18nFormat passes that lookup's result to fillPlaceholders.
 */
#include "app/i18n.h"

I18nMap *i18nMap = nullptr;

void createI18nMap()
{
    if (!i18nMap)
        i18nMap = new I18nMap;
}

void destroyI18nMap()
{
    delete i18nMap;
    // With the pointer back at null, later lookups give the empty text and createI18nMap can build
    // a new map.
    i18nMap = nullptr;
}

void loadI18n(I18nMap *) {}

void parseI18nFile(I18nMap *, const QString &, int) {}

QString systemLanguageCode() { return QStringLiteral("en"); }

const QString &i18nText(const I18nMap *map, const char *key)
{
    // Static because the function returns a reference that must outlive the call. A found text is
    // likewise a reference into the map and lasts only as long as its entry.
    static const QString empty;
    if (!map || !key)
        return empty;
    const auto it = map->constFind(QString::fromUtf8(key));
    return it == map->constEnd() ? empty : it.value();
}

const QString &i18nText(const char *key) { return i18nText(i18nMap, key); }

QString fillPlaceholders(const QString &text, const QStringList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A "%" at the very end is copied as it is, which also keeps text.at(i + 1) below in
        // range.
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
        if (j < text.size() && QStringLiteral("sdiuxXfFeEgGcS").contains(text.at(j))
            && next < args.size()) {
            // Width and precision are skipped, not applied: "%.2f mm" with "1.50" gives "1.50 mm".
            // The scan resumes after the conversion letter, so a "%" inside an argument is not
            // expanded.
            out += args.at(next++);
            i = j;
        } else {
            // Only the "%" is copied here; the following passes copy the rest, so the placeholder
            // stays as written.
            out += c;
        }
    }
    return out;
}

QString i18nFormat(const char *key, const QStringList &args)
{
    return fillPlaceholders(i18nText(key), args);
}
