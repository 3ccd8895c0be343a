// vexoclass-train: trains a VexoClass model from an inspection project's training
// images and writes the model file the program loads.
//
//   vexoclass-train <project folder> [--model <file>] [--holdout <percent>]
//
// The image types are those of the project file (group "Project", "TypeList"),
// else the project folder's sub-folders; each type's training images are the
// files "<yyyyMMddHHmmss>_<n>.png" of its folder. The model goes to --model, else
// to the project's "modelPath", else to Cls.korrinmodel in the project folder.
// With --holdout, that share of each type's images (every k-th by name) is left
// out of a first training and classified, and the accuracy printed; the model
// written is then trained on all images.
#include "centroidmodel.h"
#include "vexofeatures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

#include <cstdio>

namespace {

// An image's type together with its path.
struct Image
{
    QString type;
    QString path;
};

// Reads the type names in either of two forms, an array of entries or a plain string list, and
// turns to the sub-folders when the project file is absent or names no type.
QStringList projectTypes(const QString &folder)
{
    QStringList types;
    const QString file = folder + QStringLiteral("/" VEXO_PROJECT_FILE);
    if (QFileInfo::exists(file)) {
        QSettings project(file, QSettings::IniFormat);
        project.beginGroup(QStringLiteral("Project"));
        // QSettings stores an array's length under its size key, so that key tells an array from a
        // plain list.
        if (project.contains(QStringLiteral("TypeList/size"))) {
            const int n = project.beginReadArray(QStringLiteral("TypeList"));
            // The limit equals the largest class count a model file may announce, and it bounds
            // the loop when the stored size is absurd.
            for (int i = 0; i < n && i < 256; ++i) {
                project.setArrayIndex(i);
                types << project.value(QStringLiteral("type")).toString();
            }
            project.endArray();
        } else {
            types = project.value(QStringLiteral("TypeList")).toStringList();
        }
    }
    if (types.isEmpty())
        types = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // An empty name would point at the project folder itself and then be refused as a class name,
    // ending the run. A repeated name would load its folder twice and count its images double.
    types.removeAll(QString());
    types.removeDuplicates();
    return types;
}

// Returns the stored path as it is, without joining it to the project folder; a missing or empty
// entry leads to the default name.
QString projectModelPath(const QString &folder)
{
    const QString file = folder + QStringLiteral("/" VEXO_PROJECT_FILE);
    if (QFileInfo::exists(file)) {
        QSettings project(file, QSettings::IniFormat);
        const QString path = project.value(QStringLiteral("Project/modelPath")).toString();
        if (!path.isEmpty())
            return path;
    }
    return folder + QStringLiteral("/Cls.korrinmodel");
}

// Fills out with one feature vector; false means that the image could not be decoded or gave no
// features.
bool features(const QString &path, std::vector<float> *out)
{
    QImage image(path);
    if (image.isNull())
        return false;
    image = image.convertToFormat(QImage::Format_RGB888);
    // QImage pads its rows to a multiple of 4 bytes, so the row length is passed on: 101 pixels
    // need 303 bytes but take up 304. The view borrows the image's memory, which lives until the
    // function returns.
    const cv::Mat view(image.height(), image.width(), CV_8UC3, image.bits(),
                       size_t(image.bytesPerLine()));
    *out = vexo::computeFeatures(view);
    return !out->empty();
}

// Prints the reason and returns exit code 1, so callers can write return fail(...); wrong usage
// exits with 2 instead.
int fail(const QString &text)
{
    std::fprintf(stderr, "vexoclass-train: %s\n", qPrintable(text));
    return 1;
}

} // namespace

// Works in order: read the arguments, load every type's images, run the optional trial, then train
// on everything and save. A failure at any of these steps returns before the model is saved.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString folder, modelPath;
    int holdout = 0;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // An option given last, without its value, fails this test and ends in the usage message,
        // as do unknown options and a second folder.
        if (a == QLatin1String("--model") && !args.isEmpty()) {
            modelPath = args.takeFirst();
        } else if (a == QLatin1String("--holdout") && !args.isEmpty()) {
            bool ok = false;
            holdout = args.takeFirst().toInt(&ok);
            // Stopping at 90 keeps the first image of each type in the training part, since 0 + 90
            // stays below 100.
            if (!ok || holdout < 0 || holdout > 90)
                return fail(QStringLiteral("--holdout takes a percentage from 0 to 90"));
        } else if (folder.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            folder = a;
        } else {
            std::fprintf(stderr, "usage: vexoclass-train <project folder> [--model <file>] "
                                 "[--holdout <percent>]\n");
            return 2;
        }
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return fail(QStringLiteral("no project folder given"));
    if (modelPath.isEmpty())
        modelPath = projectModelPath(folder);

    // Each sample goes into all and into exactly one of trainSet and heldOut.
    const QRegularExpression trainingName(QStringLiteral("^\\d{14}_\\d+\\.png$"));
    std::vector<vexo::Sample> all, trainSet, heldOut;
    for (const QString &type : projectTypes(folder)) {
        // Checked before the type's images are read, because one bad name would make the whole
        // model unusable.
        if (!vexo::CentroidModel::validClassName(type.toStdString()))
            return fail(QStringLiteral("the type \"%1\" cannot be a class name").arg(type));
        const QDir dir(folder + QLatin1Char('/') + type);
        // Sorting by name makes the held-out choice the same on each run over the same files.
        QStringList names = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        // The glob lets through every PNG; the expression keeps only names of 14 digits, an
        // underscore and a number.
        names = names.filter(trainingName);
        int used = 0;
        for (int i = 0; i < names.size(); ++i) {
            vexo::Sample s;
            s.label = type.toStdString();
            if (!features(dir.filePath(names.at(i)), &s.features)) {
                std::fprintf(stderr, "vexoclass-train: skipped unreadable %s\n",
                             qPrintable(dir.filePath(names.at(i))));
                continue;
            }
            all.push_back(s);
            // Holds an image back whenever the running percentage passes a multiple of 100. With
            // 20 the remainders run 0, 20, 40, 60, 80, so every fifth image is held; with 30, the
            // images at index 3, 6 and 9 of the first ten are.
            const bool hold = holdout > 0 && (used * holdout) % 100 + holdout >= 100;
            (hold ? heldOut : trainSet).push_back(s);
            // Counts readable images only, so a skipped file does not shift the pattern.
            ++used;
        }
        std::printf("%s: %d images\n", qPrintable(type), used);
    }
    if (all.empty())
        return fail(QStringLiteral("no training images in %1").arg(folder));

    std::string error;
    // Small sets may hold nothing back, for example 20 percent with fewer than five images in each
    // type; the trial is then left out.
    if (holdout > 0 && !heldOut.empty()) {
        vexo::CentroidModel trial;
        if (!trial.train(trainSet, &error))
            return fail(QString::fromStdString(error));
        int right = 0;
        // Each type with a readable image has at least one sample in trainSet, so the trial model
        // knows every held-out label.
        for (const vexo::Sample &s : heldOut)
            right += trial.classify(s.features) == s.label ? 1 : 0;
        std::printf("held out: %d of %zu right (%.1f%%)\n", right, heldOut.size(),
                    100.0 * right / double(heldOut.size()));
    }
    vexo::CentroidModel model;
    // The short circuit keeps save from running after a failed training, and error then holds the
    // message of the step that failed.
    if (!model.train(all, &error) || !model.save(modelPath.toStdString(), &error))
        return fail(QString::fromStdString(error));
    std::printf("model: %s (%zu classes, %zu images)\n", qPrintable(modelPath),
                model.classes().size(), all.size());
    return 0;
}
