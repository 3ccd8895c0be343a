#pragma once

#include <QString>

// Identity of the program: every other part takes these values from here.
const char *productName();
const char *firmName();
// Whether the built-in organisation name is name (the editions' panels follow it).
bool isFirm(const char *name);
// Tests: the organisation name to answer instead of the built-in one (null restores).
void setFirmNameForTesting(const char *name);
const char *webAddress();
const char *versionString();
const char *buildString();
const char *aboutCompanyText();
const char *cameraSdkLibName();
const char *netCameraSdkLibName();
const char *dshowModelNameA();
const char *dshowModelNameB();
const char *dshowModelNameP();

// Process-wide values written once by main() before the main window exists.
extern int languageCount;
extern int zoomStepCount;
extern const int zoomSteps[13];
extern int screenDpi;
extern int toolIconSize;
extern int bigButtonSize;

// value * screenDpi / 96, to the nearest integer, halves away from zero.
int dpiScale(int value);

// The folder of the running program (the libraries are loaded from it) and the
// install folder, its parent (splash, i18n/, help/). Tests may point the program
// folder elsewhere; an empty path restores the real one.
QString programFolder();
QString installFolder();
void setProgramFolderForTesting(const QString &folder);
