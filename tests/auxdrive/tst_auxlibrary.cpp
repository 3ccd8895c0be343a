// The built libauxdrive.so as a host sees it: the exports resolve by plain name
// (the program's 11 stage entries among them), internal symbols stay hidden,
// and the diagnostic log is written only when its file exists beside the library.
#include <QtTest>

#include <dlfcn.h>

#include "auxdrive.h"

namespace {

// xy_Update must be exported as well, although it is not among the entries that
// programBindingFindsStageEntries resolves.
const char *const kExports[] = {
    "xy_DetectPortNum",
    "xy_Open",
    "xy_Close",
    "xy_FwVersion",
    "xy_Get",
    "xy_Set",
    "xy_Range",
    "xy_Reset",
    "xy_GoToHomePoint",
    "xy_Stop",
    "xy_Reboot",
    "xy_Update",
    "light_DetectPortNum",
    "light_Open",
    "light_Close",
    "light_FwVersion",
    "light_GetLedCount",
    "light_Get",
    "light_Set",
};

QString libraryPath()
{
    return QStringLiteral(OSTREL_BIN_DIR "/libauxdrive.so");
}

// Returns the log lines without their first two bracketed fields: "[a][b]exe: x" gives "exe: x". A
// line without brackets comes back whole, because both searches yield -1 and the cut starts at 0;
// the check for "old content" depends on that. A file that cannot be opened gives an empty list.
QStringList texts(const QString &logPath)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        out << line.mid(line.indexOf(']', line.indexOf(']') + 1) + 1);
    return out;
}

} // namespace

class TstAuxLibrary : public QObject
{
    Q_OBJECT

private slots:
    void exportsResolveByPlainName();
    void programBindingFindsStageEntries();
    void internalSymbolsHidden();
    void refusesWithoutDevice();
    void logWrittenWhenItsFileExists();
    void noLogWithoutItsFile();
};

void TstAuxLibrary::exportsResolveByPlainName()
{
    // RTLD_NOW resolves undefined functions during the load, so a missing dependency fails here
    // and not at a later call. This path should lead to the library already linked in, so the
    // addresses compared below must be equal.
    void *lib = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(lib, dlerror());
    for (const char *name : kExports)
        QVERIFY2(dlsym(lib, name), name);
    // The same functions this test is linked against.
    QCOMPARE(reinterpret_cast<void *>(&xy_Open), dlsym(lib, "xy_Open"));
    QCOMPARE(reinterpret_cast<void *>(&light_Set), dlsym(lib, "light_Set"));
}

void TstAuxLibrary::programBindingFindsStageEntries()
{
    // Loaded as the program does: folder and base name, the loader adds the suffix.
    QLibrary lib(QStringLiteral(OSTREL_BIN_DIR "/auxdrive"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto open = reinterpret_cast<PFN_xy_Open>(lib.resolve("xy_Open"));
    auto close = reinterpret_cast<PFN_xy_Close>(lib.resolve("xy_Close"));
    auto detect = reinterpret_cast<PFN_xy_DetectPortNum>(lib.resolve("xy_DetectPortNum"));
    auto version = reinterpret_cast<PFN_xy_FwVersion>(lib.resolve("xy_FwVersion"));
    auto reset = reinterpret_cast<PFN_xy_Reset>(lib.resolve("xy_Reset"));
    auto reboot = reinterpret_cast<PFN_xy_Reboot>(lib.resolve("xy_Reboot"));
    auto home = reinterpret_cast<PFN_xy_GoToHomePoint>(lib.resolve("xy_GoToHomePoint"));
    auto stop = reinterpret_cast<PFN_xy_Stop>(lib.resolve("xy_Stop"));
    auto set = reinterpret_cast<PFN_xy_Set>(lib.resolve("xy_Set"));
    auto get = reinterpret_cast<PFN_xy_Get>(lib.resolve("xy_Get"));
    auto range = reinterpret_cast<PFN_xy_Range>(lib.resolve("xy_Range"));
    QVERIFY(open && close && detect && version && reset && reboot && home && stop && set && get &&
            range);
    // 77 marks the variable: neither the refused get nor the refused range may write to its
    // outputs.
    int v = 77;
    QCOMPARE(get(nullptr, 13, 0, &v), E_FAIL);
    QVERIFY(SDK_FAILED(range(nullptr, 1, 0, &v, &v, &v)));
    QCOMPARE(v, 77);
    // Closing a null handle must simply return.
    close(nullptr);
}

void TstAuxLibrary::internalSymbolsHidden()
{
    void *lib = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY(lib);
    // These are mangled C++ names that encode namespace and parameter types, so they have to
    // follow any change of signature.
    QVERIFY(!dlsym(lib, "_ZN8auxdrive7LogInitEv"));
    QVERIFY(!dlsym(lib, "_ZN8auxdrive13DetectPortNumEttPKc"));
    QVERIFY(!dlsym(lib, "_ZN8auxdrive20setAuxConfigForTestsERKNS_9AuxConfigE"));
}

// The refusal takes the form of the return type: a null handle from the open calls, -1 from the
// LED count, and E_FAIL from the reset.
void TstAuxLibrary::refusesWithoutDevice()
{
    // The release library looks at the real /dev; port 97 is not there.
    QVERIFY(!xy_Open(97, 115200, nullptr, nullptr));
    QVERIFY(!light_Open(97, 0));
    QCOMPARE(light_GetLedCount(nullptr), -1);
    QCOMPARE(xy_Reset(nullptr, 1), E_FAIL);
}

void TstAuxLibrary::logWrittenWhenItsFileExists()
{
    QTemporaryDir dir;
    // The log belongs beside the library, so a copy in a temporary folder keeps the build folder
    // untouched. Being a different file, the copy is loaded as an instance of its own, separate
    // from the one linked into this test.
    QString copy = dir.filePath("libauxdrive.so");
    QVERIFY(QFile::copy(libraryPath(), copy));
    QString log = dir.filePath("libauxdrive.log");
    {
        // The inner block closes the file, so its old content is on disk before the library loads.
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content\n");
    }
    void *lib = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(lib, dlerror());
    auto close = reinterpret_cast<PFN_xy_Close>(dlsym(lib, "xy_Close"));
    auto set = reinterpret_cast<PFN_xy_Set>(dlsym(lib, "xy_Set"));
    QVERIFY(close && set);
    close(nullptr);
    // The call is refused for its null handle, yet its arguments must still appear in the log.
    QCOMPARE(set(nullptr, 3, 1, -42), E_FAIL);
    QStringList lines = texts(log);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().startsWith("sdk: libauxdrive.so, "), qPrintable(lines.first()));
    QVERIFY(lines.contains("exe: tst_auxlibrary"));
    // The log is started afresh on load, not appended to.
    QVERIFY(!lines.contains("old content"));
    // The ^ anchors work because texts() has cut the prefix off; each of the two calls must be
    // logged exactly once.
    QVERIFY(lines.filter(QRegularExpression("^xy_Close: ")).size() == 1);
    QCOMPARE(
        lines.filter(QRegularExpression("^xy_Set: h = .+, nId = 3, axisId = 1, val = -42$")).size(),
        1);
}

// Makes a call that would be logged, then expects the folder to hold nothing but the copied
// library: the log file is not created on demand.
void TstAuxLibrary::noLogWithoutItsFile()
{
    QTemporaryDir dir;
    QString copy = dir.filePath("libauxdrive.so");
    QVERIFY(QFile::copy(libraryPath(), copy));
    void *lib = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(lib, dlerror());
    auto close = reinterpret_cast<PFN_xy_Close>(dlsym(lib, "xy_Close"));
    QVERIFY(close);
    close(nullptr);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"libauxdrive.so"});
}

// Runs with a core application only, so these tests need no display.
QTEST_GUILESS_MAIN(TstAuxLibrary)
#include "tst_auxlibrary.moc"
