#include "base/i18n.h"

#include "base/appglobals.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSettings>

I18nMap *i18nMap = nullptr;

void createI18nMap()
{
    if (!i18nMap)
        i18nMap = new I18nMap;
}

void destroyI18nMap()
{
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
    parseI18nFile(map, folder + QLatin1Char('/') + code + QStringLiteral(".xml"), 0);
    if (code != QLatin1String("en"))
        parseI18nFile(map, folder + QStringLiteral("/en.xml"), 1);
}

void loadI18n(I18nMap *map, const QString &settingLang)
{
    if (!map)
        return;
    const bool known = languageIndex(settingLang) >= 0;
    const QString code =
        (!known || settingLang == QLatin1String("def")) ? systemLanguageCode() : settingLang;
    loadI18nFrom(map, i18nFolder(), code);
}

void loadI18n(I18nMap *map)
{
    // The language in force is the stored one, just read by the main window.
    loadI18n(map, QSettings().value(QStringLiteral("SettingLang")).toString());
}

namespace {

void addEntry(I18nMap *map, const QString &key, const QString &text, int mode)
{
    if (mode == 0)
        map->insert(key, text);
    else if (!map->contains(key))
        map->insert(key, text);
}

// The "str" children of a section; under "dialog" also the "dlg" groups.
void readSection(I18nMap *map, const QDomElement &section, bool withGroups, int mode)
{
    const QString str = QStringLiteral("str");
    const QString id = QStringLiteral("id");
    const QString val = QStringLiteral("val");
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == str) {
            addEntry(map, e.attribute(id), e.attribute(val), mode);
        } else if (withGroups && e.tagName() == QLatin1String("dlg")) {
            const QString group = e.attribute(id) + QLatin1Char('.');
            for (QDomElement s = e.firstChildElement(str); !s.isNull();
                 s = s.nextSiblingElement(str))
                addEntry(map, group + s.attribute(id), s.attribute(val), mode);
        }
    }
}

} // namespace

void parseI18nFile(I18nMap *map, const QString &path, int mode)
{
    if (!map)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    const bool ok = doc.setContent(&file, false);
    file.close();
    if (!ok)
        return;
    static const struct
    {
        const char *name;
        bool groups;
    } sections[] = {{"all", false}, {"string", false}, {"dialog", true}, {"menu", false}};
    for (const auto &s : sections) {
        // The first element of that name anywhere in the document, in document order.
        const QDomNodeList found = doc.elementsByTagName(QLatin1String(s.name));
        if (!found.isEmpty())
            readSection(map, found.item(0).toElement(), s.groups, mode);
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
            out += c;
        }
    }
    return out;
}

QString i18nFormat(const char *key, const QStringList &args)
{
    return fillPlaceholders(i18nText(key), args);
}
