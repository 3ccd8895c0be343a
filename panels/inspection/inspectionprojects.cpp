/*
 * Keeps inspection projects as folders with an INI file and numbered training images. Names given
 * by callers pass through projectFolder and typeFolder, which return an empty path for an unusable
 * name; the methods that write, count or save turn that into false or -1. readProjects accepts two
 * forms of the type list, while writeProject writes the array form. The object holds just the root
 * path, so its methods look at the disk afresh.
 */
#include "panels/inspection/inspectionprojects.h"

#include "base/appglobals.h"
#include "base/settingsguard.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>

#include <limits>

namespace {

const QString ProjectGroup = QStringLiteral("Project");
const QString ModelFileName = QStringLiteral("Cls.korrinmodel");

const QRegularExpression &trainingPattern()
{
    // Group 1 is the time stamp and group 2 the image number, which saveTrainingImage reads back.
    // The number may have more than four digits, so 10000 still matches.
    static const QRegularExpression re(QStringLiteral("^(\\d{14})_(\\d+)\\.png$"));
    return re;
}

QString projectFileName()
{
    return QString::fromUtf8(productName()) + QStringLiteral(".ini");
}

// A colour from its stored name; an empty or unusable name gives the type's own.
QColor colourFrom(const QString &type, const QString &name)
{
    const QColor c(name);
    return !name.isEmpty() && c.isValid() ? c : InspectionProjects::defaultColour(type);
}

} // namespace

InspectionProjects::InspectionProjects(const QString &root) : m_root(QDir::cleanPath(root)) {}

QString InspectionProjects::defaultRoot()
{
    // An empty variable counts as an unset one.
    const QString chosen = qEnvironmentVariable("OSTREL_PROJECT_ROOT");
    return chosen.isEmpty() ? programFolder() : chosen;
}

bool InspectionProjects::isProjectName(const QString &name)
{
    // A folder whose name starts with a point is hidden, and never listed.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool InspectionProjects::isTypeName(const QString &type)
{
    if (type.isEmpty() || type.startsWith(QLatin1Char('/')) || type.contains(QChar(0)))
        return false;
    // split keeps empty parts, so a doubled or trailing slash is refused: "N//A" gives "N", "" and
    // "A".
    for (const QString &part : type.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

QColor InspectionProjects::defaultColour(const QString &type)
{
    if (type == QLatin1String("PASS"))
        return QColor(Qt::green);
    if (type == QLatin1String("NG"))
        return QColor(Qt::red);
    if (type == QLatin1String("N/A"))
        return QColor(255, 170, 0);
    return QColor(Qt::white);
}

bool InspectionProjects::isTrainingImageName(const QString &fileName)
{
    return trainingPattern().match(fileName).hasMatch();
}

bool InspectionProjects::insideRoot(const QString &path) const
{
    const QString clean = QDir::cleanPath(path);
    // The slash after the root keeps out siblings that share its prefix: with root /data/p,
    // /data/p2/x fails and /data/p/x passes.
    return clean.startsWith(m_root + QLatin1Char('/')) && clean.size() > m_root.size() + 1;
}

QString InspectionProjects::projectFolder(const QString &name) const
{
    if (!isProjectName(name))
        return QString();
    const QString path = m_root + QLatin1Char('/') + name;
    return insideRoot(path) ? path : QString();
}

QString InspectionProjects::projectFile(const QString &name) const
{
    const QString folder = projectFolder(name);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + projectFileName();
}

QString InspectionProjects::typeFolder(const QString &project, const QString &type) const
{
    const QString folder = projectFolder(project);
    if (folder.isEmpty() || !isTypeName(type))
        return QString();
    const QString path = folder + QLatin1Char('/') + type;
    // The cleaned path is only compared, not returned; the type "N/A" in project Lot gives the
    // nested folder Lot/N/A.
    return QDir::cleanPath(path).startsWith(folder + QLatin1Char('/')) ? path : QString();
}

QString InspectionProjects::defaultModelPath(const QString &name) const
{
    const QString folder = projectFolder(name);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + ModelFileName;
}

ProjectMap InspectionProjects::readProjects() const
{
    ProjectMap projects;
    const QDir root(m_root);
    if (!root.exists())
        return projects;
    const QStringList folders =
        root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &folder : folders) {
        const QString file = root.filePath(folder) + QLatin1Char('/') + projectFileName();
        // A damaged project file is guarded like the settings store: the user
        // hears of it, and one that cannot be read safely is left out.
        if (!QFileInfo::exists(file) || !guardSideFile(file))
            continue;
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(ProjectGroup);
        QString name = ini.value(QStringLiteral("nameSpace")).toString();
        if (!isProjectName(name))
            name = folder;
        projectInfo info;
        // An array written by beginWriteArray has a size key; a plain TypeList value holds only
        // names, so its types take their default colours.
        if (ini.contains(QStringLiteral("TypeList/size"))) {
            // The count comes from the file: only the entries that exist are read.
            const int size = ini.beginReadArray(QStringLiteral("TypeList"));
            for (int i = 0; i < size; ++i) {
                ini.setArrayIndex(i);
                // The first missing entry ends the loop, so an oversized stored count costs one
                // lookup, not a long run; endArray still follows the break.
                if (!ini.contains(QStringLiteral("type")))
                    break;
                const QString type = ini.value(QStringLiteral("type")).toString();
                if (isTypeName(type))
                    info.typeColours[type] =
                        colourFrom(type, ini.value(QStringLiteral("color")).toString());
            }
            ini.endArray();
        } else {
            for (const QString &type : ini.value(QStringLiteral("TypeList")).toStringList())
                if (isTypeName(type))
                    info.typeColours[type] = defaultColour(type);
        }
        info.saveRect = ini.value(QStringLiteral("saveRect")).toRect();
        info.modelPath = ini.value(QStringLiteral("modelPath")).toString();
        ini.endGroup();
        projects[name] = info;
    }
    return projects;
}

bool InspectionProjects::writeProject(
    const QString &name, const QHash<QString, QColor> &types, const QRect &saveRect,
    const QString &modelPath, const std::function<void(const QString &file)> &cameraSave) const
{
    // Every name is checked before anything is made, and every type folder is made
    // before anything is written: a name or folder that fails leaves no half project.
    const QString folder = projectFolder(name);
    if (folder.isEmpty())
        return false;
    QStringList typePaths;
    // typeFolder only computes a path, so this loop can refuse a bad type while the disk is still
    // untouched.
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        typePaths << typeFolder(name, it.key());
        if (typePaths.last().isEmpty())
            return false;
    }
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &typePath : qAsConst(typePaths))
        if (!QDir().mkpath(typePath))
            return false;
    // The toolkit reads an existing file before it writes it back.
    const QString file = projectFile(name);
    if (!guardSideFile(file))
        return false;
    // The callback gets the file before the settings object below is created, and that object
    // changes only keys in its own group, so the camera's group stays.
    if (cameraSave)
        cameraSave(file);
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(ProjectGroup);
    ini.setValue(QStringLiteral("nameSpace"), name);
    // Removing the key drops both a plain list and the entries of a longer earlier array; going
    // from 4 types to 2 would otherwise leave entries 3 and 4 in the file.
    ini.remove(QStringLiteral("TypeList"));
    ini.beginWriteArray(QStringLiteral("TypeList"), types.size());
    QStringList names = types.keys();
    names.sort(); // the same file for the same project
    for (int i = 0; i < names.size(); ++i) {
        ini.setArrayIndex(i);
        ini.setValue(QStringLiteral("type"), names.at(i));
        ini.setValue(QStringLiteral("color"), types.value(names.at(i)).name(QColor::HexRgb));
    }
    ini.endArray();
    ini.setValue(QStringLiteral("saveRect"), saveRect);
    ini.setValue(QStringLiteral("modelPath"), modelPath);
    ini.endGroup();
    // sync writes the pending changes now, so that status can report a failed write to the caller.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

int InspectionProjects::countImages(const QString &project, const QString &type) const
{
    const QString folder = typeFolder(project, type);
    // -1 tells a missing folder from an existing one without images, which gives 0.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return -1;
    int count = 0;
    // The wildcard is only a first sieve; PNG files with other names do not count.
    for (const QString &f : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files))
        count += isTrainingImageName(f) ? 1 : 0;
    return count;
}

int InspectionProjects::saveTrainingImage(const QString &project, const QString &type,
                                          const QImage &image, const QDateTime &now) const
{
    const QString folder = typeFolder(project, type);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || image.isNull())
        return -1;
    int count = 0;
    // The next number follows the largest one, not the count, so gaps left by deleted images do no
    // harm: with 0001 and 0005 present the new image gets 0006 and the result is 3.
    qint64 largest = 0;
    for (const QString &f : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QRegularExpressionMatch m = trainingPattern().match(f);
        if (!m.hasMatch())
            continue;
        ++count;
        bool ok = false;
        // A number too large for 64 bits fails to convert; the image is still counted but does not
        // raise the maximum.
        const qint64 n = m.captured(2).toLongLong(&ok);
        if (ok && n > largest)
            largest = n;
    }
    if (largest == std::numeric_limits<qint64>::max())
        return -1; // no number left: never overwrite an image
    // Four digits are the minimum width: 7 becomes 0007 and 10000 stays whole.
    const QString name = now.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_') +
                         QStringLiteral("%1").arg(largest + 1, 4, 10, QLatin1Char('0')) +
                         QStringLiteral(".png");
    if (!image.save(folder + QLatin1Char('/') + name, "PNG"))
        return -1;
    return count + 1;
}
