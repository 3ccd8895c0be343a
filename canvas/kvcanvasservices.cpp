#include "canvas/kvcanvasservices.h"

#include "app/mainwindow.h"
#include "canvas/files/kvfitswriter.h"

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QPainter>

// Defaults of the seam. The main-window services go to `mainWindow` while it
// exists and answer with the shell's defaults otherwise. The image-file services
// (FITS writer, measurement record, burned-in shapes) are bound here to their
// implementations as those land.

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
    s.makeSavePath = [](bool video) {
        return mainWindow ? mainWindow->makeSavePath(video) : QString();
    };
    s.currentResolution = [] { return mainWindow ? mainWindow->currentResolution() : 0.0; };
    s.measureWithLayer = [] { return mainWindow ? mainWindow->measureWithLayer : true; };
    s.autoEdge = [] { return mainWindow ? mainWindow->autoEdge : AutoEdgeSettings(); };
    s.defaultWorkDir = [] { return mainWindow ? mainWindow->defaultWorkDir : workDir(); };
    s.setDefaultWorkDir = [](const QString &dir) {
        if (mainWindow)
            mainWindow->defaultWorkDir = dir;
        else
            workDir() = dir;
    };
    s.defaultImgFmt = [] { return mainWindow ? mainWindow->defaultImgFmt : imgFmt(); };
    s.setDefaultImgFmt = [](const QString &fmt) {
        if (mainWindow)
            mainWindow->defaultImgFmt = fmt;
        else
            imgFmt() = fmt;
    };
    s.messageParent = []() -> QWidget * { return mainWindow; };
    s.saveFileDialog = [](QWidget *parent, const QString &dir, const QString &filter,
                          QString *selected) {
        return QFileDialog::getSaveFileName(parent, QString(), dir, filter, selected,
                                            QFileDialog::HideNameFilterDetails);
    };
    s.saveFits = [](const QByteArray &path, int w, int h, const void *px, int channels, int bits) {
        return ::saveFits(path.constData(), w, h, px, channels, bits);
    };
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
