/*
 * Loads, shows and saves one still image: the canvas holds the pixels, this view the file path and
 * the never-saved flag. openFile and save change that state only after the read or write has
 * succeeded, and isModified, canKeepLayers and savePath answer from it.
 */
#include "canvas/kvimageview.h"

#include "canvas/kvpresentwidget.h"
#include "canvas/measureunits.h"

#include <QImageReader>
#include <QTabWidget>

KvImageView::KvImageView(bool neverSaved, QTabWidget *parent)
    : KvView(parent), m_canvas(new KvPresentWidget(false, this)), m_neverSaved(neverSaved)
{
    attachCanvas(m_canvas);
}

KvImageView::~KvImageView()
{
    deleteCanvas();
}

void KvImageView::setImage(const QImage &image)
{
    m_canvas->setImage(image);
}

bool KvImageView::openFile(const QString &path, QString *error)
{
    QImageReader reader(path);
    // Pixels stay as stored; an orientation tag in the file does not turn the picture.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    // Opaque images of up to 32 bits per pixel become RGB888, for example Format_RGB32; images
    // with alpha or 64 bits per pixel keep their format.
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

QString KvImageView::resolutionText()
{
    return managerResolutionText(m_canvas->measureManager());
}

bool KvImageView::isModified()
{
    return canvasCanUndo() || m_neverSaved;
}

QImage KvImageView::image()
{
    return m_canvas->imageCopy();
}

bool KvImageView::canKeepLayers()
{
    if (filePath.isEmpty())
        return true;
    // Only the text after the last dot counts: "stack.01.fits" gives "fits", so its layers cannot
    // be kept.
    const int dot = filePath.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? filePath : filePath.mid(dot + 1);
    return suffix != QLatin1String("fits");
}

QString KvImageView::savePath()
{
    if (!filePath.isEmpty() && isCommonImageSuffix(filePath, nullptr))
        return filePath;
    return KvView::savePath();
}

bool KvImageView::save(const QString &path, const bool &withLayer)
{
    if (!m_canvas->save(path, withLayer))
        return false;
    m_neverSaved = false;
    filePath = path;
    return true;
}
