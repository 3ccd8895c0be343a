/*
 * Composes save paths from a rule: base folder, optional dated sub-folder, prefix, stem and
 * extension. nextFilePath makes the folder, takes the stem, advances the counter and then looks
 * for a free name; examplePath joins the same pieces without touching the disk or the rule. Folder
 * and stem come from the same moment, so they agree even around midnight.
 */
#include "app/savenaming.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cstdint>

namespace {

// Indexed by rule number, so the order gives stored settings their meaning; counterRule must stay
// the index just past the last form.
const char *const timestampForms[] = {
    "yyMMddHHmmss",
    "yyyyMMddHHmmss",
    "yy-MM-dd-HH-mm-ss",
    "yyyy-MM-dd-HH-mm-ss",
};
constexpr int counterRule = 4;

QString counterText(int number)
{
    // Four digits are a minimum width: 7 gives 0007, and 12345 stays 12345.
    return QString::asprintf("%04d", number);
}

} // namespace

QString SaveNaming::subPathFor(int subPath, const QDate &date)
{
    switch (subPath) {
    case 1:
        return QStringLiteral("/") + date.toString(QStringLiteral("yyMMdd"));
    case 2:
        return QStringLiteral("/") + date.toString(QStringLiteral("yy")) + QStringLiteral("/") +
               date.toString(QStringLiteral("MM")) + QStringLiteral("/") +
               date.toString(QStringLiteral("dd"));
    default:
        return QString();
    }
}

QString SaveNaming::stemFor(int rules, const QDateTime &now, int number)
{
    if (rules >= 0 && rules < counterRule)
        return now.toString(QLatin1String(timestampForms[rules]));
    if (rules == counterRule)
        return counterText(number);
    return QString();
}

QString SaveNaming::exampleStem(int rules, const QDateTime &now, int number)
{
    if (rules >= 0 && rules <= counterRule)
        return stemFor(rules, now, number);
    return QStringLiteral("0001");
}

QString SaveNaming::extensionFor(bool video, int type)
{
    if (video)
        return type == 0 ? QStringLiteral(".mp4") : QStringLiteral(".ser");
    switch (type) {
    case 1:
        return QStringLiteral(".png");
    case 2:
        return QStringLiteral(".tif");
    case 3:
        return QStringLiteral(".fits");
    default:
        return QStringLiteral(".jpg");
    }
}

int SaveNaming::advancedCounter(int number, int inc)
{
    // Summed in 64 bits because int overflow is undefined: 2147483647 + 1 is held exactly here and
    // comes back as INT_MAX.
    const int64_t next = int64_t(number) + int64_t(inc);
    if (next > INT_MAX)
        return INT_MAX;
    if (next < INT_MIN)
        return INT_MIN;
    return int(next);
}

QString SaveNaming::safePrefix(const QString &prefix)
{
    QString safe = prefix;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return safe;
}

QString SaveNaming::uniqueFileName(const QString &base, const QString &extension)
{
    QString candidate = base + extension;
    // With a.jpg and a(1).jpg present the result is a(2).jpg. The file is not created here, so a
    // second call with the same base before the caller writes it returns the same name.
    for (qint64 i = 1; QFileInfo::exists(candidate); ++i)
        candidate =
            base + QStringLiteral("(") + QString::number(i) + QStringLiteral(")") + extension;
    return candidate;
}

QString SaveNaming::nextFilePath(SaveNamingRule &rule, bool video, const QDateTime &now)
{
    const QString folder = rule.path + subPathFor(rule.subPath, now.date());
    // An empty folder is refused, because the slash added below would turn it into the root.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    // The stem is taken before the counter moves: number 7 with inc 1 names 0007 and leaves 8 in
    // the rule.
    const QString stem = stemFor(rule.rules, now, rule.number);
    if (rule.rules == counterRule)
        rule.number = advancedCounter(rule.number, rule.inc);
    const QString base = folder + QStringLiteral("/") + safePrefix(rule.prefix) + stem;
    return uniqueFileName(base, extensionFor(video, rule.type));
}

QString SaveNaming::examplePath(const SaveNamingRule &rule, bool video, const QDateTime &now)
{
    return rule.path + subPathFor(rule.subPath, now.date()) + QStringLiteral("/") +
           safePrefix(rule.prefix) + exampleStem(rule.rules, now, rule.number) +
           extensionFor(video, rule.type);
}
