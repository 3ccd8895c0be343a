#pragma once

#include <QImage>
#include <QRect>
#include <QTransform>
#include <QVector>

class KvMeasureManager;
class KvShape;
class QPainter;
class QRegion;

// The measurement shapes of a canvas that repaints often (the live view paints
// once per frame). The shapes that are not selected are drawn once into pictures
// of the device's size, those before the first selected shape and those after it,
// and every paint blits them with the selected shapes drawn live between the two;
// so a frame costs two blits and the selected shapes, however many shapes there
// are. The pictures are made again when the painter's transform, clip or device
// size, the paint offset or the zoom and calibration in force change, or when any
// shape outside the selection comes, goes or draws differently (each paint
// compares a short digest per shape with the one the pictures were made from);
// shapes added at the end, with the selection moving onto them, are drawn onto
// the pictures in place, so adding a shape costs the same however many there are.
// With few shapes the shapes are painted directly, as the manager paints them.
//
// Several selected shapes apart in the list are all drawn above the shapes
// between them while they stay selected.
class KvShapeLayer
{
public:
    // Paints as manager.paint(painter, exposedRegion) does. clip is the painter's
    // clip rectangle in its own coordinates (the image), which the pictures share.
    void paint(QPainter *painter, KvMeasureManager &manager, const QRegion &exposedRegion,
               const QRect &clip);
    // Drops the pictures (their memory too).
    void clear();

    // Pictures made since construction, and shapes added to them in place.
    int builds() const { return m_builds; }
    int extensions() const { return m_extensions; }
    bool hasPictures() const { return !m_below.isNull() || !m_above.isNull(); }

    // At least this many visible shapes outside the selection make pictures worth
    // their blits.
    static int threshold();
    static void setThreshold(int shapes);

private:
    struct Key
    {
        QTransform transform;
        QRect clip;
        QSize deviceSize;
        qreal dpr = 1.0;
        int hints = 0;
        double offsetX = 0, offsetY = 0;
        double zoom = 0;
        bool hasView = false;
        double resolution = 0;
        int unit = 0;
        bool operator==(const Key &o) const;
    };
    static quint64 digest(const KvShape *s);
    // digests: those of the manager's shapes now, row by row.
    void build(QPainter *painter, KvMeasureManager &manager, int split,
               const QVector<quint64> &digests);
    // Draws shapes that came at the end of the list, and those that left the
    // selection, onto the pictures; false when the change is not of that kind.
    bool extend(QPainter *painter, KvMeasureManager &manager, int split,
                const QVector<quint64> &digests);
    QImage makePicture(QPainter *painter, KvMeasureManager &manager, int first, int last);

    Key m_key;
    bool m_valid = false;
    int m_split = -1; // row of the first selected shape, -1 for none
    QVector<const KvShape *> m_shapes;
    QVector<quint64> m_digests;
    QImage m_below;
    QImage m_above;
    int m_builds = 0;
    int m_extensions = 0;
};
