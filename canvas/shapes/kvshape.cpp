/*
 * Holds the state shared by measuring shapes and turns it into hit tests, labels, painting and
 * table records. Control points are the source: decorations, auxiliary points, hit region and
 * label are derived from them, and geometryChanged marks the last two stale after each edit. A
 * label passes from labelRows through labelLine to a cached rectangle, then cached texts, and
 * finally a picture that is blitted. Painting enters through draw or drawInRun, which fit the font
 * to the zoom before the subclass's drawMeasure reads any label size. Values that do not apply
 * travel as -1.
 */
#include "canvas/shapes/kvshape.h"

#include "base/i18n.h"
#include "canvas/measureunits.h"
#include "canvas/shapes/shapegeometry.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

namespace {

// Sized in pixels, so pointSizeF reports -1 until syncLabelFont first sets a size in points.
QFont labelFont()
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(20);
    return f;
}

bool viewZoom(double *zoom)
{
    if (!measureContext.hasView || !(measureContext.zoom > 0.0) ||
        !std::isfinite(measureContext.zoom))
        return false;
    *zoom = measureContext.zoom;
    return true;
}

int unitInForce()
{
    return measureContext.resolution > 0.0 ? measureContext.unit : UnitPixel;
}

QString fixed2(double v)
{
    return QString::number(v, 'f', 2);
}

// A label value that does not apply (-1, as of an arc through collinear points)
// reads as in the table, without a unit.
const QString notApplicable = QStringLiteral("--");
QString measured(double v)
{
    return v < 0 ? notApplicable : fixed2(v);
}

// Keeps coordinates that reach a region or an integer rectangle in a range where the
// conversion is defined; shapes from files may carry any value.
constexpr double coordLimit = 1048576.0;
double tame(double v)
{
    return std::isfinite(v) ? std::clamp(v, -coordLimit, coordLimit) : 0.0;
}

// Revisions are unique among all shapes of the process, so that a shape made
// where another was deleted never shows the revision the other had.
std::atomic<quint64> revisionCounter{0};
// Only uniqueness matters, not ordering against other memory, so relaxed order is enough.
// fetch_add returns the old count, hence the + 1 and a first revision of 1.
quint64 nextRevision()
{
    return revisionCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Bytes of the label pictures of all shapes, and their budget (GUI thread).
qint64 labelPictureBytes = 0;
constexpr qint64 labelPictureBudget = 64 * 1024 * 1024;

// A whole number shown without decimals: within rounding error of one.
bool nearlyWhole(double v)
{
    return std::fabs(v - std::round(v)) < 1e-9 * std::max(1.0, std::fabs(v));
}

} // namespace

KvShape::KvShape(int t) : type(t), font(labelFont()), m_revision(nextRevision())
{
    // Built-in defaults where the shell's list has no entry (the cross lines).
    penWidth = 0;
    penStyle = 0;
    penColor = defaultShapeColor(t).isValid() ? defaultShapeColor(t) : QColor(Qt::red);
    labelColor = QColor(Qt::red);
    if (t >= 0 && t < measureContext.shapeDefaults.size() && t <= ShapeCalibration) {
        const ShapeDefaults &d = measureContext.shapeDefaults.at(t);
        penWidth = d.lineWidth;
        penStyle = d.lineStyle;
        penColor = d.lineColor;
        labelColor = d.labelColor;
    }
}

// The copy gets its own revision and starts without the other's paint cache, label cache and saved
// points, so no picture bytes are counted twice. Hit region and dirty flag travel together, which
// keeps an up-to-date region usable. The font is the plain application font until syncLabelFont
// runs.
KvShape::KvShape(const KvShape &o)
    : type(o.type), font(QGuiApplication::font()), labelOffset(o.labelOffset),
      hitRegion(o.hitRegion), name(o.name), penStyle(o.penStyle), dirty(o.dirty),
      visible(o.visible), locked(o.locked), selected(o.selected), penWidth(o.penWidth),
      points(o.points), auxPoints(o.auxPoints), decorationPoints(o.decorationPoints),
      handles(o.handles), availableBits(o.availableBits), shownBits(o.shownBits),
      penColor(o.penColor), labelColor(o.labelColor), m_revision(nextRevision()),
      m_hitBounds(o.m_hitBounds)
{
}

// Gives the picture's bytes back to the shared total; otherwise deleted shapes would use up the
// budget for good.
KvShape::~KvShape()
{
    if (m_paint)
        releaseLabelPicture(*m_paint);
}

KvShape::PaintCache &KvShape::paintCache() const
{
    if (!m_paint)
        m_paint = std::make_unique<PaintCache>();
    return *m_paint;
}

double KvShape::safeAcos(double cosine)
{
    // Rounding can give parallel arms a cosine of 1.0000000000000002, for which acos returns NaN.
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

// Must follow every change to the points. The dirty flag makes the next hitTest rebuild its
// region, and the new revision makes the label cache stale.
void KvShape::geometryChanged()
{
    dirty = true;
    m_revision = nextRevision();
}

bool KvShape::hitTest(QPointF p)
{
    if (!visible || locked)
        return false;
    // The region is rebuilt on the first test after a change, not at each edit, so dragging costs
    // no region work between tests.
    if (dirty) {
        hitRegion = outlinePath(5);
        m_hitBounds = hitRegion.boundingRect();
        dirty = false;
    }
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return false;
    // Rounds to the nearest pixel with halves going up on both sides of zero, 2.5 to 3 and -2.5 to
    // -2, where a plain cast would cut towards zero.
    const QPoint q(int(std::floor(tame(p.x()) + 0.5)), int(std::floor(tame(p.y()) + 0.5)));
    return m_hitBounds.contains(q) && hitRegion.contains(q);
}

bool KvShape::hitHandle(QPointF p) const
{
    if (!visible || locked)
        return false;
    return std::any_of(handles.cbegin(), handles.cend(),
                       [p](const QRectF &r) { return r.contains(p); });
}

void KvShape::move(QPointF delta)
{
    // The control points stay inside the image (a circle's rim may reach past it,
    // a scale bar's ends too).
    const QRectF b = ShapeGeometry::pointSpan(points);
    const double W = ShapeSpace.imageWidth;
    const double H = ShapeSpace.imageHeight;
    // Each axis is cut back on its own, so a shape stopped by one edge still slides along it. In
    // an image 100 wide, points spanning 10 to 30 moved by 80 would end at 110, so dx becomes 70.
    double dx = delta.x();
    double dy = delta.y();
    if (b.x() + dx < 0)
        dx = -b.x();
    // Tested after the left edge, so for a span wider than the image the right edge decides.
    if (b.x() + b.width() + dx > W)
        dx = W - (b.x() + b.width());
    if (b.y() + dy < 0)
        dy = -b.y();
    if (b.y() + b.height() + dy > H)
        dy = H - (b.y() + b.height());
    for (QPointF &pt : points)
        pt += QPointF(dx, dy);
    // The order matters: derived points follow the moved ones, the new revision makes the old
    // label rectangle stale, and only then can the clamp measure the label at its new place.
    updateDecorations();
    updateAuxGeometry();
    geometryChanged();
    clampLabelOffset();
}

void KvShape::setPoint(int index, QPointF p)
{
    if (index < 0 || index > points.size())
        return;
    // An index equal to the count appends. Derived points are not refreshed here, so an override
    // such as the scale bar's does it after this call.
    if (index == points.size())
        points.append(p);
    else
        points[index] = p;
    geometryChanged();
}

void KvShape::restorePoints(const QList<QPointF> &list)
{
    points = list;
    updateDecorations();
    updateAuxGeometry();
    geometryChanged();
}

QRectF KvShape::boundingRect() const
{
    if (points.isEmpty())
        return QRectF();
    double x0 = points.first().x(), x1 = x0, y0 = points.first().y(), y1 = y0;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

QList<QRectF> KvShape::updateHandles()
{
    // Handle size depends on the zoom, so the list is only right for the zoom at which it was last
    // built; painting a selected shape rebuilds it each time.
    handles.clear();
    for (const QPointF &p : points)
        handles.append(handleRectAt(p));
    return handles;
}

QVector<KvShape::LabelRow> KvShape::labelRows() const
{
    return {};
}

QRectF KvShape::labelRect() const
{
    const QVector<LabelRow> rows = labelRows();
    QRectF r;
    // Rows that wholePixelRect rejects come back as null rectangles, which the union ignores. With
    // no rows the result is null and the shape counts as having no label.
    for (int i = 0; i < rows.size(); ++i)
        r |= wholePixelRect(labelLineRect(labelLine(rows.at(i).kind, rows.at(i).index), i));
    return r;
}
QPointF KvShape::labelAnchor() const
{
    return QPointF();
}
QPointF KvShape::auxPoint(int i) const
{
    return i >= 0 && i < auxPoints.size() ? auxPoints.at(i) : QPointF();
}
// -1 marks a measure that the shape does not have, which labels show as "--". The same holds for
// the measures below that return -1.
double KvShape::length() const
{
    return -1.0;
}
double KvShape::height() const
{
    return -1.0;
}
QPointF KvShape::startPoint() const
{
    return QPointF();
}
QPointF KvShape::endPoint() const
{
    return QPointF();
}
QPointF KvShape::center() const
{
    return boundingRect().center();
}
QString KvShape::text() const
{
    return QString();
}
void KvShape::setText(const QString &) {}
void KvShape::updateDecorations() {}
void KvShape::updateAuxGeometry() {}
double KvShape::angle() const
{
    return -1.0;
}
double KvShape::axisA() const
{
    return -1.0;
}
double KvShape::axisB() const
{
    return -1.0;
}
double KvShape::radius() const
{
    return -1.0;
}
double KvShape::radius2() const
{
    return -1.0;
}
double KvShape::diameter(int index) const
{
    return index == 2 ? radius2() : radius();
}
double KvShape::perimeter() const
{
    return -1.0;
}
double KvShape::area() const
{
    return -1.0;
}
double KvShape::length2() const
{
    return -1.0;
}
double KvShape::distance() const
{
    return -1.0;
}
QPointF KvShape::position() const
{
    return QPointF();
}

QPointF KvShape::controlPoint(int i) const
{
    return i >= 0 && i < points.size() ? points.at(i) : QPointF();
}

QPointF KvShape::decorationPoint(int i) const
{
    return i >= 0 && i < decorationPoints.size() ? decorationPoints.at(i) : QPointF();
}

int KvShape::handleIndexAt(QPointF p) const
{
    for (int i = 0; i < handles.size(); ++i) {
        if (handles.at(i).contains(p))
            return i;
    }
    return -1;
}

QRectF KvShape::handleRectAt(QPointF c)
{
    // At most 8 screen pixels wide, an even number of image pixels.
    int g = 8;
    double zoom = 1.0;
    // At zoom 3, 8 / 3 is cut to 2, which gives h = 1 and a square 2 wide; at zoom 0.5 it is 16
    // wide. The cap keeps a tiny zoom from overflowing the int.
    if (viewZoom(&zoom))
        g = int(std::min(8.0 / zoom, coordLimit));
    const int h = g / 2;
    return QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h);
}

bool KvShape::hitLabel(QPointF p) const
{
    if (!visible || locked)
        return false;
    const QRectF r = cachedLabelRect();
    if (r.isEmpty())
        return false;
    // Points on the frame lines of the label block do not count.
    if (std::trunc(p.x()) == std::trunc(r.x()) || std::trunc(p.y()) == std::trunc(r.y()) ||
        std::trunc(p.x()) == std::trunc(r.x() + r.width()) ||
        std::trunc(p.y()) == std::trunc(r.y() + r.height()))
        return false;
    return r.contains(p);
}

void KvShape::removeLastPoint()
{
    if (points.isEmpty())
        return;
    points.removeLast();
    geometryChanged();
}

void KvShape::savePoints()
{
    savedPoints = points;
}

void KvShape::clampLabelOffset()
{
    // The label as it is drawn at the zoom in force: a shape clamped before its first
    // paint would otherwise be measured in the small font it was made with.
    syncLabelFont();
    const QRectF r = cachedLabelRect();
    if (r.width() == 0.0 && r.height() == 0.0)
        return;
    const double W = ShapeSpace.imageWidth;
    const double H = ShapeSpace.imageHeight;
    // The label is moved only as far as needed: in an image 200 wide a label from 180 to 230 gets
    // dx = -30. The right and bottom edges are tested first, so a label sticking out on both sides
    // ends flush with them.
    double dx = 0.0, dy = 0.0;
    if (r.x() + r.width() > W)
        dx = W - (r.x() + r.width());
    else if (r.x() < 0)
        dx = -r.x();
    if (r.y() + r.height() > H)
        dy = H - (r.y() + r.height());
    else if (r.y() < 0)
        dy = -r.y();
    // The label cache compares the offset itself, so no new revision is needed for the rectangle
    // to be measured again.
    labelOffset += QPointF(dx, dy);
}

QRectF KvShape::labelLineRect(const QString &text, int line) const
{
    // A shape that paints measures the same text again at every paint (a scale
    // bar's label): the last text measured is kept with the paint cache.
    int w = 0;
    double lh = 0;
    // Only an existing paint cache is used, so measuring a shape that has not been painted does
    // not create one. The font is part of the key because the width changes with the zoom.
    if (m_paint && m_paint->measuredText == text && m_paint->measuredFont == font) {
        w = m_paint->measuredWidth;
        lh = m_paint->measuredLineHeight;
    } else {
        const QFontMetrics fm(font);
        w = fm.horizontalAdvance(text);
        lh = fm.height() * 1.2;
        if (m_paint) {
            m_paint->measuredText = text;
            m_paint->measuredFont = font;
            m_paint->measuredWidth = w;
            m_paint->measuredLineHeight = lh;
        }
    }
    const QPointF a = labelAnchor();
    return QRectF(a.x() - w / 2.0 + labelOffset.x(), a.y() - (line + 1) * lh + labelOffset.y(), w,
                  lh);
}

QString KvShape::labelCaption(int kind) const
{
    if (type == ShapeScaleBar || type == ShapeCalibration)
        return QString();
    switch (kind) {
    case KindPerimeter:
        return i18nText("ids_perimeter");
    case KindArea:
        return i18nText("ids_sheet4");
    case KindAxisA:
        return i18nText("ids_sheet3") + QLatin1Char('A');
    case KindAxisB:
        return i18nText("ids_sheet3") + QLatin1Char('B');
    case KindLength:
        return i18nText("ids_sheet5");
    case KindAngle:
        return i18nText("ids_angle");
    case KindDistance:
        return i18nText("ids_sheet9");
    case KindRadius:
        return i18nText("ids_sheet3");
    case KindWidth:
        return i18nText("ids_width");
    default:
        return QString();
    }
}

QString KvShape::labelValueText(int kind, int index) const
{
    // Getters answer in image pixels; lengths scale by f and areas by its square, so 40 square
    // pixels at f = 0.5 read 10.00. A positive factor keeps -1 negative, and measured still sees
    // that the value does not apply.
    const double f = currentUnitFactor();
    switch (kind) {
    case KindPerimeter:
        return measured(perimeter() * f);
    case KindArea:
        return measured(area() * f * f);
    case KindAxisA:
        return measured(axisA() * f);
    case KindAxisB:
        return measured(axisB() * f);
    case KindLength: {
        const double v = (index == 2 ? length2() : length()) * f;
        // A scale bar of a whole number of units shows no decimals; a value that a
        // unit conversion left a rounding error away from one counts as whole.
        if (type == ShapeScaleBar && v >= 1.0 - 1e-9 && nearlyWhole(v))
            return QString::number(std::round(v), 'f', 0);
        return measured(v);
    }
    case KindPosition: {
        const QPointF p = position();
        return QLatin1Char('(') + fixed2(p.x() * f) + QLatin1Char(',') + fixed2(p.y() * f) +
               QLatin1Char(')');
    }
    case KindAngle:
        return angle() < 0 ? notApplicable : fixed2(angle()) + QChar(0x00B0);
    case KindDistance:
        return measured(distance() * f);
    case KindRadius:
        return measured(diameter(index) * f);
    case KindWidth:
        return measured(height() * f);
    default:
        return QString();
    }
}

// Builds caption, number, colon, value and unit in this order; index 0 leaves the number out. With
// caption L, index 2, value 12.5 and unit abbreviation mm the line is "L2:12.50mm ".
QString KvShape::labelLine(int kind, int index) const
{
    QString caption = labelCaption(kind);
    if (index > 0)
        caption += QString::number(index);
    QString line = caption;
    if (!caption.isEmpty())
        line += QLatin1Char(':');
    const QString value = labelValueText(kind, index);
    line += value;
    if (kind != KindAngle && value != notApplicable) {
        line += unitAbbreviation(unitInForce());
        if (kind == KindArea)
            line += QChar(0x00B2);
    }
    line += QLatin1Char(' ');
    return line;
}

// Zoom, unit, font size and shown bits can change without geometryChanged, so each is compared
// here beside the revision. A new input to labelLine or labelLineRect needs an entry too, or
// labels keep their old size and text.
bool KvShape::labelCacheFresh() const
{
    const LabelCache &c = m_labelCache;
    return c.valid && c.revision == m_revision && c.labelOffset == labelOffset &&
           c.shownBits == shownBits && c.zoom == measureContext.zoom &&
           c.hasView == measureContext.hasView && c.resolution == measureContext.resolution &&
           c.unit == measureContext.unit && c.pointSize == font.pointSizeF() &&
           c.pixelSize == font.pixelSize();
}

QString KvShape::labelTextForCache() const
{
    return QString();
}

QString KvShape::cachedLabelText() const
{
    // Called for its effect: when something the label depends on has changed, it drops the stored
    // texts. Without it a text in the previous unit would be returned.
    cachedLabelRect();
    PaintCache &p = paintCache();
    if (!p.labelTextValid) {
        p.labelText = labelTextForCache();
        p.rowTexts.clear();
        p.rowRects.clear();
        const QVector<LabelRow> rows = labelRows();
        for (int i = 0; i < rows.size(); ++i) {
            const QString text = labelLine(rows.at(i).kind, rows.at(i).index);
            p.rowTexts << text;
            p.rowRects << wholePixelRect(labelLineRect(text, i));
        }
        p.labelTextValid = true;
    }
    return p.labelText;
}

void KvShape::drawLabelRows(QPainter *painter, bool antialias)
{
    painter->setRenderHint(QPainter::Antialiasing, antialias);
    // Fills rowTexts and rowRects, which are read below; the returned text is not needed.
    cachedLabelText();
    const PaintCache &p = paintCache();
    if (p.rowTexts.isEmpty())
        return;
    painter->setPen(labelColor);
    drawLabelPieces(painter, p.rowRects, p.rowTexts, Qt::AlignLeft | Qt::AlignVCenter);
}

QRectF KvShape::cachedLabelRect() const
{
    LabelCache &c = m_labelCache;
    if (!labelCacheFresh()) {
        // Texts and rectangle come from the same inputs, so both go stale together. The texts are
        // rebuilt only when painting asks for them.
        if (m_paint) {
            m_paint->labelTextValid = false;
            m_paint->labelText.clear();
            m_paint->rowTexts.clear();
            m_paint->rowRects.clear();
        }
        c.rect = labelRect();
        c.valid = true;
        c.revision = m_revision;
        c.labelOffset = labelOffset;
        c.shownBits = shownBits;
        c.zoom = measureContext.zoom;
        c.hasView = measureContext.hasView;
        c.resolution = measureContext.resolution;
        c.unit = measureContext.unit;
        c.pointSize = font.pointSizeF();
        c.pixelSize = font.pixelSize();
    }
    return c.rect;
}

void KvShape::mirrorHorizontal()
{
    const int W = int(tame(ShapeSpace.imageWidth));
    // Twice the middle pixel, by integer division: a width of 101 gives c = 100 and sends x = 30
    // to 70. As c is even, the mirror axis c / 2 lies on a whole pixel, and mirroring twice
    // restores the points.
    const int c = ((W - 1) / 2) * 2;
    for (QPointF &p : points)
        p.setX(c - p.x());
    updateDecorations();
    updateAuxGeometry();
    geometryChanged();
}

void KvShape::mirrorVertical()
{
    const int H = int(tame(ShapeSpace.imageHeight));
    const int c = ((H - 1) / 2) * 2;
    for (QPointF &p : points)
        p.setY(c - p.y());
    updateDecorations();
    updateAuxGeometry();
    geometryChanged();
}

QPen KvShape::makePen() const
{
    QPen pen(penColor);
    double zoom = 1.0;
    // A width of 0 means one screen pixel: at zoom 4 the pen is 0.25 image pixels wide. Without a
    // view it stays 0, Qt's cosmetic pen.
    if (penWidth != 0)
        pen.setWidthF(penWidth);
    else if (viewZoom(&zoom))
        pen.setWidthF(1.0 / zoom);
    else
        pen.setWidthF(0.0);
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    pen.setStyle(penStyle >= 1 && penStyle <= 4 ? styles[penStyle] : Qt::SolidLine);
    return pen;
}

// Swaps a pen that comes out exactly one device pixel wide for a cosmetic pen of width 1, which
// covers the same width and lets strokeEllipse take its chord path. Width 0.25 at scale 4
// qualifies; rotation, mirroring, unequal scales or a device pixel ratio other than 1 do not.
QPen KvShape::paintPen(const QPainter *painter) const
{
    QPen pen = makePen();
    if (!painter || pen.isCosmetic() || !painter->device() ||
        painter->device()->devicePixelRatioF() != 1.0)
        return pen;
    const QTransform t = painter->combinedTransform();
    if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m11() == t.m22() &&
        std::fabs(pen.widthF() * t.m11() - 1.0) < 1e-9) {
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
    }
    return pen;
}

void KvShape::syncLabelFont()
{
    double zoom = 1.0;
    // 20 / zoom points keep the label the same size on screen: 10 points at zoom 2. The comparison
    // avoids touching the font when nothing changed, and without a view the font stays as it is.
    if (viewZoom(&zoom) && font.pointSizeF() != 20.0 / zoom)
        font.setPointSizeF(20.0 / zoom);
}

QRectF KvShape::paintBounds() const
{
    return QRectF();
}

// Paints one of a series of shapes without save and restore: painter state is changed only where
// it differs and is left for the next shape, which checks it again. A caller that needs its
// painter state back must save it around the series.
void KvShape::drawInRun(QPainter *painter, bool outerAntialias)
{
    if (!visible || !painter)
        return;
    if (!drawsWithPenOnly()) {
        // A shape painted earlier in the series may have left the hint changed. draw restores the
        // hint it finds and then paints the handles with it, so the caller's setting must be back
        // first.
        if (painter->testRenderHint(QPainter::Antialiasing) != outerAntialias)
            painter->setRenderHint(QPainter::Antialiasing, outerAntialias);
        draw(painter);
        return;
    }
    syncLabelFont();
    if (painter->font() != font)
        painter->setFont(font);
    const QPen pen = paintPen(painter);
    if (painter->pen() != pen)
        painter->setPen(pen);
    if (painter->brush().style() != Qt::NoBrush)
        painter->setBrush(Qt::NoBrush);
    if (!painter->testRenderHint(QPainter::Antialiasing))
        painter->setRenderHint(QPainter::Antialiasing, true);
    drawMeasure(painter);
    if (selected && !locked)
        handlesInRun(painter, outerAntialias);
}

void KvShape::handlesInRun(QPainter *painter, bool outerAntialias)
{
    if (painter->testRenderHint(QPainter::Antialiasing) != outerAntialias)
        painter->setRenderHint(QPainter::Antialiasing, outerAntialias);
    QPen pen(Qt::blue);
    pen.setWidth(0);
    painter->setPen(pen);
    if (painter->brush().style() != Qt::NoBrush)
        painter->setBrush(Qt::NoBrush);
    const QPointF off = paintOffset();
    for (const QRectF &r : updateHandles())
        painter->drawRect(r.translated(off));
    const QRectF lr = cachedLabelRect();
    if (lr.width() != 0.0 || lr.height() != 0.0) {
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->drawRect(lr.translated(off));
    }
}

void KvShape::draw(QPainter *painter)
{
    if (!visible || !painter)
        return;
    syncLabelFont();
    // Set before save, so the font stays on the painter after draw returns.
    painter->setFont(font);
    painter->save();
    painter->setPen(paintPen(painter));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    drawMeasure(painter);
    painter->restore();
    if (selected && !locked && visible)
        drawHandles(painter);
}

void KvShape::drawHandles(QPainter *painter)
{
    painter->save();
    QPen pen(Qt::blue);
    pen.setWidth(0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QPointF off = paintOffset();
    for (const QRectF &r : updateHandles())
        painter->drawRect(r.translated(off));
    const QRectF lr = cachedLabelRect();
    if (lr.width() != 0.0 || lr.height() != 0.0) {
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->drawRect(lr.translated(off));
    }
    painter->restore();
}

void KvShape::drawLabelText(QPainter *painter, const QRectF &rect, const QString &text) const
{
    drawLabelPieces(painter, {rect}, {text}, Qt::AlignLeft | Qt::AlignVCenter);
}

void KvShape::drawLabelPieces(QPainter *painter, const QVector<QRectF> &rects,
                              const QStringList &texts, int flags) const
{
    const QPointF off = paintOffset();
    const int n = std::min(rects.size(), texts.size());
    QRectF all;
    bool anyText = false;
    for (int i = 0; i < n; ++i) {
        all |= rects.at(i).translated(off);
        anyText = anyText || !texts.at(i).isEmpty();
    }
    auto asText = [&] {
        for (int i = 0; i < n; ++i)
            painter->drawText(rects.at(i).translated(off), flags, texts.at(i));
    };
    const QTransform t = painter->worldTransform();
    const QPaintDevice *device = painter->device();
    // Laying out and rasterising text is the dearest part of painting many shapes:
    // under a plain positive scale the label is rendered once into a picture of
    // its own at screen resolution and blitted while its texts, font, colour and
    // scale stay. The pictures of all shapes share a budget; a label that does not
    // fit in it is drawn as text, so past the budget each further label costs its
    // text and no picture is ever pushed out by another.
    const bool plain = anyText && t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0 &&
                       device && device->devicePixelRatioF() == 1.0;
    const QRectF dev = plain ? t.mapRect(all) : QRectF();
    if (!plain || dev.width() < 1 || dev.height() < 1 || dev.width() * dev.height() > 4e6) {
        asText();
        return;
    }
    QVector<QRectF> local;
    local.reserve(n);
    // Rectangles relative to the label's own corner, so moving the shape or scrolling the view
    // does not by itself spoil the match below.
    for (int i = 0; i < n; ++i)
        local << rects.at(i).translated(off - all.topLeft());
    const QSize size(int(std::ceil(dev.width())), int(std::ceil(dev.height())));
    const QRgb color = painter->pen().color().rgba();
    const int hints = int(painter->renderHints());
    PaintCache &pic = paintCache();
    // Everything that alters a pixel of the picture is compared; position is left out because it
    // only decides where to blit.
    const bool fresh = pic.rendered && pic.color == color && pic.sx == t.m11() &&
                       pic.sy == t.m22() && pic.size == size && pic.hints == hints &&
                       pic.flags == flags && pic.texts == texts && pic.pieces == local &&
                       pic.font == font;
    if (!fresh) {
        // Released before the budget is checked, so the old picture's bytes do not count against
        // its replacement.
        releaseLabelPicture(pic);
        // An upper bound at 4 bytes per pixel: a label of 200 x 24 needs 19200 at most, and
        // cropping to bands can only lower that.
        const qint64 bytes = qint64(size.width()) * size.height() * 4;
        if (labelPictureBytes + bytes > labelPictureBudget) {
            // No key is stored, so the next paint tries again and can succeed once other shapes
            // have released pictures.
            asText();
            return;
        }
        renderLabelPicture(painter, t, size, local, texts, flags, &pic);
        pic.texts = texts;
        pic.pieces = local;
        pic.font = font;
        pic.color = color;
        pic.sx = t.m11();
        pic.sy = t.m22();
        pic.size = size;
        pic.hints = hints;
        pic.flags = flags;
    }
    if (pic.pictures.isEmpty())
        return;
    // The picture already has screen resolution: it is drawn without scaling, at whole device
    // pixels so that it is not resampled, and the caller's transform is put back after.
    painter->setWorldTransform(QTransform());
    const QPointF at(std::round(dev.x()), std::round(dev.y()));
    for (int i = 0; i < pic.pictures.size(); ++i)
        painter->drawImage(at + pic.origins.at(i), pic.pictures.at(i));
    painter->setWorldTransform(t);
}

void KvShape::renderLabelPicture(const QPainter *painter, const QTransform &t, const QSize &size,
                                 const QVector<QRectF> &rects, const QStringList &texts, int flags,
                                 PaintCache *pic) const
{
    pic->rendered = true;
    pic->bytes = 0;
    pic->pictures.clear();
    pic->origins.clear();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return;
    img.fill(Qt::transparent);
    QPainter ip(&img);
    ip.setRenderHints(painter->renderHints());
    ip.setPen(painter->pen());
    ip.setFont(font);
    ip.scale(t.m11(), t.m22());
    for (int i = 0; i < rects.size() && i < texts.size(); ++i)
        ip.drawText(rects.at(i), flags, texts.at(i));
    ip.end();
    // Kept as the bands of scanlines with painted pixels, each cropped to the
    // pixels its text covers: blitting costs by the area, and the gaps between
    // rows and beside a short row are transparent.
    const int w = img.width(), h = img.height();
    // x0 = w and x1 = -1 form an empty span that the first painted pixel replaces; y0 = -1 says no
    // band is open.
    int x0 = w, x1 = -1, y0 = -1;
    // Closes the band of rows y0 to yEnd - 1 and resets the span. If rows 3 to 18 are painted and
    // 19 is blank, yEnd is 19 and the band is 16 high; QRect takes inclusive corners, hence the -
    // 1.
    auto keepBand = [&](int yEnd) {
        const QRect band(QPoint(x0, y0), QPoint(x1, yEnd - 1));
        pic->origins << band.topLeft();
        pic->pictures << (band == img.rect() ? img : img.copy(band));
        pic->bytes += pic->pictures.constLast().sizeInBytes();
        x0 = w;
        x1 = -1;
        y0 = -1;
    };
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x])) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0) {
            if (y0 >= 0)
                keepBand(y);
            continue;
        }
        if (y0 < 0)
            y0 = y;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    // Text that reaches the last row meets no blank row to close its band.
    if (y0 >= 0)
        keepBand(h);
    // The sum of the cropped bands is added, the same figure that releaseLabelPicture later
    // subtracts.
    labelPictureBytes += pic->bytes;
}

// Zeroing bytes makes a second call harmless, and clearing rendered forces the next paint to
// render anew.
void KvShape::releaseLabelPicture(PaintCache &pic)
{
    labelPictureBytes -= pic.bytes;
    pic.bytes = 0;
    pic.pictures.clear();
    pic.origins.clear();
    pic.rendered = false;
}

qint64 KvShape::labelPictureMemory()
{
    return labelPictureBytes;
}

// Handles run column by column from p0.x over the middle to p1.x, so index i and 7 - i lie
// opposite each other: 0 and 7 are the corners p0 and p1, 3 and 4 the middles of the horizontal
// sides. Changing the order would change what handleIndexAt reports.
QList<QRectF> KvShape::boxHandles(QPointF p0, QPointF p1)
{
    const double xm = (p0.x() + p1.x()) / 2;
    const double ym = (p0.y() + p1.y()) / 2;
    return {handleRectAt(p0),
            handleRectAt(QPointF(p0.x(), ym)),
            handleRectAt(QPointF(p0.x(), p1.y())),
            handleRectAt(QPointF(xm, p0.y())),
            handleRectAt(QPointF(xm, p1.y())),
            handleRectAt(QPointF(p1.x(), p0.y())),
            handleRectAt(QPointF(p1.x(), ym)),
            handleRectAt(p1)};
}

QPen KvShape::dashedPen(const QPen &pen)
{
    QPen dashed = pen;
    dashed.setStyle(Qt::DashLine);
    return dashed;
}

void KvShape::drawSegment(QPainter *painter, QPointF a, QPointF b)
{
    QLineF l;
    if (ShapeGeometry::clipSegment(a, b, ShapeGeometry::clipArea(64, a), &l))
        painter->drawLine(l.translated(paintOffset()));
}

namespace {

QRectF circleBox(QPointF c, double r)
{
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
}

} // namespace

void KvShape::strokeEllipse(QPainter *painter, const QRectF &box, bool whole, int start16,
                            int span16)
{
    const QTransform t = painter->combinedTransform();
    const double scale = std::max(std::fabs(t.m11()), std::fabs(t.m22()));
    const double a = box.width() / 2, b = box.height() / 2;
    const double deviceRadius = std::max(std::fabs(a), std::fabs(b)) * scale;
    // The chord path applies to antialiased cosmetic pens under a plain scale; other cases leave
    // the curve to the painter. The negated comparisons also send NaN there.
    if (!painter->testRenderHint(QPainter::Antialiasing) || !painter->pen().isCosmetic() ||
        t.type() > QTransform::TxScale || !(deviceRadius > 0.5) || !(deviceRadius < 1e5)) {
        if (whole)
            painter->drawEllipse(box);
        else
            painter->drawArc(box, start16, span16);
        return;
    }
    // Chords of half-angle h whose ends lie a factor k outside the curve and whose
    // middles lie as far inside: k = 2 / (1 + cos h), straying R tan^2(h / 2).
    constexpr double tolerance = 0.125;
    constexpr double pi = 3.14159265358979323846;
    const double span = whole ? 2 * pi : span16 / 16.0 * pi / 180.0;
    if (span == 0.0)
        return;
    // Solves R tan^2(h / 2) = tolerance for h. A radius of 50 device pixels gives h of about 0.1,
    // and a full turn divided by 2h rounds up to n = 32 chords.
    const double h = 2 * std::atan(std::sqrt(tolerance / deviceRadius));
    const int n = int(std::clamp(std::ceil(std::fabs(span) / (2 * h)), whole ? 8.0 : 1.0, 4096.0));
    const double step = span / n;
    const double k = 2 / (1 + std::cos(step / 2));
    const QPointF c = box.center();
    const double ka = a * k, kb = b * k;
    // The points turn counter-clockwise on the screen from three o'clock, as the
    // painter's curves do, by a rotation per step.
    const double cs = std::cos(step), sn = std::sin(step);
    const double a0 = whole ? 0.0 : start16 / 16.0 * pi / 180.0;
    double x = std::cos(a0), y = std::sin(a0);
    QPolygonF poly;
    poly.reserve(n + 1);
    // A polygon closes itself, so n points are enough; an open arc needs its end point as well.
    for (int i = 0; i < n + (whole ? 0 : 1); ++i) {
        poly << QPointF(c.x() + ka * x, c.y() - kb * y);
        const double nx = x * cs - y * sn;
        y = x * sn + y * cs;
        x = nx;
    }
    if (whole)
        painter->drawPolygon(poly);
    else
        painter->drawPolyline(poly);
}

void KvShape::drawCircle(QPainter *painter, QPointF c, double r)
{
    if (r >= 0 && std::isfinite(r) && ShapeGeometry::finite(c))
        drawEllipseIn(painter, circleBox(c, r));
}

void KvShape::drawEllipseIn(QPainter *painter, const QRectF &box)
{
    if (ShapeGeometry::ordinaryEllipse(box)) {
        strokeEllipse(painter, box.translated(paintOffset()), true);
        return;
    }
    const QPointF c = box.center();
    const double a = box.width() / 2, b = box.height() / 2;
    const QRectF clip = ShapeGeometry::clipArea(64, c + QPointF(a, 0));
    // Only the arcs that reach the clip area are turned into points, so the work depends on what
    // shows and not on the size of the ellipse.
    for (const auto &arc : ShapeGeometry::visibleEllipseArcs(box, clip))
        painter->drawPolyline(ShapeGeometry::ellipsePoints(c, a, b, arc.first, arc.second, 2.0)
                                  .translated(paintOffset()));
}

void KvShape::drawArc(QPainter *painter, QPointF c, double r, int start16, int span16)
{
    if (!(r >= 0) || !ShapeGeometry::finite(c) || !std::isfinite(r))
        return;
    const QRectF box = circleBox(c, r);
    if (ShapeGeometry::ordinaryEllipse(box)) {
        strokeEllipse(painter, box.translated(paintOffset()), false, start16, span16);
        return;
    }
    // A large arc as its visible parts.
    const double a = start16 / 16.0, b = (start16 + span16) / 16.0;
    const QRectF clip = ShapeGeometry::clipArea(64, c + QPointF(r, 0));
    // span16 may be negative, so the ends are sorted: start 90 and span -45 degrees give the range
    // 45 to 90.
    for (const auto &arc : ShapeGeometry::visibleArcs(c, r, clip, std::min(a, b), std::max(a, b)))
        painter->drawPolyline(
            ShapeGeometry::arcPoints(c, r, arc.first, arc.second, 2.0).translated(paintOffset()));
}

QRectF KvShape::paintBoundsAround(const QRectF &drawn) const
{
    const double v[] = {drawn.x(), drawn.y(), drawn.width(), drawn.height()};
    for (double d : v) {
        if (!std::isfinite(d) || std::fabs(d) > coordLimit)
            return QRectF();
    }
    // A full pen width beyond the geometry covers square caps and joins.
    const double w = std::max(1.0, makePen().widthF());
    QRectF b = drawn.normalized().adjusted(-w, -w, w, w);
    if (selected && !locked) {
        // Built from the points rather than from the handles list, which may still hold sizes from
        // another zoom.
        for (const QPointF &p : points)
            b |= handleRectAt(p);
        for (const QPointF &p : auxPoints)
            b |= handleRectAt(p);
    }
    // The label, with room for glyphs that overhang its advance width.
    const QRectF lr = cachedLabelRect();
    if (lr.width() != 0.0 || lr.height() != 0.0) {
        const double m = std::max(2.0, lr.height() / 4.0);
        b |= lr.adjusted(-m, -m, m, m);
    }
    return b;
}

QRectF KvShape::wholePixelRect(const QRectF &r)
{
    const double v[] = {r.x(), r.y(), r.width(), r.height()};
    for (double d : v) {
        if (!std::isfinite(d) || std::fabs(d) > coordLimit)
            return QRectF();
    }
    return QRectF(r.toRect());
}

QPointF KvShape::paintOffset()
{
    return QPointF(ShapeSpace.offsetX, ShapeSpace.offsetY);
}

void KvShape::toShapeInfo(int row, ShapeInfo *out) const
{
    if (!out)
        return;
    const double f = currentUnitFactor();
    out->row = row;
    out->type = type;
    out->name = name;
    out->visible = visible;
    out->locked = locked;
    out->penWidth = penWidth;
    out->penStyle = penStyle;
    out->penColor = penColor;
    out->labelColor = labelColor;
    out->availableBits = availableBits;
    out->shownBits = shownBits;
    out->text = text();
    out->center = center() * f;
    out->start = startPoint() * f;
    out->end = endPoint() * f;
    out->width = height() * f;
    // Locale-independent numbers: the record feeds the table and the CSV file.
    const double len = length();
    const double len2 = length2();
    // A pair of lengths is one quoted cell, each at the two decimals of the other
    // value cells.
    if (len2 != -1.0)
        out->lengthText = QLatin1Char('"') + fixed2(len * f) + QLatin1Char(',') + fixed2(len2 * f) +
                          QLatin1Char('"');
    else if (len != -1.0)
        out->lengthText = QString::number(len * f, 'g', 6);
    out->angle = angle();
    out->diameter = diameter(1) * f;
    out->perimeter = perimeter() * f;
    out->distance = distance() * f;
    out->area = area() * f * f;
}

QRegion KvShape::lineHitRegion(QPointF a, QPointF b, int m)
{
    return ShapeGeometry::segmentRegion(a, b, m);
}
