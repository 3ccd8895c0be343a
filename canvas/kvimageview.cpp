#include "canvas/kvimageview.h"

#include "base/i18n.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvpresentwidget.h"
#include "canvas/measureunits.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QTabWidget>
#include <QUndoStack>

#include <cmath>

KvImageView::KvImageView(bool neverSaved, QTabWidget *parent)
    : KvView(parent), m_canvas(new KvPresentWidget(false, this)), m_neverSaved(neverSaved)
{
    canvasRow()->insertWidget(0, m_canvas, 1);
    connect(m_canvas, &KvWidget::postCustomMsg, this, &KvView::customMeasureMsg);
    connect(m_canvas, qOverload<int *, int, bool>(&KvWidget::postProMsg), this,
            &KvView::profileMsg);
    if (QUndoStack *stack = m_canvas->undoStack())
        connect(stack, &QUndoStack::canUndoChanged, this, &KvView::canUndoChanged);
}

KvImageView::~KvImageView()
{
    delete m_canvas;
}

void KvImageView::setImage(const QImage &image)
{
    m_canvas->setImage(image);
}

bool KvImageView::openFile(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    QImage shown = image;
    if (!image.hasAlphaChannel() && image.depth() <= 32 && image.format() != QImage::Format_RGB888)
        shown = image.convertToFormat(QImage::Format_RGB888);
    m_canvas->setImage(shown);
    filePath = path;
    return true;
}

void KvImageView::initCanvas(int width, int height, int format)
{
    m_canvas->initCanvas(width, height, QImage::Format(format));
    m_canvas->update();
}

void KvImageView::syncImageSize()
{
    m_canvas->syncImageSize();
}
KvMeasureManager *KvImageView::measureManager()
{
    return m_canvas->measureManager();
}
QPointF KvImageView::viewCenter()
{
    return m_canvas->viewCenter();
}
double KvImageView::zoom()
{
    return m_canvas->zoom();
}

QString KvImageView::resolutionText()
{
    return managerResolutionText(m_canvas->measureManager());
}

bool KvImageView::isModified()
{
    QUndoStack *stack = m_canvas->undoStack();
    return (stack && stack->canUndo()) || m_neverSaved;
}

QImage KvImageView::image()
{
    return m_canvas->imageCopy();
}

bool KvImageView::canKeepLayers()
{
    if (filePath.isEmpty())
        return true;
    const int dot = filePath.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? filePath : filePath.mid(dot + 1);
    return suffix != QLatin1String("fits");
}

bool KvImageView::closeView(bool save)
{
    if (!save)
        return true;
    return !saveImage(false, KvCanvasServices::instance().measureWithLayer()).isEmpty();
}

void KvImageView::setWatermark(const QString &text)
{
    m_canvas->setWatermark(text);
}
QString KvImageView::watermark()
{
    return m_canvas->overlayText();
}

QString KvImageView::savePath()
{
    if (!filePath.isEmpty() && isCommonImageSuffix(filePath, nullptr))
        return filePath;
    return KvView::savePath();
}

void KvImageView::setZoom(const double &z)
{
    if (std::fabs(m_canvas->zoom() - z) > 0.000001)
        m_canvas->setZoom(z);
    m_canvas->update();
}

QSize KvImageView::viewportSize()
{
    return m_canvas->size();
}
QSize KvImageView::imageSize()
{
    return m_canvas->imageSize();
}

bool KvImageView::save(const QString &path, const bool &withLayer)
{
    if (!m_canvas->save(path, withLayer))
        return false;
    m_neverSaved = false;
    filePath = path;
    return true;
}

void KvImageView::setVerticalOffset(const int &y)
{
    m_canvas->setVerticalOffset(y);
    m_canvas->update();
}

void KvImageView::setHorizontalOffset(const int &x)
{
    m_canvas->setHorizontalOffset(x);
    m_canvas->update();
}

QPoint KvImageView::scrollOffset()
{
    return m_canvas->scrollOffset();
}
