#include "canvas/kvcanvasservices.h"

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QPainter>

// Defaults of the seam. The main-window services read the shell's values once the
// main window exists; until it is linked in they answer with the shell's defaults.
// The image-file services are replaced by the image-file and measurement-record
// code where it lives.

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
    s.messageParent = []() -> QWidget * { return nullptr; };
    s.saveFileDialog = [](QWidget *parent, const QString &dir, const QString &filter,
                          QString *selected) {
        return QFileDialog::getSaveFileName(parent, QString(), dir, filter, selected,
                                            QFileDialog::HideNameFilterDetails);
    };
    s.saveFits = [](const QByteArray &, int, int, const void *, int, int) { return false; };
    s.burnWatermark = paintWatermark;
    s.burnShapes = [](const QList<KvShape *> &, QImage &) {};
    s.writeMeasureNote = [](const QString &, double, const QList<KvShape *> &) { return true; };
    return s;
}

} // namespace

KvCanvasServices &KvCanvasServices::instance()
{
    static KvCanvasServices services = makeDefaults();
    return services;
}

void KvCanvasServices::reset()
{
    instance() = makeDefaults();
}
