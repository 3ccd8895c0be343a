#include "canvas/kvcanvasservices.h"

#include "canvas/files/kvfitswriter.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QPainter>

// Defaults of the seam. The shell's services answer with plain defaults until the
// shell installs its own entries. FITS goes to the FITS
// writer. Until the image-file code of the measurement record lands, the record
// is not written and the shapes are burned in by the small painter below.

namespace {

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

void paintWatermark(const QString &text, QImage &image)
{
    if (text.isEmpty() || image.isNull())
        return;
    QPainter painter(&image);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(Qt::darkGreen));
    painter.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::AlignRight | Qt::AlignBottom,
                     text);
}

// The shapes painted into the image at offset 0, deselected, antialiased (the
// calibration line is not in the list). Selection and offset are restored.
void paintShapes(const QList<KvShape *> &shapes, QImage &image)
{
    if (shapes.isEmpty() || image.isNull())
        return;
    QImage target = image.format() == QImage::Format_RGB888
                        ? image.convertToFormat(QImage::Format_RGB32)
                        : image;
    const ShapeSpaceRecord saved = ShapeSpace;
    ShapeSpace.offsetX = 0;
    ShapeSpace.offsetY = 0;
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        for (KvShape *shape : shapes) {
            if (!shape)
                continue;
            const bool selected = shape->selected;
            shape->selected = false;
            shape->draw(&painter);
            shape->selected = selected;
        }
    }
    ShapeSpace = saved;
    image = target.format() == image.format() ? target : target.convertToFormat(image.format());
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
    s.burnWatermark = paintWatermark;
    s.burnShapes = paintShapes;
    // Stand-in: nothing is recorded, so only a save that needs no record succeeds.
    s.writeMeasureNote = [](const QString &, double resolution, const QList<KvShape *> &shapes) {
        return shapes.isEmpty() && !(resolution > 0);
    };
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
    return makeDefaults();
}

void KvCanvasServices::reset()
{
    instance() = makeDefaults();
    if (ShellInstaller install = shellInstaller())
        install(instance());
}

void KvCanvasServices::setShellServices(ShellInstaller install)
{
    shellInstaller() = install;
    if (install)
        install(instance());
}
