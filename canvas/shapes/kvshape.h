#pragma once

#include "canvas/measuretypes.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QImage>
#include <QTransform>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPainter;

// What the manager needs of a scale bar (ShapeScaleBar): its length in image pixels
// and the unit factor (units per pixel) in force when that length was set. The
// scale-bar class implements it beside KvShape.
class KvScaleLength
{
public:
    virtual ~KvScaleLength() = default;
    virtual double barLength() const = 0;
    virtual double barUnitFactor() const = 0;
    // Stores both and rebuilds the bar's drawing.
    virtual void setBar(double lengthPx, double unitFactor) = 0;
};

// A shape's selection flag: reads and assigns as a bool, and counts every change
// of any shape's flag, so that a list of the selected shapes can tell it still
// holds without reading every flag again.
class ShapeSelectionFlag
{
public:
    ShapeSelectionFlag(bool on = false) : m_on(on) {}
    ShapeSelectionFlag(const ShapeSelectionFlag &) = default;
    ShapeSelectionFlag &operator=(bool on)
    {
        if (on != m_on) {
            m_on = on;
            ++s_changes;
        }
        return *this;
    }
    ShapeSelectionFlag &operator=(const ShapeSelectionFlag &other) { return *this = other.m_on; }
    operator bool() const { return m_on; }
    // Changes of any shape's flag so far.
    static quint64 changes() { return s_changes; }

private:
    bool m_on;
    static inline quint64 s_changes = 0;
};

// Base of every measurement shape: a plain class in image pixel coordinates
// (double, origin at the top-left pixel, y downwards). It reads ShapeSpace (image
// size, paint offset) and measureContext (zoom, calibration, shape defaults).
//
// Geometry rule: whatever changes the control points (setPoint, move, mirroring,
// restorePoints, a subclass writing `points`) ends in geometryChanged(), which
// marks the cached hit region and label rectangle stale whatever the flags.
class KvShape
{
public:
    explicit KvShape(int type);
    virtual ~KvShape();

    // A copy of the same class (type, flags, label offset, bits, hit region, name,
    // pen, colours, point lists and handles; the default font and no saved points).
    virtual KvShape *clone() const = 0;

    // Virtual operations. Value operations give -1 where they do not apply, point
    // operations (0, 0).
    virtual bool hitTest(QPointF p);
    virtual bool hitHandle(QPointF p) const;
    virtual void move(QPointF delta);
    virtual void setPoint(int index, QPointF p);
    virtual QRectF boundingRect() const;
    virtual QList<QRectF> updateHandles();
    virtual QRectF labelRect() const;
    virtual QPointF labelAnchor() const;
    virtual QPointF auxPoint(int i) const;
    virtual QRegion outlinePath(int tolerance) const = 0;
    virtual double length() const;
    virtual double height() const;
    virtual QPointF startPoint() const;
    virtual QPointF endPoint() const;
    virtual QPointF center() const;
    virtual QString text() const;
    virtual void setText(const QString &text);
    virtual void updateDecorations();
    virtual void updateAuxGeometry();
    virtual double angle() const;
    virtual double axisA() const;
    virtual double axisB() const;
    virtual double radius() const;
    virtual double radius2() const;
    // Diameter of circle 1 or 2, as the "Diameter" column and the label's diameter
    // lines show it: radius() and radius2() report diameters for the circle shapes,
    // the annulus and the arc; classes that report radii there double them here.
    virtual double diameter(int index) const;
    virtual double perimeter() const;
    virtual double area() const;
    virtual double length2() const;
    virtual double distance() const;
    virtual void drawMeasure(QPainter *painter) = 0;
    virtual QPointF position() const;

    // Point lists, handles.
    QPointF controlPoint(int i) const;
    QPointF decorationPoint(int i) const;
    int handleIndexAt(QPointF p) const;
    static QRectF handleRectAt(QPointF c);
    static QRectF handleSquare(QPointF c) { return handleRectAt(c); }
    bool hitLabel(QPointF p) const;
    void removeLastPoint();
    void savePoints();
    // Puts back a stored point list as it is (no constraint of setPoint applies),
    // then rebuilds the derived geometry; used by undo and redo.
    void restorePoints(const QList<QPointF> &list);

    // Label layout and texts.
    void clampLabelOffset();
    QRectF labelLineRect(const QString &text, int line) const;
    QString labelCaption(int kind) const;
    QString labelValueText(int kind, int index) const;
    QString labelLine(int kind, int index) const;
    QString measureName(int kind) const { return labelCaption(kind); }
    QString measureValue(int kind, int index) const { return labelValueText(kind, index); }
    QString measureLine(int kind, int index) const { return labelLine(kind, index); }
    // labelRect, cached until the geometry, label offset, shown bits, font, zoom or
    // calibration change.
    QRectF cachedLabelRect() const;

    // Mirroring about the image centre: x := ((trunc(W) - 1) / 2) * 2 - x.
    void mirrorHorizontal();
    void mirrorVertical();

    QPen makePen() const;
    void draw(QPainter *painter);
    void drawHandles(QPainter *painter);

    // Painting many shapes in a row (the manager's paint). paintBounds is the area,
    // in image pixels without the paint offset, that drawing the shape may touch
    // (lines, decorations, label, handles); an invalid rectangle when the class
    // cannot tell, and then the shape is always drawn.
    virtual QRectF paintBounds() const;
    // True when drawMeasure changes no painter state but the pen, the brush and the
    // antialiasing hint (and the transform, which it puts back), so that drawing
    // many shapes needs no save and restore around each.
    virtual bool drawsWithPenOnly() const { return false; }
    // What draw paints, for a painter whose state the caller owns: the state is not
    // saved or restored, only set where it differs. outerAntialias is the hint the
    // painter had before the run of shapes (the handles are drawn with it). Shapes
    // that do not draw with the pen only fall back to draw.
    void drawInRun(QPainter *painter, bool outerAntialias);
    // Sets the label font's point size for the zoom in force (20 / zoom), as draw
    // does; whoever asks for label rectangles before drawing calls it first.
    void syncLabelFont();

    void toShapeInfo(int row, ShapeInfo *out) const;

    // Bytes held by the label pictures of all shapes (past their budget, labels
    // are drawn as text rather than pushing other pictures out).
    static qint64 labelPictureMemory();

    // What QPainter::drawEllipse(box) (whole) or drawArc(box, start16, span16) draws,
    // box in the painter's coordinates. Under an antialiased cosmetic pen and a plain
    // scale the curve goes to the painter as chords that stray at most an eighth of
    // a device pixel from it either way: the raster engine strokes a few chords far
    // cheaper than the fine flattening of its own curves, for the same pixels within
    // antialiasing.
    static void strokeEllipse(QPainter *painter, const QRectF &box, bool whole, int start16 = 0,
                              int span16 = 0);

    // Whole-pixel region around segment a-b, margin m on every side (clipped to a
    // generous area around the image, so far ends build no giant region).
    static QRegion lineHitRegion(QPointF a, QPointF b, int margin);
    static QRegion segmentOutline(QPointF a, QPointF b, int margin)
    {
        return lineHitRegion(a, b, margin);
    }

    // acos of a cosine clamped into [-1, 1]: rounding can push a computed cosine
    // just outside, where acos gives NaN. A NaN (a zero-length vector) stays NaN.
    static double safeAcos(double cosine);

    // Marks the hit region and label cache stale.
    void geometryChanged();
    // Changes at every geometryChanged; unique among the shapes of the process, so
    // an equal revision of the same shape means the same points.
    quint64 revision() const { return m_revision; }

    // Fields, in the order of the shape record.
    int type = 0;
    QFont font;
    QList<QPointF> savedPoints;
    QPointF labelOffset;
    QRegion hitRegion;
    QString name;
    int penStyle = 0;
    bool dirty = true;
    bool visible = true;
    bool locked = false;
    ShapeSelectionFlag selected = true;
    int penWidth = 0;
    QList<QPointF> points;
    QList<QPointF> auxPoints;
    QList<QPointF> decorationPoints;
    QList<QRectF> handles;
    int availableBits = 0;
    int shownBits = 0;
    QColor penColor;
    QColor labelColor;

protected:
    KvShape(const KvShape &other);
    KvShape &operator=(const KvShape &) = delete;

    // One line of the label: a MeasureKind and the index of labelLine.
    struct LabelRow
    {
        int kind;
        int index;
    };
    // The lines the label shows now, the lowest (row 0, just above labelAnchor)
    // first; empty when the shape shows no label. The base labelRect is the union of
    // their rectangles, each rounded to whole pixels; drawLabelRows paints them.
    virtual QVector<LabelRow> labelRows() const;
    // Paints the label rows in the label colour, left-aligned and vertically centred
    // in their labelLineRect, with antialiasing as given.
    void drawLabelRows(QPainter *painter, bool antialias = false);

    // Draws text left-aligned and vertically centred in rect, at the paint offset.
    void drawLabelText(QPainter *painter, const QRectF &rect, const QString &text) const;
    // Draws texts into their rectangles (image pixels, before the paint offset) with
    // the alignment flags, as one picture of the shape's own kept while texts, font,
    // colour and scale stay the same and the pictures' budget allows.
    void drawLabelPieces(QPainter *painter, const QVector<QRectF> &rects, const QStringList &texts,
                         int flags) const;
    // The eight handles of a box given by two opposite corners: the corners and edge
    // middles in the order P0, left, lower-left, top, bottom, upper-right, right, P1.
    static QList<QRectF> boxHandles(QPointF p0, QPointF p1);
    // The pen with its style switched to dashes.
    static QPen dashedPen(const QPen &pen);
    // Draws segment a-b given in image pixels, at the paint offset, clipped to the
    // area around the image (derived points such as where two lines meet may lie
    // anywhere).
    static void drawSegment(QPainter *painter, QPointF a, QPointF b);
    // Draws the circle of centre c and radius r (image pixels) at the paint offset,
    // or its arc from start16 over span16 sixteenths of a degree (the painter's
    // convention). A circle too large to draw as an ellipse (three points almost on
    // a line) is drawn as its arcs inside the area around the image.
    static void drawCircle(QPainter *painter, QPointF c, double r);
    // The ellipse inscribed in box (image pixels), likewise.
    static void drawEllipseIn(QPainter *painter, const QRectF &box);
    static void drawArc(QPainter *painter, QPointF c, double r, int start16, int span16);
    // paintBounds for a shape whose drawing stays inside `drawn` (image pixels): that
    // area widened by the pen, the control and auxiliary points' handles and the
    // label.
    QRectF paintBoundsAround(const QRectF &drawn) const;
    static QPointF paintOffset();
    // The pen for painter: makePen, turned into the equal one-device-pixel cosmetic
    // pen when it is one screen pixel wide under a plain scale, which the raster
    // engine strokes without building an outline.
    QPen paintPen(const QPainter *painter) const;
    // The label line of labelText-like subclasses, cached with the label rectangle.
    QString cachedLabelText() const;
    // The text of the label, for cachedLabelText; empty in the base.
    virtual QString labelTextForCache() const;
    // The rectangle rounded to whole pixels; empty when it is not finite or far
    // outside any image.
    static QRectF wholePixelRect(const QRectF &r);

private:
    struct LabelCache
    {
        bool valid = false;
        quint64 revision = 0;
        QPointF labelOffset;
        int shownBits = 0;
        double zoom = 0.0;
        bool hasView = false;
        double resolution = 0.0;
        int unit = 0;
        double pointSize = 0.0;
        int pixelSize = 0;
        QRectF rect;
    };
    // What painting keeps between paints, made at the first paint so that shapes
    // that are only hit-tested stay small: the label text (belonging to
    // m_labelCache) and the rendered label of the last drawLabelPieces.
    struct PaintCache
    {
        bool labelTextValid = false;
        QString labelText;
        // The rows' texts and rectangles of the last paint, with the label text.
        QStringList rowTexts;
        QVector<QRectF> rowRects;
        // The rendered label of the last drawLabelPieces, one picture per band of
        // scanlines that has painted pixels (a text row, usually), each cropped to
        // its painted pixels, with its offset in the label rectangle (none: nothing
        // painted), and what it was rendered from.
        bool rendered = false;
        QVector<QImage> pictures;
        QVector<QPoint> origins;
        qint64 bytes = 0; // counted in the pictures' budget
        QStringList texts;
        QVector<QRectF> pieces; // relative to the picture's top-left corner
        QFont font;
        QRgb color = 0;
        double sx = 0.0;
        double sy = 0.0;
        QSize size;
        int hints = 0;
        int flags = 0;
        // The last text labelLineRect measured, in measuredFont.
        QString measuredText;
        QFont measuredFont;
        int measuredWidth = 0;
        double measuredLineHeight = 0.0;
    };
    void renderLabelPicture(const QPainter *painter, const QTransform &t, const QSize &size,
                            const QVector<QRectF> &rects, const QStringList &texts, int flags,
                            PaintCache *pic) const;
    static void releaseLabelPicture(PaintCache &pic);
    bool labelCacheFresh() const;
    void handlesInRun(QPainter *painter, bool outerAntialias);
    quint64 m_revision = 0;
    mutable LabelCache m_labelCache;
    QRect m_hitBounds; // extents of hitRegion, checked before the region itself
    mutable std::unique_ptr<PaintCache> m_paint;
    PaintCache &paintCache() const;
};
