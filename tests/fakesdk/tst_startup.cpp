#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program run as a process from a program folder that lacks a usable camera
// library: it ends with -1 (255 to the parent), prints nothing and opens no window
// (a window or a message box would keep it running past the time-out). The
// offscreen platform is set explicitly, so no display is needed.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void endsWithoutCameraLibrary_data()
    {
        QTest::addColumn<QString>("kelvo");
        QTest::addColumn<QString>("dorvi");
        QTest::newRow("no camera library") << "" << OSTREL_BIN_DIR "/libdorvi.so";
        QTest::newRow("camera library without DllPrefix")
            << FAKESDK_DIR "/libfakesdk_noprefix.so" << OSTREL_BIN_DIR "/libdorvi.so";
        QTest::newRow("no network library") << FAKESDK_DIR "/libfakesdk_normal.so"
                                            << "";
    }
    void endsWithoutCameraLibrary()
    {
        QFETCH(QString, kelvo);
        QFETCH(QString, dorvi);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        const QString bin = root.filePath(QStringLiteral("bin"));
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_BIN_DIR "/Ostrel"), bin + "/Ostrel"));
        QVERIFY(
            QFile::setPermissions(bin + "/Ostrel", QFile::permissions(OSTREL_BIN_DIR "/Ostrel")));
        if (!kelvo.isEmpty())
            QVERIFY(QFile::copy(kelvo, bin + "/libkelvo.so"));
        if (!dorvi.isEmpty())
            QVERIFY(QFile::copy(dorvi, bin + "/libdorvi.so"));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(env);
        program.start(bin + "/Ostrel", QStringList());
        QVERIFY(program.waitForStarted());
        const bool ended = program.waitForFinished(60000);
        if (!ended)
            program.kill();
        QVERIFY2(ended, "the program kept running");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 255);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
