/*
 * Builds the table of callable entries and keeps the one live copy that instance() hands out. The
 * shell's installer runs on top of the defaults, so its entries win. The work folder and image
 * format live in function statics outside the table, so default tables share them and reset() does
 * not restore their first values.
 */
#include "canvas/kvcanvasservices.h"

#include "base/classifierbinding.h"
#include "canvas/files/kvfitswriter.h"
#include "canvas/files/measurenoteio.h"

#include <QDir>
#include <QFileDialog>

// Defaults of the seam. The shell's services answer with plain defaults until the
// shell installs its own entries. FITS goes to the FITS writer; the overlay text,
// the burned shapes and the measurement record to MeasureNoteIo.

namespace {

// Returns a reference so that the getter and setter entries work on the same string.
QString &workDir()
{
    static QString dir = QDir::homePath();
    return dir;
}

QString &imgFmt()
{
    static QString fmt = QStringLiteral("*.jpg");
    return fmt;
}

KvCanvasServices makeDefaults()
{
    KvCanvasServices s;
    s.makeSavePath = [](bool) { return QString(); };
    s.currentResolution = [] { return 0.0; };
    s.measureWithLayer = [] { return true; };
    s.autoEdge = [] { return AutoEdgeSettings(); };
    s.defaultWorkDir = [] { return workDir(); };
    s.setDefaultWorkDir = [](const QString &dir) { workDir() = dir; };
    s.defaultImgFmt = [] { return imgFmt(); };
    s.setDefaultImgFmt = [](const QString &fmt) { imgFmt() = fmt; };
    s.resetAdvBar = [](bool) {};
    s.messageParent = []() -> QWidget * { return nullptr; };
    s.saveFileDialog = [](QWidget *parent, const QString &dir, const QString &filter,
                          QString *selected) {
        return QFileDialog::getSaveFileName(parent, QString(), dir, filter, selected,
                                            QFileDialog::HideNameFilterDetails);
    };
    s.saveFits = [](const QByteArray &path, int w, int h, const void *px, int channels, int bits) {
        return ::saveFits(path.constData(), w, h, px, channels, bits);
    };
    s.burnWatermark = [](const QString &text, QImage &image) {
        MeasureNoteIo::instance()->burnWatermark(text, &image);
    };
    s.burnShapes = [](const QList<KvShape *> &shapes, QImage &image) {
        MeasureNoteIo::instance()->burnShapes(shapes, &image);
    };
    // The classification library, once bound, serves the prediction rectangle.
    if (classifierBinding)
        s.classify = classifierBinding->VexoExcuteCls;
    return s;
}

KvCanvasServices::ShellInstaller &shellInstaller()
{
    static KvCanvasServices::ShellInstaller install = nullptr;
    return install;
}

} // namespace

KvCanvasServices &KvCanvasServices::instance()
{
    static KvCanvasServices services = makeDefaults();
    return services;
}

KvCanvasServices KvCanvasServices::plainDefaults()
{
    // A separate table: replacing its entries leaves instance() alone.
    return makeDefaults();
}

void KvCanvasServices::reset()
{
    // Assigns into the existing object, so references obtained from instance() stay valid. The
    // installer must come second, or the defaults would overwrite its entries.
    instance() = makeDefaults();
    if (ShellInstaller install = shellInstaller())
        install(instance());
}

void KvCanvasServices::setShellServices(ShellInstaller install)
{
    // Kept for later resets. Passing null leaves the entries already installed in place until
    // reset() is called.
    shellInstaller() = install;
    if (install)
        install(instance());
}
