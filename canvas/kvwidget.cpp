/*
 * Keeps a canvas's image geometry, maps between widget and image positions, answers the messages
 * of its measurement manager and writes the image to disk. Image size and paint offset are shared
 * by all canvases and mirrored into ShapeSpace, so a canvas needs syncImageSize before mapping
 * clamps to its own image. Manager messages end in a repaint, a cursor change or the forwarded
 * postCustomMsg. Saving works on copies and changes image, shapes and history only after the
 * writer succeeds.
 */
#include "canvas/kvwidget.h"

#include "base/i18n.h"
#include "canvas/files/imagefilewriter.h"
#include "canvas/files/measurenoteio.h"
#include "canvas/kvcanvasservices.h"
#include "canvas/kvmeasuremanager.h"

#include <QAction>
#include <QBitmap>
#include <QCursor>
#include <QPixmap>
#include <QUndoStack>

#include <climits>
#include <cstring>

namespace {

// Process-wide values of the canvases (GUI thread): the image size the shapes and
// the mapping clamp to, and the offset the shapes add when painting.
QSizeF g_sharedImageSize(0, 0);
QPointF g_paintOffset(0, 0);

QString suffixOf(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

// FITS takes packed rows: 4 channels of 16 bits for the high-bit-depth format,
// otherwise 3 channels of 8 bits (other formats converted first).
bool writeFits(const QString &path, const QImage &image)
{
    // The failure leaves saveErrorText empty, so KvView::saveImage falls back to its general
    // message.
    if (image.isNull())
        return false;
    const bool deep = image.format() == QImage::Format_RGBX64;
    const QImage src = deep ? image : image.convertToFormat(QImage::Format_RGB888);
    const int w = src.width(), h = src.height();
    const int rowBytes = w * (deep ? 8 : 3);
    // Widened before multiplying, so the size of a large image does not overflow int. The buffer
    // can start uninitialised because the loop fills every row.
    QByteArray packed(qsizetype(rowBytes) * h, Qt::Uninitialized);
    for (int y = 0; y < h; ++y)
        std::memcpy(packed.data() + qsizetype(rowBytes) * y, src.constScanLine(y), rowBytes);
    return KvCanvasServices::instance().saveFits(path.toUtf8(), w, h, packed.constData(),
                                                 deep ? 4 : 3, deep ? 16 : 8);
}

// What the user reads when a save is refused or fails.
QString saveFailureText(const QString &path, ImageFileWriter::Failure why, int noteBytes)
{
    const QString shown = path.toHtmlEscaped();
    switch (why) {
    case ImageFileWriter::Failure::NoteTooLarge:
        // Rounds the size up to whole KB: 65537 bytes read as 65, not 64. The widening to qint64
        // is needed because save may pass INT_MAX, where adding 1023 would overflow an int.
        return i18nFormat("ids_savefail_notetoolarge",
                          {shown, QString::number((qint64(noteBytes) + 1023) / 1024),
                           QString::number(ImageFileWriter::jpegExifLimit / 1024)});
    case ImageFileWriter::Failure::NoteUnsupported:
        return i18nFormat("ids_savefail_noteunsupported",
                          {shown, QString::fromLatin1(ImageFileWriter::formatOf(path).toUpper())});
    default:
        return i18nFormat("ids_savefilefail2", {shown});
    }
}

} // namespace

QSizeF KvWidget::sharedImageSize()
{
    return g_sharedImageSize;
}

void KvWidget::setSharedImageSize(const QSizeF &size)
{
    // ShapeSpace holds the same size for the shapes, so change both together through this setter;
    // otherwise shapes and mapping would clamp to different bounds.
    g_sharedImageSize = size;
    ShapeSpace.imageWidth = size.width();
    ShapeSpace.imageHeight = size.height();
}

QPointF KvWidget::paintOffset()
{
    return g_paintOffset;
}

void KvWidget::setPaintOffset(const QPointF &offset)
{
    g_paintOffset = offset;
    ShapeSpace.offsetX = offset.x();
    ShapeSpace.offsetY = offset.y();
}

KvWidget::KvWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(false);
    m_manager = new KvMeasureManager(nullptr);
    // A direct connection runs the slot inside the emit, so the cursor or repaint request is made
    // before the manager continues.
    connect(m_manager, qOverload<eMMsg, int, int>(&KvMeasureManager::postMeasureMsg), this,
            &KvWidget::onRecvMeasureMsg, Qt::DirectConnection);
    if (QUndoStack *stack = undoStack()) {
        m_undoAction = stack->createUndoAction(this, QString());
        m_redoAction = stack->createRedoAction(this, QString());
        m_undoAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Z));
        m_redoAction->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z));
        // The shortcuts work only once the actions belong to a widget, hence addAction on the
        // canvas.
        addAction(m_undoAction);
        addAction(m_redoAction);
    }
}

KvWidget::~KvWidget()
{
    // The canvas owns its manager. Clearing the pointer makes undoStack return null for the rest
    // of the teardown.
    delete m_manager;
    m_manager = nullptr;
}

QUndoStack *KvWidget::undoStack() const
{
    return m_manager ? m_manager->undoStack() : nullptr;
}

void KvWidget::setOverlayText(const QString &text)
{
    m_overlayText = text;
    update();
}

// Built anew on each call, so mapping follows the current widget size, zoom and scroll. The bounds
// are the shared image size, not m_imageSize.
KvCanvasMath::CanvasFrame KvWidget::frame() const
{
    KvCanvasMath::CanvasFrame f;
    f.widget = size();
    f.zoom = m_zoom;
    f.scroll = m_scrollOffset;
    f.centre = m_imageCentre;
    f.bounds = g_sharedImageSize;
    return f;
}

QPointF KvWidget::mapToImage(const QPointF &pos) const
{
    return KvCanvasMath::widgetToImage(pos, frame());
}

QPointF KvWidget::mapToImageUnclamped(const QPointF &pos) const
{
    return KvCanvasMath::widgetToImageRaw(pos, frame());
}

QPointF KvWidget::mapFromImage(const QPointF &imagePoint) const
{
    return KvCanvasMath::imageToWidget(imagePoint, frame());
}

// Compares whole pixels, so a shared size that differs only by a fraction that rounds away is left
// as it is.
void KvWidget::syncImageSize()
{
    const QSizeF shared = g_sharedImageSize;
    const int w = int(KvCanvasMath::roundHalfUp(shared.width()));
    const int h = int(KvCanvasMath::roundHalfUp(shared.height()));
    if (w != m_imageSize.width() || h != m_imageSize.height())
        setSharedImageSize(QSizeF(m_imageSize));
}

// The scroll offset is relative to the image centre, so it would be meaningless for a new size.
// Zoom and the shared image size stay as they were; the latter needs syncImageSize.
void KvWidget::setImageGeometry(const QSize &size)
{
    m_imageSize = size;
    m_imageCentre = KvCanvasMath::imageCentre(size);
    m_scrollOffset = QPoint(0, 0);
}

// A deep copy, so later writes to m_image cannot change what a save is working on.
QImage KvWidget::imageCopy() const
{
    return m_image.copy();
}

void KvWidget::replaceImage(const QImage &image)
{
    m_image = image;
}

bool KvWidget::save(const QString &path, bool withLayer)
{
    // Cleared first so that an earlier failure's text cannot be shown for this save.
    m_saveError.clear();
    KvCanvasServices &services = KvCanvasServices::instance();
    const QImage current = imageCopy();
    if (suffixOf(path) == QLatin1String("fits"))
        return writeFits(path, current);

    // The overlay text and, in burn mode, the shapes go into a copy; the canvas
    // adopts it only when the file was written, so a failed write loses nothing.
    QImage burned = current;
    services.burnWatermark(m_overlayText, burned);
    QList<KvShape *> shapes;
    if (m_manager)
        shapes = m_manager->shapes();
    const double resolution = services.currentResolution();
    QByteArray note;
    if (withLayer) {
        // Exactly the shapes there are now: without shapes and calibration the file
        // carries no record, so nothing saved before comes back.
        note = MeasureNoteIo::instance()->makerNote(resolution, shapes);
        // An empty record is normal only with no shapes and no calibration. Otherwise the save is
        // refused, since the file would silently lose the measurements; there is no record to
        // measure, so INT_MAX serves as its size.
        if (note.isEmpty() && (!shapes.isEmpty() || resolution > 0)) {
            m_saveError = saveFailureText(path, ImageFileWriter::Failure::NoteTooLarge, INT_MAX);
            return false;
        }
    } else {
        // The record stays empty here, so the shapes survive in the file as pixels only.
        services.burnShapes(shapes, burned);
    }
    ImageFileWriter::Failure why = ImageFileWriter::Failure::None;
    if (!ImageFileWriter::save(path, burned, resolution, note, &why)) {
        m_saveError = saveFailureText(path, why, note.size());
        return false;
    }
    replaceImage(burned);
    if (withLayer) {
        // The shapes remain editable, but steps from before the save can no longer be undone. If
        // clearing changes the stack's undo state, the view passes that on as canUndoChanged.
        if (QUndoStack *stack = undoStack())
            stack->clear();
    } else if (m_manager) {
        // The shapes are now part of the image; kept in the manager, they would be drawn over it
        // and burned in again by the next save.
        m_manager->clearShapesAndHistory();
    }
    update();
    return true;
}

// Only value1 is passed on with a forwarded message; value2 matters for cursor messages alone,
// which stay inside the canvas.
void KvWidget::onRecvMeasureMsg(eMMsg msg, int value1, int value2)
{
    switch (msg) {
    case MMsgNone:
        return;
    case MMsgChanged:
    case MMsgCurrentChanged:
        update();
        emit postCustomMsg(msg, value1);
        return;
    case MMsgCursor:
        // value1 selects the cursor set: 1 means the canvas's own numbering, 2 a Qt::CursorShape.
        // With 2, a value2 of 13 gives the pointing hand, while 24, the bitmap cursor, lies above
        // LastCursor and is ignored.
        if (value1 == 1) {
            if (value2 == 3) {
                setCursor(Qt::ArrowCursor);
            } else if (value2 == 4) {
                setCursor(QCursor(QPixmap(QStringLiteral(":/images/dragMoveCursor.png")), 12, 10));
            } else if (value2 == 5) {
                const QPixmap pix(QStringLiteral(":/images/labelMoveCursor.png"));
                setCursor(QCursor(pix, pix.width() / 2, pix.height() / 2));
            }
        } else if (value1 == 2 && value2 >= 0 && value2 <= Qt::LastCursor) {
            setCursor(QCursor(Qt::CursorShape(value2)));
        }
        return;
    default:
        emit postCustomMsg(msg, value1);
        return;
    }
}
