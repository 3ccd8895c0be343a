// The video-class camera's identifier table file, read as the program reads it:
// identifiers it adds to the placeholders, and damaged files that must neither
// crash the toolkit's value decoding nor hang the start.
#include "base/settingsguard.h"
#include "camera/directshow/scmosidtables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Writes one table file per row, reads it with placeholdersWith() and compares the result with the
// plain placeholders. Whatever the reader has to report arrives through the guard's note sink and
// is counted. A path that cannot be read as a file leaves the placeholders as they are, and a bad
// entry costs only its own key.
class TestScmosIdTables : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void readsWhatItCan_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("notes");
        QTest::newRow("table") << "table" << true << 0;
        QTest::newRow("stored variant") << "variant" << true << 1;
        QTest::newRow("pipe") << "pipe" << false << 1;
        QTest::newRow("folder") << "folder" << false << 1;
        QTest::newRow("missing") << "missing" << false << 0;
    }
    void readsWhatItCan()
    {
        QFETCH(QString, kind);
        QFETCH(bool, added);
        QFETCH(int, notes);
        const QString path = dir.filePath(kind + QStringLiteral(".ini"));
        QByteArray text = "[known]\npairs=1234:abcd, 1234:abce\n";
        // The doubled backslashes put the escapes into the file as text, the form in which
        // QSettings stores a QVariant. The pairs above it must still be read.
        if (kind == QLatin1String("variant"))
            text += "[family5]\nids=@Variant(\\0\\0\\0G\\x10\\0\\0\\0)\n";
        if (kind == QLatin1String("pipe")) {
            // No process writes to the pipe, so a plain open for reading would block for good.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind != QLatin1String("missing")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QStringList told;
        // The sink refers to the local list, so it is taken off again before any check can leave
        // the function.
        setGuardNoteSink([&](const QString &note) { told << note; });
        const ScmosIdTables tables = ScmosIdTables::placeholdersWith(path);
        setGuardNoteSink(nullptr);
        const ScmosIdTables placeholders = ScmosIdTables::placeholders();
        QCOMPARE(tables.knownCameras.size(), placeholders.knownCameras.size() + (added ? 2 : 0));
        QCOMPARE(tables.isKnownCamera(QStringLiteral("cam vid_1234&pid_abcd")), added);
        QCOMPARE(tables.family5, placeholders.family5);
        QCOMPARE(told.size(), notes);
    }
};

QTEST_GUILESS_MAIN(TestScmosIdTables)
#include "tst_scmosidtables.moc"
