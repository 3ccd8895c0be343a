/*
 * Sorts cameras into known ones, families and models by looking for vendor and product identifiers
 * inside their display names. The tables start from built-in entries, are extended from an ini
 * file, and are shared through program(). The searches are case-sensitive and the identifiers
 * lower-case, so display names must carry theirs in lower case to be found.
 */
#include "camera/directshow/scmosidtables.h"

#include "base/appglobals.h"
#include "base/settingsguard.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {

// The position here is also the index into models and the number modelOf casts to ScmosModel, so
// the three orders must agree.
const char *const modelKeys[scmosModelCount] = {"M1A", "M1B", "M2A", "M3A", "M3B",
                                                "M4A", "M5A", "M6A", "M7A"};

bool isIdentifier(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^vid_[0-9a-f]{4}&pid_[0-9a-f]{4}$"));
    return form.match(text).hasMatch();
}

QStringList identifiers(const QVariant &value)
{
    QStringList out;
    // Malformed entries are skipped without notice and the rest of the list still counts.
    // Surrounding blanks are trimmed, but upper-case letters make an entry invalid.
    for (const QString &item : value.toStringList()) {
        const QString id = item.trimmed();
        if (isIdentifier(id))
            out << id;
    }
    return out;
}

} // namespace

QString ScmosIdTables::identifier(uint16_t vendor, uint16_t product)
{
    // Zero-padded to four lower-case digits, the form isIdentifier demands: product 0x0f31 gives
    // pid_0f31.
    return QString::asprintf("vid_%04x&pid_%04x", unsigned(vendor), unsigned(product));
}

ScmosIdTables ScmosIdTables::placeholders()
{
    ScmosIdTables t;
    // Placeholders: the simulated cameras' identifiers (vendor fff0).
    t.knownCameras = {{0xfff0, 0x0f31}, {0xfff0, 0x0f34}, {0xfff0, 0x0f35}, {0xfff0, 0x0f25},
                      {0xfff0, 0x0f36}, {0xfff0, 0x0f3a}, {0xfff0, 0x0f3b}, {0xfff0, 0x0f3c},
                      {0xfff0, 0x0f3d}, {0xfff0, 0x0f3e}, {0xfff0, 0x0f3f}, {0xfff0, 0x0f40},
                      {0xfff0, 0x0f41}, {0xfff0, 0x0f42}};
    t.family4 = identifier(0xfff0, 0x0f34);
    t.family5 = QStringList{identifier(0xfff0, 0x0f35), identifier(0xfff0, 0x0f25)};
    t.family6 = QStringList{identifier(0xfff0, 0x0f36)};
    const uint16_t modelPids[scmosModelCount] = {0x0f3a, 0x0f3b, 0x0f3c, 0x0f3d, 0x0f3e,
                                                 0x0f3f, 0x0f40, 0x0f41, 0x0f42};
    // Appends one list per model, which placeholdersWith relies on when it indexes models up to
    // scmosModelCount.
    for (uint16_t pid : modelPids)
        t.models.append(QStringList{identifier(0xfff0, pid)});
    t.secondVendor = QStringLiteral("vid_fff1");
    return t;
}

ScmosIdTables ScmosIdTables::placeholdersWith(const QString &iniPath)
{
    ScmosIdTables t = placeholders();
    // A missing file leaves the placeholders; a damaged one is guarded like the
    // settings store (a note for the user, the placeholders when it cannot be read).
    if (iniPath.isEmpty() || !QFileInfo::exists(iniPath) || !guardSideFile(iniPath))
        return t;
    QSettings ini(iniPath, QSettings::IniFormat);
    // Entries are two hexadecimal numbers joined by a colon, such as fff0:0f50. value() yields an
    // empty string for an absent part, so an entry without a colon fails the conversion instead of
    // reading past the list. Numbers above FFFF are refused before the cast could cut them.
    for (const QString &item : ini.value(QStringLiteral("known/pairs")).toStringList()) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        bool okV = false, okP = false;
        const uint vendor = parts.value(0).toUInt(&okV, 16);
        const uint product = parts.value(1).toUInt(&okP, 16);
        if (parts.size() == 2 && okV && okP && vendor <= 0xFFFF && product <= 0xFFFF)
            t.knownCameras.append({uint16_t(vendor), uint16_t(product)});
    }
    // Family 4 holds a single identifier, so the first valid one replaces the built-in; the lists
    // below are extended and keep theirs.
    const QStringList f4 = identifiers(ini.value(QStringLiteral("family4/id")));
    if (!f4.isEmpty())
        t.family4 = f4.front();
    t.family5 << identifiers(ini.value(QStringLiteral("family5/ids")));
    t.family6 << identifiers(ini.value(QStringLiteral("family6/ids")));
    for (int m = 0; m < scmosModelCount; ++m)
        t.models[m] << identifiers(
            ini.value(QStringLiteral("models/") + QLatin1String(modelKeys[m])));
    // This is a vendor part alone, without a product, hence its own pattern. A malformed value
    // keeps the built-in.
    const QString vendor = ini.value(QStringLiteral("vendor/second")).toString().trimmed();
    static const QRegularExpression vendorForm(QStringLiteral("^vid_[0-9a-f]{4}$"));
    if (vendorForm.match(vendor).hasMatch())
        t.secondVendor = vendor;
    return t;
}

const ScmosIdTables &ScmosIdTables::program()
{
    // Built on the first call and kept until the program ends, so later changes to the variable or
    // the file have no effect. The variable takes precedence over the file in the program folder.
    static const ScmosIdTables tables = [] {
        QString path = qEnvironmentVariable("OSTREL_SCMOS_IDS");
        if (path.isEmpty())
            path = programFolder() + QStringLiteral("/scmos-ids.ini");
        return placeholdersWith(path);
    }();
    return tables;
}

bool ScmosIdTables::isKnownCamera(const QString &displayName) const
{
    for (const auto &pair : knownCameras)
        if (displayName.contains(identifier(pair.first, pair.second)))
            return true;
    return false;
}

int ScmosIdTables::familyOf(const QString &displayName) const
{
    // The order of the tests decides when a name matches several families: 4 wins over 5, and 5
    // over 6. An empty identifier is excluded because contains() is true for an empty string.
    // Family 3 is the fallback, also for cameras in none of the tables.
    if (!family4.isEmpty() && displayName.contains(family4))
        return 4;
    for (const QString &id : family5)
        if (displayName.contains(id))
            return 5;
    if (isExtendedFamilyPath(displayName))
        return 6;
    return 3;
}

ScmosModel ScmosIdTables::modelOf(const QString &displayName) const
{
    // The first match wins, so an identifier listed under two models belongs to the earlier one.
    for (int m = 0; m < models.size() && m < scmosModelCount; ++m)
        for (const QString &id : models[m])
            if (displayName.contains(id))
                return ScmosModel(m);
    return ScmosModel::None;
}

bool ScmosIdTables::isExtendedFamilyPath(const QString &displayName) const
{
    for (const QString &id : family6)
        if (displayName.contains(id))
            return true;
    return false;
}

bool ScmosIdTables::hasSecondVendorId(const QString &displayName) const
{
    // Without the empty check, an empty vendor would match any display name.
    return !secondVendor.isEmpty() && displayName.contains(secondVendor);
}
