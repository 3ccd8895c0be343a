#pragma once

#include "base/shelltypes.h"

#include <QDateTime>
#include <QString>

// The naming rule of files written without asking for a name: base folder, dated
// sub-folder, prefix, a timestamp or counter stem, the extension of the file type,
// and "(1)", "(2)", ... until the name is free. Pure: the moment is passed in, and
// the only outside effects are making the folder and testing names for existence,
// so it may run on any thread.
class SaveNaming
{
public:
    // Appended to the base folder: 1 "/yyMMdd", 2 "/yy/MM/dd", any other value nothing.
    static QString subPathFor(int subPath, const QDate &date);
    // Stem of rules 0-3 (timestamps) or 4 (number as "%04d"); other values are empty.
    static QString stemFor(int rules, const QDateTime &now, int number);
    // The stem the example line shows: as stemFor, other values "0001".
    static QString exampleStem(int rules, const QDateTime &now, int number);
    // Image: 1 ".png", 2 ".tif", 3 ".fits", else ".jpg"; video: 0 ".mp4", else ".ser".
    static QString extensionFor(bool video, int type);
    // number + inc, saturated to the int range so the counter never wraps around.
    static int advancedCounter(int number, int inc);
    // The prefix as part of one file name: path separators become '_', so a prefix
    // cannot reach outside the chosen folder.
    static QString safePrefix(const QString &prefix);
    // base + extension, else base + "(i)" + extension for the first i from 1 that
    // names neither a file nor a folder.
    static QString uniqueFileName(const QString &base, const QString &extension);

    // The next free file of the rule at the given moment. Makes the folder with its
    // missing parents; when that fails the result is empty and the rule unchanged.
    // Under rule 4 advances rule.number by rule.inc once.
    static QString nextFilePath(SaveNamingRule &rule, bool video, const QDateTime &now);
    // The example line: folder, prefix, example stem and extension (no side effects).
    static QString examplePath(const SaveNamingRule &rule, bool video, const QDateTime &now);
};

// The two rules the shell hands to a save panel: image first, then video.
struct SaveNamingPair
{
    SaveNamingRule image;
    SaveNamingRule video;
};
