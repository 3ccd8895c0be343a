/*
 * Supplies the program's identity strings and display-size globals, and works out the program and
 * install folders. The two test overrides are read on every call, so isFirm and installFolder
 * follow them through firmName and programFolder without any refresh.
 */
#include "base/appglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

#ifndef OSTREL_FIRM_NAME
#define OSTREL_FIRM_NAME "Harbeck"
#endif

const char *productName()
{
    return "Ostrel";
}
namespace {
const char *firmOverride = nullptr;
} // namespace

const char *firmName()
{
    return firmOverride ? firmOverride : OSTREL_FIRM_NAME;
}

bool isFirm(const char *name)
{
    return name && qstrcmp(firmName(), name) == 0;
}

void setFirmNameForTesting(const char *name)
{
    // Only the pointer is stored, so the string must stay alive until the override is replaced or
    // cleared with null.
    firmOverride = name;
}
const char *webAddress()
{
    return "harbeck-imaging.example";
}
const char *versionString()
{
    return "1.2";
}
const char *buildString()
{
    return "31631.20260606";
}
const char *aboutCompanyText()
{
    return "";
}
const char *cameraSdkLibName()
{
    return "kelvo";
}
const char *netCameraSdkLibName()
{
    return "dorvi";
}
const char *dshowModelNameA()
{
    return "ZORVA-A";
}
const char *dshowModelNameB()
{
    return "ZORVA-B";
}
const char *dshowModelNameP()
{
    return "ZORVA-P";
}

int languageCount = 21;
int zoomStepCount = 13;
const int zoomSteps[13] = {10, 15, 20, 25, 33, 50, 67, 75, 100, 150, 200, 300, 400};
int screenDpi = 96;
int toolIconSize = 22;
int bigButtonSize = 48;

int dpiScale(int value)
{
    // The product is taken in 64 bits so a large value cannot overflow it. Rounding works on the
    // magnitude: at 144 dpi, 5 gives 720, plus 48 is 768, divided by 96 is 8, and -5 gives -8.
    const long long num = static_cast<long long>(value) * screenDpi;
    const long long half = 48;
    return static_cast<int>(num >= 0 ? (num + half) / 96 : -((-num + half) / 96));
}

static QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

void setProgramFolderForTesting(const QString &folder)
{
    programFolderOverride() = folder;
}

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

QString installFolder()
{
    // The parent of the program folder, by path; a folder without a parent (the
    // root) is its own install folder.
    const QString folder = QDir::cleanPath(programFolder());
    if (QDir(folder).isRoot())
        return folder;
    return QFileInfo(folder).path();
}
