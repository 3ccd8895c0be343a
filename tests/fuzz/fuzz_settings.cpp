// A settings file is outside input: whatever it holds, the guard and the shell's
// reader must finish, bounded in time and memory, without a crash.
#include "app/shellsettings.h"
#include "base/settingsguard.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.conf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    guardSettingsFile(path);
    {
        QSettings store(path, QSettings::IniFormat);
        ShellSettingsContext context;
        context.measureColumnNames = QStringList()
                                     << QStringLiteral("Layer") << QStringLiteral("Length");
        context.defaultShapeColor = [](int) { return QColor(Qt::green); };
        ShellSettings settings;
        QByteArray geometry, state;
        settings.load(store, context, &geometry, &state);
    }
    return 0;
}
