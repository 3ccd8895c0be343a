// The classifier as the program meets it: a project folder of training images,
// the training command, libVexoClass.so loaded by name, regions classified.
#include "centroidmodel.h"
#include "specimenrenderer.h"
#include "vexoclass.h"
#include "vexofeatures.h"

#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Takes the classifier through its whole way: rendered fields are saved as training pictures, the
// training command runs as a separate process and writes a model file, and the library, loaded at
// run time, reads that file and names new fields. The order is fixed: Classifier::load() finds the
// entry points, init reads a model, and only then can classify give a name. Other tests train,
// save and load a vexo::CentroidModel directly, without the command. Pictures come from
// specimen(), which gives the same picture for the same arguments.
constexpr int Side = 160;

// A field of the simulated specimen: its own place (seed), in focus or not, with
// or without a stained patch.
QImage specimen(uint32_t seed, double defocus, bool dye = false)
{
    SpecimenRenderer renderer;
    SpecimenGeometry g;
    g.sensorWidth = g.resWidth = Side;
    g.sensorHeight = g.resHeight = Side;
    g.defocusPx = defocus;
    g.seed = seed;
    renderer.setGeometry(g);
    SpecimenTone t;
    t.noiseSigma = 1.5;
    renderer.setTone(t);
    std::vector<uint8_t> rgb(size_t(SpecimenRenderer::rowBytes8(Side)) * Side);
    // The seed also serves as the frame number, so that the noise differs from field to field but
    // repeats from run to run. No 16-bit picture is asked for.
    renderer.renderFrame(seed, rgb.data(), nullptr);
    QImage image(rgb.data(), Side, Side, SpecimenRenderer::rowBytes8(Side), QImage::Format_RGB888);
    // Until here the image only points into rgb, which is freed on return; the copy owns its
    // pixels.
    image = image.copy();
    if (dye) {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 220, 140));
        // The centre lies between 30 and 129 on both axes, so with radii of 28 and 22 the patch
        // stays inside the 160 pixels. Seed 101 gives 3737 % 100 + 30 = 67 and 5353 % 100 + 30 =
        // 83.
        p.drawEllipse(QPoint(int(seed * 37 % 100) + 30, int(seed * 53 % 100) + 30), 28, 22);
    }
    return image;
}

// Gives the name pattern the trainer looks for: the number is padded to four digits, so 7 ends in
// _0007.png. A picture named otherwise is not counted.
QString trainingName(int n)
{
    return QStringLiteral("20261226120000_%1.png").arg(n, 4, 10, QLatin1Char('0'));
}

// The two entry points stay null until load() has returned true, and name() calls through classify
// unchecked. The model belongs to the library, not to this object: classify takes no model
// argument, and QLibrary does not unload in its destructor, so a later Classifier meets whatever
// the last init left.
struct Classifier
{
    QLibrary library{QStringLiteral(OSTREL_BIN_DIR "/VexoClass")};
    PFN_initNorvSmartPredictTool init = nullptr;
    PFN_VexoExcuteCls classify = nullptr;
    bool load()
    {
        if (!library.load())
            return false;
        init = reinterpret_cast<PFN_initNorvSmartPredictTool>(
            library.resolve("initNorvSmartPredictTool"));
        classify = reinterpret_cast<PFN_VexoExcuteCls>(library.resolve("VexoExcuteCls"));
        return init && classify;
    }
    QString name(const QImage &image, int *status = nullptr)
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        QByteArray packed;
        // A QImage row is padded to a multiple of 4 bytes, but classify is given no stride, so
        // only the pixels are packed: a row 5 wide has 15 bytes of them out of 16.
        for (int y = 0; y < rgb.height(); ++y)
            packed.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
        char result[VEXO_RESULT_SIZE] = {};
        const int r = classify(reinterpret_cast<const unsigned char *>(packed.constData()),
                               rgb.width(), rgb.height(), VEXO_PIXEL_RGB8, result);
        if (status)
            *status = r;
        return QString::fromUtf8(result);
    }
};

int runTrainer(const QStringList &args, QString *output)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_BIN_DIR "/vexoclass-train"), args);
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestVexoClass : public QObject
{
    Q_OBJECT

private slots:
    // Trained with the command on one part of the pictures, the library names the
    // others well above chance: in focus against defocused, and with against
    // without a stained patch. The type "N/A" is a nested folder, as the program
    // files it.
    void tellsClassesApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("byDye");
        QTest::addColumn<double>("defocus");
        QTest::newRow("focus") << "PASS"
                               << "N/A" << false << 3.5;
        QTest::newRow("slight defocus") << "sharp"
                                        << "soft" << false << 1.2;
        QTest::newRow("dye") << "PASS"
                             << "NG" << true << 0.0;
    }
    void tellsClassesApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, byDye);
        QFETCH(double, defocus);
        QTemporaryDir project;
        QVERIFY(project.isValid());
        const int trainCount = 16, testCount = 12;
        for (const QString &type : {first, second}) {
            QVERIFY(QDir(project.path()).mkpath(type));
            const bool odd = type == second;
            for (int i = 0; i < trainCount; ++i) {
                // Both classes show the same places, seeds 100 to 115, so only the focus or the
                // patch can tell them apart.
                const QImage img =
                    byDye ? specimen(100 + i, 0.0, odd) : specimen(100 + i, odd ? defocus : 0.0);
                QVERIFY(img.save(project.path() + QLatin1Char('/') + type + QLatin1Char('/') +
                                 trainingName(i + 1)));
            }
        }
        {
            // The project file as the program writes it.
            QSettings file(project.filePath(QStringLiteral("Ostrel.ini")), QSettings::IniFormat);
            // The enclosing block matters: QSettings writes its values to disk in its destructor
            // at the latest, and the trainer, another process, reads the file after that.
            file.beginGroup(QStringLiteral("Project"));
            file.beginWriteArray(QStringLiteral("TypeList"));
            int i = 0;
            for (const QString &type : {first, second}) {
                file.setArrayIndex(i++);
                file.setValue(QStringLiteral("type"), type);
                file.setValue(QStringLiteral("color"), QStringLiteral("#00ff00"));
            }
            file.endArray();
        }
        QString output;
        QCOMPARE(runTrainer({project.path()}, &output), 0);
        const QString model = project.path() + QStringLiteral("/Cls.korrinmodel");
        QVERIFY2(QFile::exists(model), qPrintable(output));

        Classifier c;
        QVERIFY(c.load());
        QCOMPARE(c.init(Side, Side, model.toUtf8().constData()), 2);
        int right = 0;
        for (int i = 0; i < testCount; ++i) {
            const uint32_t seed = 5000 + uint32_t(i); // fields never trained on
            const QImage a = byDye ? specimen(seed, 0.0, false) : specimen(seed, 0.0);
            const QImage b = byDye ? specimen(seed, 0.0, true) : specimen(seed, defocus);
            right += c.name(a) == first ? 1 : 0;
            right += c.name(b) == second ? 1 : 0;
        }
        const double accuracy = right / double(2 * testCount);
        qInfo("%s: %d of %d held-out fields right (%.0f%%)", QTest::currentDataTag(), right,
              2 * testCount, 100 * accuracy);
        // At least 21 of the 24 answers must be right, since 20 / 24 is only 0.833; guessing would
        // give about 12.
        QVERIFY2(accuracy >= 0.85, qPrintable(QString::number(accuracy)));
    }

    // The command's own hold-out report, and its refusals.
    void trainerReportsAndRefuses()
    {
        QTemporaryDir project;
        QString output;
        QCOMPARE(runTrainer({project.path()}, &output), 1);
        QVERIFY(output.contains(QLatin1String("no training images")));
        QCOMPARE(runTrainer({project.path() + QStringLiteral("/missing")}, &output), 1);
        QVERIFY(runTrainer({}, &output) != 0);

        // This project has no Ostrel.ini, so the classes can only come from the folders.
        QVERIFY(QDir(project.path()).mkpath(QStringLiteral("A")));
        QVERIFY(QDir(project.path()).mkpath(QStringLiteral("B")));
        for (int i = 0; i < 8; ++i) {
            QVERIFY(specimen(10 + i, 0.0).save(project.path() + "/A/" + trainingName(i)));
            QVERIFY(specimen(10 + i, 4.0).save(project.path() + "/B/" + trainingName(i)));
        }
        // Other names are no training images.
        QVERIFY(specimen(99, 4.0).save(project.path() + "/A/snapshot.png"));
        const QString model = project.path() + QStringLiteral("/other.model");
        QCOMPARE(runTrainer({project.path(), "--model", model, "--holdout", "25"}, &output), 0);
        // Eight, not nine: snapshot.png was left out.
        QVERIFY2(output.contains(QLatin1String("A: 8 images")), qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("held out: ")), qPrintable(output));
        QVERIFY(QFile::exists(model));
    }

    // A model that is not one is refused whole: no model, empty answers.
    void badModelFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray n = QByteArray::number(vexo::FeatureCount);
        QByteArray numbers;
        for (int i = 0; i < vexo::FeatureCount; ++i)
            numbers += " 1";
        // A complete model with one class and the value 1 everywhere. Apart from the empty one,
        // the bad rows each change one thing in it, so a refusal can be put down to that change.
        const QByteArray good = "VexoClass model 1\nfeatures " + n + "\nmean" + numbers +
                                "\nscale" + numbers + "\nclasses 1\nclass A\ncentroid" + numbers +
                                "\n";
        QTest::newRow("good") << good;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other header") << QByteArray(good).replace("model 1", "model 2");
        QTest::newRow("other features") << QByteArray(good).replace("features " + n, "features 7");
        QTest::newRow("not finite") << QByteArray(good).replace("mean 1", "mean nan");
        QTest::newRow("zero scale") << QByteArray(good).replace("scale 1", "scale 0");
        QTest::newRow("fewer classes") << QByteArray(good).replace("classes 1", "classes 2");
        QTest::newRow("too many classes") << QByteArray(good).replace("classes 1", "classes 9999");
        QTest::newRow("truncated") << good.left(good.size() - 10);
        QTest::newRow("larger than 1 MiB") << good + QByteArray(1 << 20, ' ');
        // The length 9 is given because the array would otherwise end at the NUL, and the row
        // would hold a good model.
        QTest::newRow("NUL in a name") << QByteArray(good).replace("class A", QByteArray("class A\0B", 9));
        QTest::newRow("control byte in a name") << QByteArray(good).replace("class A", "class A\x1b[2J");
        // Slightly above the largest float, about 3.40282346639e+38. Rounding to float would bring
        // it back into range, so the loader has to judge the number before that conversion.
        QTest::newRow("beyond the float range") << QByteArray(good).replace("mean 1", "mean 3.40282347e+38");
    }
    void badModelFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("m")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Classifier c;
        QVERIFY(c.load());
        const bool good = QByteArray(QTest::currentDataTag()) == "good";
        const int r = c.init(64, 64, QFile::encodeName(file.fileName()).constData());
        QCOMPARE(r >= 0, good);
        int status = 0;
        // With one class any picture is an A, so the good row does not hang on the features. The
        // other rows run after it and also show that a failed init leaves no earlier model in use:
        // the answer is empty and the status -1.
        const QString name = c.name(specimen(1, 0.0), &status);
        QCOMPARE(name, good ? QStringLiteral("A") : QString());
        QCOMPARE(status, good ? 0 : -1);
    }

    // The saver writes only what its loader reads back: the largest and smallest
    // floats come back as they were; a class name the C result would cut or a
    // terminal would act on is refused at training.
    void saverAndLoaderAgree_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("trains");
        // Written with nine digits this value reads 3.40282347e+38, the very text badModelFiles
        // refuses, so the saver needs another form for it.
        const float largest = std::numeric_limits<float>::max();
        QTest::newRow("largest float") << largest << QByteArray("A") << true;
        QTest::newRow("most negative float") << -largest << QByteArray("A") << true;
        QTest::newRow("smallest float") << std::numeric_limits<float>::denorm_min()
                                        << QByteArray("A") << true;
        QTest::newRow("NUL in a name") << 1.0f << QByteArray("A\0B", 3) << false;
        QTest::newRow("escape in a name") << 1.0f << QByteArray("A\x1b[2J") << false;
        // Delete lies above the printable ASCII characters, so a check for bytes below the space
        // alone would let it pass.
        QTest::newRow("delete in a name") << 1.0f << QByteArray("A\x7f") << false;
    }
    void saverAndLoaderAgree()
    {
        QFETCH(float, value);
        QFETCH(QByteArray, name);
        QFETCH(bool, trains);
        const size_t n = size_t(vexo::FeatureCount);
        std::vector<vexo::Sample> samples;
        samples.push_back({name.toStdString(), std::vector<float>(n, value)});
        // The classes differ in the first feature only: every other mean is the
        // value itself.
        std::vector<float> other(n, value);
        // The other features are equal in both classes and have no spread, yet the loader refuses
        // a scale of 0, so training has to put something else there. With the largest float, their
        // plain sum would also overflow a float.
        other[0] = 0.0f;
        samples.push_back({"other", other});
        vexo::CentroidModel model;
        std::string error;
        QCOMPARE(model.train(samples, &error), trains);
        if (!trains)
            return;
        QTemporaryDir dir;
        const std::string path = QFile::encodeName(dir.filePath("m")).toStdString();
        QVERIFY2(model.save(path, &error), error.c_str());
        vexo::CentroidModel loaded;
        QVERIFY2(loaded.load(path, &error), error.c_str());
        QCOMPARE(loaded.classes(), model.classes());
        for (const vexo::Sample &s : samples)
            QCOMPARE(loaded.classify(s.features), model.classify(s.features));
    }

    // Endless or odd inputs: a device without end, no path, no pixels, an unknown
    // pixel type.
    void oddInputs()
    {
        Classifier c;
        QVERIFY(c.load());
        QVERIFY(c.init(64, 64, "/dev/zero") < 0);
        QVERIFY(c.init(64, 64, nullptr) < 0);
        char result[VEXO_RESULT_SIZE];
        // Filled with x so that the empty string checked below can only come from the call.
        std::memset(result, 'x', sizeof result);
        const unsigned char pixel[8] = {};
        // No model is loaded here, as both init calls failed, yet the status is -2 and not -1: the
        // arguments are checked before the model.
        QCOMPARE(c.classify(nullptr, 1, 1, VEXO_PIXEL_RGB8, result), -2);
        QCOMPARE(result[0], '\0');
        QCOMPARE(c.classify(pixel, 1, 1, 5, result), -2);
        QCOMPARE(c.classify(pixel, 0, 1, VEXO_PIXEL_RGB8, result), -2);
        QCOMPARE(c.classify(pixel, 1, 1, VEXO_PIXEL_RGB8, nullptr), -2);
    }

    // 16-bit regions name the same class as their 8-bit form; classifications run
    // side by side with a model being replaced.
    void highBitDepthAndThreads()
    {
        std::vector<vexo::Sample> samples;
        for (int i = 0; i < 6; ++i) {
            for (double d : {0.0, 4.0}) {
                const QImage img = specimen(200 + i, d).convertToFormat(QImage::Format_RGB888);
                // The Mat borrows the image's pixels with its row stride and copies nothing, so
                // img must live until the features are computed.
                const cv::Mat view(img.height(), img.width(), CV_8UC3,
                                   const_cast<uchar *>(img.constBits()),
                                   size_t(img.bytesPerLine()));
                samples.push_back({d > 0 ? "soft" : "sharp", vexo::computeFeatures(view)});
            }
        }
        vexo::CentroidModel model;
        std::string error;
        QVERIFY(model.train(samples, &error));
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("m")).toStdString();
        QVERIFY(model.save(path, &error));
        Classifier c;
        QVERIFY(c.load());
        QCOMPARE(c.init(Side, Side, path.c_str()), 2);

        const QImage sharp = specimen(777, 0.0).convertToFormat(QImage::Format_RGB888);
        std::vector<uint16_t> wide(size_t(Side) * Side * 4);
        // Multiplying by 257 repeats the byte in both halves: 128 becomes 0x8080 and 255 becomes
        // 65535, so the full range is kept. The fourth channel stays 0 and must not change the
        // class.
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    wide[(size_t(y) * Side + x) * 4 + ch] =
                        uint16_t(sharp.constScanLine(y)[x * 3 + ch] * 257);
        char result[VEXO_RESULT_SIZE] = {};
        QCOMPARE(c.classify(reinterpret_cast<const unsigned char *>(wide.data()), Side, Side,
                            VEXO_PIXEL_RGBA16, result),
                 0);
        QCOMPARE(QString::fromUtf8(result), c.name(sharp));

        std::atomic<int> named{0};
        std::vector<std::thread> threads;
        // The threads only count; the check follows on the test's own thread, once they have been
        // joined.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 20; ++i)
                    if (!c.name(sharp).isEmpty())
                        ++named;
            });
        // Replaces the model, by an equal one, while the threads classify. A call that met no
        // model would return an empty name, and the count would miss 4 * 20 = 80.
        for (int i = 0; i < 10; ++i)
            c.init(Side, Side, path.c_str());
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(named.load(), 80);
    }
};

QTEST_MAIN(TestVexoClass)
#include "tst_vexoclass.moc"
