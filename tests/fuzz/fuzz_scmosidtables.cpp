// The video-class camera's identifier table file is outside input: whatever it
// holds, it is read through the settings guard into the placeholders and its own
// identifiers, without a crash in the toolkit's value decoding.
#include "base/settingsguard.h"
#include "camera/directshow/scmosidtables.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_scmosidtables";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    static const bool quiet = [] {
        setGuardNoteSink([](const QString &) {});
        return true;
    }();
    (void)quiet;
    const QString path = dir.filePath(QStringLiteral("scmos-ids.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const ScmosIdTables tables = ScmosIdTables::placeholdersWith(path);
    tables.familyOf(QStringLiteral("usb#vid_fff0&pid_0f35#1"));
    tables.modelOf(QStringLiteral("usb#vid_fff0&pid_0f3f#1"));
    return 0;
}
