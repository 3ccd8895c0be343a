#pragma once

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QWidget>

typedef struct SdkImageRecord *ZenoImagePtr;

// Corner of the depth-of-field canvas that the side view sits in.
enum ePOS
{
    PosNone = -1,
    PosTopLeft = 1,
    PosTopRight = 3,
    PosBottomLeft = 6,
    PosBottomRight = 8,
};
Q_DECLARE_METATYPE(ePOS)

// The small live picture beside a depth-of-field result. It keeps its own copy
// of every frame (the camera's buffer is given back right after the hand-over)
// and can be dragged to another corner of its parent: while dragged it names
// the corner area under the pointer, and on release the corner to dock in.
// GUI thread only.
class KvAdditionWidget : public QWidget
{
    Q_OBJECT
public:
    KvAdditionWidget(QWidget *parent, int position);

    void showSdkImage(ZenoImagePtr record);
    // data: top-down 8-bit RGB rows of ((w * 24 + 31) >> 3) & ~3 bytes.
    void showFrame(const void *data, int width, int height);
    // A frame already copied (the hand-over from another thread).
    void showImage(const QImage &frame);

    int position() const { return m_position; }
    const QImage &picture() const { return m_picture; }

signals:
    void regionWillChange(QRect rect);
    void regionDidChange(ePOS position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A grey picture of that size when the size differs from the last one.
    void allocate(int width, int height);

    int m_position;
    QImage m_picture;
    QSize m_pictureSize = QSize(-1, -1);
};
