// The accessory library's diagnostic log: which file is used, the header, the
// line format, cut texts, lines from several threads, and no log without a file.
#include <QtTest>

#include <thread>

#include "auxdrive/auxlog.h"

using namespace auxdrive;

namespace {

// A closing line break makes split return an empty last item, which is dropped: "a\nb\n" gives two
// lines. A file that cannot be opened gives an empty list, the same as an empty file.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// QFile does not create folders, so the path is made first. Opening with WriteOnly empties a file
// that already exists.
void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

// The text of a log line, after its time stamp and thread id.
QString textOf(const QString &line)
{
    // The pattern is anchored at both ends, so the whole line must fit it. A line that does not is
    // returned inside a marker, which makes the caller's comparison fail and show the line.
    static const QRegularExpression stamp(R"(^\[\d{4}T\d\d:\d\d:\d\d\.\d{3}\]\[\d+\](.*)$)");
    QRegularExpressionMatch m = stamp.match(line);
    return m.hasMatch() ? m.captured(1) : QString("<no stamp: %1>").arg(line);
}

} // namespace

// The log is one state for the whole process, while each test that writes files has its own
// temporary folder. A log left open would therefore carry over into the next test.
class TstAuxLog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot after each test function and each data row, also when a check has
    // failed and returned early.
    void cleanup() { logCloseForTests(); }
    void fileChoice_data();
    void fileChoice();
    void noFileNoLog();
    void header();
    void longTextIsCut();
    void linesFromThreadsStayWhole();
    void exeName_data();
    void exeName();
    void memoryLine_data();
    void memoryLine();
    void computerText_data();
    void computerText();
};

void TstAuxLog::fileChoice_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("chosen");
    QTest::newRow(".log") << "lib/libauxdrive.so" << QStringList{"lib/libauxdrive.log"}
                          << "lib/libauxdrive.log";
    QTest::newRow(".log.txt") << "lib/libauxdrive.so" << QStringList{"lib/libauxdrive.log.txt"}
                              << "lib/libauxdrive.log.txt";
    QTest::newRow("both: .log wins")
        << "lib/libauxdrive.so" << QStringList{"lib/libauxdrive.log.txt", "lib/libauxdrive.log"}
        << "lib/libauxdrive.log";
    // The file present lacks the "lib" prefix, so it does not belong to this module and must not
    // be picked.
    QTest::newRow("neither") << "lib/libauxdrive.so" << QStringList{"lib/auxdrive.log"} << "";
    // A dot in a folder name must not place the log outside the library's folder.
    QTest::newRow("dot only in a folder") << "my.app/auxdrive" << QStringList{"my.log"} << "";
    // Only the part after the last dot is replaced: aux.drive.so gives aux.drive.log, not aux.log.
    QTest::newRow("last dot of the name")
        << "my.app/aux.drive.so" << QStringList{"my.app/aux.drive.log"} << "my.app/aux.drive.log";
}

void TstAuxLog::fileChoice()
{
    QFETCH(QString, module);
    QFETCH(QStringList, present);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    touch(dir.filePath(module));
    for (const QString &p : present)
        touch(dir.filePath(p));
    // An empty choice must stay an empty string. Passing it through filePath would yield the
    // folder's path and never match.
    QString expected = chosen.isEmpty() ? QString() : dir.filePath(chosen);
    QCOMPARE(QString::fromStdString(logFileForModule(dir.filePath(module).toStdString())),
             expected);
}

void TstAuxLog::noFileNoLog()
{
    QTemporaryDir dir;
    touch(dir.filePath("libauxdrive.so"));
    // The log is switched on by a file that already exists, so without one the call reports false
    // and creates nothing.
    QVERIFY(!logInitForModulePath(dir.filePath("libauxdrive.so").toStdString()));
    QVERIFY(!LogIsOpen());
    // Printing with no open log must do nothing. The listing below would show a file created by
    // it.
    LogPrint("%s: %d", "xy_Set", 5);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"libauxdrive.so"});
}

void TstAuxLog::header()
{
    QTemporaryDir dir;
    touch(dir.filePath("libauxdrive.so"));
    // The old content shows that opening starts the file afresh instead of appending.
    touch(dir.filePath("libauxdrive.log"), "stale line\n");
    QVERIFY(logInitForModulePath(dir.filePath("libauxdrive.so").toStdString()));
    LogPrint("%s: %p", "xy_Close", static_cast<void *>(nullptr));
    // Closing first makes sure that all lines are in the file before it is read.
    logCloseForTests();
    QStringList lines = readLines(dir.filePath("libauxdrive.log"));
    // Guards the indexing of the first two lines below.
    QVERIFY(lines.size() >= 5);
    QVERIFY(!lines.join('\n').contains("stale line"));
    // The date has the form of the compiler's __DATE__, where a day below 10 is padded with a
    // blank, hence [ \d]\d.
    QVERIFY2(QRegularExpression(R"(^sdk: libauxdrive\.so, [A-Z][a-z]{2} [ \d]\d \d{4}$)")
                 .match(textOf(lines[0]))
                 .hasMatch(),
             qPrintable(lines[0]));
    QCOMPARE(textOf(lines[1]), QString("exe: tst_auxlog"));
    QStringList texts;
    for (const QString &l : lines)
        texts << textOf(l);
    // Only the first two header lines have a fixed place. The others are searched for anywhere,
    // and each must occur exactly once.
    QVERIFY(texts.filter(QRegularExpression(R"(^cpu: cores = \d+, threads = [1-9]\d*$)")).size() ==
            1);
    QVERIFY(texts.filter(QRegularExpression(R"(^mem: \d+[GM]$)")).size() == 1);
    QVERIFY(texts.filter(QRegularExpression(R"(^os: linux, \d+\.\d+\.\d+$)")).size() == 1);
    QCOMPARE(texts.filter(QRegularExpression("^arch: ")).size(), 1);
    // How %p prints null depends on the C library, so only the prefix is compared.
    QVERIFY(texts.last().startsWith("xy_Close: "));
}

void TstAuxLog::longTextIsCut()
{
    QTemporaryDir dir;
    QString log = dir.filePath("cut.log");
    // LogOpen takes the log path directly and creates the file, unlike the search by module path,
    // which needs an existing one.
    QVERIFY(LogOpen(log.toStdString(), "/x/libauxdrive.so"));
    std::string path(3000, 'p');
    LogPrint("%s: %p, %s", "xy_Update", static_cast<void *>(nullptr), path.c_str());
    logCloseForTests();
    QString text = textOf(readLines(log).last());
    // The limit counts the text without its stamp. The 3000 characters of the path alone exceed
    // it, so the line must end at 2047.
    QCOMPARE(text.size(), 2047);
    QVERIFY(text.startsWith("xy_Update: "));
}

void TstAuxLog::linesFromThreadsStayWhole()
{
    QTemporaryDir dir;
    QString log = dir.filePath("threads.log");
    QVERIFY(LogOpen(log.toStdString(), "/x/libauxdrive.so"));
    const std::string filler(200, 'x');
    // The lambda refers to filler in this scope, which is sound because both threads are joined
    // before the function goes on.
    auto writer = [&](int id) {
        for (int i = 0; i < 400; ++i)
            LogPrint("thread %d line %d %s end", id, i, filler.c_str());
    };
    std::thread a(writer, 7), b(writer, 5);
    a.join();
    b.join();
    logCloseForTests();
    // Anchors and the exact count of 200 make a line fail if another thread's text landed inside
    // it.
    const QRegularExpression whole(QString(R"(^thread [57] line \d+ x{200} end$)"));
    int count[2] = {0, 0};
    for (const QString &line : readLines(log)) {
        QString text = textOf(line);
        // This skips the header lines. A line that lost its stamp is skipped as well, but then the
        // totals below fall short of 400.
        if (!text.startsWith("thread"))
            continue;
        QVERIFY2(whole.match(text).hasMatch(), qPrintable(line.left(80)));
        ++count[text.startsWith("thread 7") ? 0 : 1];
    }
    QCOMPARE(count[0], 400);
    QCOMPARE(count[1], 400);
}

void TstAuxLog::exeName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    QTest::newRow("ascii") << "/usr/bin/Ostrel"
                           << "Ostrel";
    QTest::newRow("with extension") << "/opt/tools/scan.bin"
                                    << "scan.bin";
    // The literal is split because f and e are hex digits and would otherwise be read as part of
    // the \xbc escape. A file name outside ASCII gives an empty line.
    QTest::newRow("non-ascii name") << QString::fromUtf8("/opt/bin/pr\xc3\xbc"
                                                         "fer")
                                    << "";
    // Only the file name counts, so the folder's non-ASCII character does no harm.
    QTest::newRow("non-ascii folder only") << QString::fromUtf8("/opt/\xc3\xbc/tool") << "tool";
}

void TstAuxLog::exeName()
{
    QFETCH(QString, path);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(exeLineFor(path.toUtf8().toStdString())), line);
}

void TstAuxLog::memoryLine_data()
{
    // The input is in KiB, so a shift by 20 makes GiB and a shift by 10 makes MiB.
    QTest::addColumn<quint64>("kib");
    QTest::addColumn<QString>("line");
    QTest::newRow("8 GiB") << (quint64(8) << 20) << "mem: 8G";
    QTest::newRow("1536 MiB") << (quint64(1536) << 10) << "mem: 1536M";
    QTest::newRow("1024 MiB") << (quint64(1024) << 10) << "mem: 1G";
    // 8388612 KiB is no whole number of GiB, so the line falls back to MiB and drops the remaining
    // 4 KiB: 8192M.
    QTest::newRow("8 GiB and 4 KiB") << ((quint64(8) << 20) + 4) << "mem: 8192M";
}

void TstAuxLog::memoryLine()
{
    QFETCH(quint64, kib);
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(memoryLineFor(kib)), line);
}

void TstAuxLog::computerText_data()
{
    QTest::addColumn<bool>("haveVendor");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::newRow("all three") << true << "Acme"
                               << "Box 7"
                               << "Boxes"
                               << "Acme Box 7, Boxes";
    // "Box" already occurs in "Box 7", so it is not repeated. "Boxes" in the row above does not
    // occur there and is appended after a comma.
    QTest::newRow("family already contained") << true << "Acme"
                                              << "Box 7"
                                              << "Box"
                                              << "Acme Box 7";
    QTest::newRow("no vendor") << false << ""
                               << "Box 7"
                               << ""
                               << "Box 7";
    // Without a product the text is empty, even though vendor and family are known.
    QTest::newRow("no product") << true << "Acme"
                                << ""
                                << "Boxes"
                                << "";
}

void TstAuxLog::computerText()
{
    QFETCH(bool, haveVendor);
    QFETCH(QString, vendor);
    QFETCH(QString, product);
    QFETCH(QString, family);
    QFETCH(QString, text);
    std::string v = vendor.toStdString();
    // A null pointer stands for a missing vendor, which the empty string in the column alone could
    // not express. v is a local so that the pointer stays valid during the call.
    QCOMPARE(QString::fromStdString(computerTextFor(haveVendor ? &v : nullptr,
                                                    product.toStdString(), family.toStdString())),
             text);
}

QTEST_GUILESS_MAIN(TstAuxLog)
#include "tst_auxlog.moc"
