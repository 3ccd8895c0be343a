// An inspection project file is outside input: whatever it holds, reading the
// projects goes through the settings guard and ends with a map of projects whose
// names and types stay inside the project root, and writing it back works.
#include "base/settingsguard.h"
#include "panels/inspection/inspectionprojects.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_inspectionprojects";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static const bool quiet = [] {
        setGuardNoteSink([](const QString &) {});
        return true;
    }();
    (void)quiet;
    const QString root = dir.filePath(QStringLiteral("root"));
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/proj"));
    InspectionProjects store(root);
    {
        QFile file(store.projectFile(QStringLiteral("proj")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const ProjectMap projects = store.readProjects();
    for (auto it = projects.cbegin(); it != projects.cend(); ++it) {
        if (!InspectionProjects::isProjectName(it.key()))
            std::abort(); // a name the store refuses came out of a file
        for (auto t = it->typeColours.cbegin(); t != it->typeColours.cend(); ++t)
            if (!InspectionProjects::isTypeName(t.key()))
                std::abort();
    }
    store.writeProject(QStringLiteral("proj"), {{QStringLiteral("PASS"), QColor(Qt::green)}},
                       QRect(0, 0, 4, 4), QString(), {});
    return 0;
}
