// The house's floors: base below canvas below camera below panels below app. A
// source file includes headers of its own floor and the floors below it only, so
// that each floor builds and tests without the ones above.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QStringList floors = {"base", "canvas", "camera", "panels", "app"};

} // namespace

class TestIncludeRules : public QObject
{
    Q_OBJECT

private slots:
    void includesRunDownward()
    {
        const QString root = QStringLiteral(OSTREL_SOURCE_DIR);
        const QRegularExpression include(
            QStringLiteral("^\\s*#\\s*include\\s+\"(base|canvas|camera|panels|app)/"));
        QStringList offences;
        int files = 0;
        for (int level = 0; level < floors.size(); ++level) {
            QDirIterator it(root + QLatin1Char('/') + floors[level],
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                ++files;
                int lineNo = 0;
                while (!file.atEnd()) {
                    const QString line = QString::fromUtf8(file.readLine());
                    ++lineNo;
                    const QRegularExpressionMatch m = include.match(line);
                    if (m.hasMatch() && floors.indexOf(m.captured(1)) > level)
                        offences << QStringLiteral("%1:%2: %3")
                                        .arg(QDir(root).relativeFilePath(path))
                                        .arg(lineNo)
                                        .arg(line.trimmed());
                }
            }
        }
        QVERIFY(files > 50);
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestIncludeRules)
#include "tst_includerules.moc"
