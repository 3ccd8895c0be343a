#pragma once

#include "canvas/kvcanvasmath.h"
#include "canvas/measuretypes.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

class KvMeasureManager;
class QAction;
class QUndoStack;

// The drawing surface inside every view: the image with its zoom and scroll
// offset, the mapping of widget positions to image pixels, the view's measurement
// manager with its undo and redo shortcuts, the manager's cursor and repaint
// messages, and saving the image. The subclasses create the image and paint.
class KvWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KvWidget(QWidget *parent = nullptr);
    ~KvWidget() override;

    KvMeasureManager *measureManager() const { return m_manager; }
    QUndoStack *undoStack() const;
    double zoom() const { return m_zoom; }
    // Written by the view (only on a change above 1e-6), which then repaints.
    void setZoom(double zoom) { m_zoom = zoom; }
    QPoint scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(const QPoint &offset) { m_scrollOffset = offset; }
    void setHorizontalOffset(int x) { m_scrollOffset.setX(x); }
    void setVerticalOffset(int y) { m_scrollOffset.setY(y); }
    QSize imageSize() const { return m_imageSize; }
    QPoint imageCentre() const { return m_imageCentre; }
    // The image point shown at the widget centre.
    QPointF viewCenter() const { return QPointF(m_scrollOffset + m_imageCentre); }
    QString overlayText() const { return m_overlayText; }
    void setOverlayText(const QString &text);
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }

    // Widget position -> image pixel (clamped to the shared image size, rounded).
    QPointF mapToImage(const QPointF &pos) const;
    QPointF mapToImageUnclamped(const QPointF &pos) const;
    QPointF mapFromImage(const QPointF &imagePoint) const;
    KvCanvasMath::CanvasFrame frame() const;

    // Makes the shared image size the canvas image size when it differs.
    void syncImageSize();

    // FITS by the suffix "fits", else the image file with the overlay text burned
    // in and the measurements as a record (withLayer: exactly the shapes the canvas
    // holds, none when it holds none) or burned into the pixels (no record). The
    // file is written whole or not at all; a record the format cannot hold whole
    // refuses the save. Nothing of the canvas changes unless the file was written.
    bool save(const QString &path, bool withLayer);
    // Why the last save failed, for the user (names the file); empty when the save
    // succeeded or failed for no reason the canvas knows better than the caller.
    QString saveErrorText() const { return m_saveError; }

    // A copy of the canvas image (taken under the subclass's lock).
    virtual QImage imageCopy() const;

    // The process-wide image size that mapping and the shapes clamp to.
    static QSizeF sharedImageSize();
    static void setSharedImageSize(const QSizeF &size);
    // Process-wide paint offset added by the shapes to every image coordinate.
    static QPointF paintOffset();
    static void setPaintOffset(const QPointF &offset);

signals:
    void postCustomMsg(eMMsg msg, int value);
    void postProMsg(int *data, int row, bool gray);
    void postProMsg(int *data, int row);

protected:
    // Replaces the image size and centre together and resets the scroll offset.
    void setImageGeometry(const QSize &size);
    // Image used by save(); the subclasses hold it under their own lock.
    virtual void replaceImage(const QImage &image);

    double m_zoom = 1.0;
    KvMeasureManager *m_manager = nullptr;
    QImage m_image;
    QSize m_imageSize = QSize(-1, -1);
    QPoint m_scrollOffset;
    QPoint m_imageCentre;
    QString m_overlayText;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QString m_saveError;

private slots:
    void onRecvMeasureMsg(eMMsg msg, int value1, int value2);
};
