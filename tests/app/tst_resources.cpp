/*
 * Loads pictures the way the program would address them and fails on the first one that does not
 * decode. icons_data turns two name lists into resource paths, one row per picture, and icons
 * decodes the path of its row. splash stands apart: it reads a bitmap from a folder on disk that
 * is fixed when the test is built.
 */
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtTest>

// Every icon the program addresses is in its resource tree and loads as a picture;
// the splash picture is in the install folder.
class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void icons_data()
    {
        QTest::addColumn<QString>("path");
        // Adjacent literals are joined before the split, so each piece but the last must end in a
        // space. Without it two names would fuse into one, and a space after the last name would
        // add an empty one.
        const char *top =
            "about.svg acstart.svg acstop.svg advance.png af.png ai.png aitool.png aitool_on.png "
            "bb.png binning.png bitdepth.png blacklevel.png bps.png camera.png capture.png cg.png "
            "classify.png close.svg collapse.png color.png configuration.png cooling.png dfc.png "
            "dragMoveCursor.png edf.svg evf.svg expansion.png exposure.png ffc.png flip.png "
            "folderx.png fpnc.png heat.png help.svg hide.png hide_r.png histogram.png icon.png "
            "labelMoveCursor.png left.png light.png lightsource.png line_dash_dot.png "
            "line_dash_dot_dot.png line_dashed.png line_dotted.png line_solid.png list.png "
            "tovikstart.svg tovikstop.svg lock.png logo.png misc.png mode.png open.svg qsave.svg "
            "record_start.png record_stop.png res.png right.png sample.png save.svg set.svg "
            "show.png show_r.png speed.png unlock.png unvisible.png up.png usm.png visible.png "
            "wb.png xy.png xy.svg xydown.png xyleft.png xyright.png xyup.png";
        const char *measure =
            "angle.svg angle1.svg angle2.svg annulus.svg arbline.svg arc.svg arrow.svg "
            "calibration.svg circle.svg circle1.svg circle2.svg circle3.svg curve.svg delete.svg "
            "ellipse.svg export.svg hline.svg layerburn.svg layernorm.svg parallel.svg point.svg "
            "polygon.svg rectangle.svg scalebar.svg select.svg text.svg twoCircles.svg "
            "twoCircles1.svg twoCircles2.svg twoParallel.svg vline.svg vtline.svg vtline1.svg "
            "vtline2.svg";
        const QStringList topNames = QString::fromLatin1(top).split(QLatin1Char(' '));
        const QStringList measureNames = QString::fromLatin1(measure).split(QLatin1Char(' '));
        // Guards the lists themselves: 78 names here and 34 in the measure folder. Whoever adds or
        // drops a picture must change the total too.
        QCOMPARE(topNames.size() + measureNames.size(), 112);
        for (const QString &n : topNames)
            QTest::newRow(qPrintable(n)) << QStringLiteral(":/images/") + n;
        for (const QString &n : measureNames)
            QTest::newRow(qPrintable(QStringLiteral("measure/") + n))
                << QStringLiteral(":/images/measure/") + n;
    }
    void icons()
    {
        QFETCH(QString, path);
        QImageReader reader(path);
        // read() decodes the whole picture, so a file that exists but is damaged, or whose format
        // has no reader, fails too, with the reason in errorString().
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
    }

    void splash()
    {
        // The macro must expand to a string literal, as it is joined to the file name at compile
        // time.
        const QImage image(QStringLiteral(OSTREL_OUT_DIR "/Ostrel.bmp"));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > image.height());
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
