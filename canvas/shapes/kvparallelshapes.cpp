/*
 * Builds measurements on a reference line P0-P1: a perpendicular distance, a perpendicular line, a
 * parallel line and two pairs of parallels. setPoint constrains the incoming position with
 * alongRef or acrossRef where a relation has to hold, stores it through putPoint and then rebuilds
 * the derived points. Distances, label anchors, hit regions and painting read those stored points,
 * so they must be refreshed after a change and before any of these run. In the shapes with four or
 * eight points, moving a point of the finished construction slides it along its own line, which
 * keeps the directions intact.
 */
#include "canvas/shapes/kvparallelshapes.h"

#include "canvas/shapes/shapegeometry.h"

#include <QPainter>

#include <cmath>

using ShapeGeometry::project;

// ---- common ----

bool KvConstructionBase::hitTest(QPointF p)
{
    // Outlines exist from two points on, so the completeness test is what keeps a construction
    // still being clicked from being hit.
    return complete() && KvShape::hitTest(p);
}

// Spans the derived points too, because a foot can fall outside the clicked ones: with P0 (0, 0),
// P1 (10, 10) and P2 (30, 0) it is (15, 15).
QRectF KvConstructionBase::paintBounds() const
{
    QRectF drawn = ShapeGeometry::pointSpan(points, auxPoints);
    if (!decorationPoints.isEmpty())
        drawn = drawn.united(ShapeGeometry::pointSpan(decorationPoints));
    return paintBoundsAround(drawn);
}

bool KvConstructionBase::refVertical() const
{
    // With fewer than two points there is no slope, so the answer is true and alongRef takes the
    // branch that does not read P0 and P1.
    return points.size() < 2 || std::fabs(points.at(0).x() - points.at(1).x()) < 1e-6;
}

bool KvConstructionBase::refHorizontal() const
{
    return points.size() < 2 || std::fabs(points.at(0).y() - points.at(1).y()) < 1e-6;
}

QPointF KvConstructionBase::alongRef(QPointF p, QPointF q) const
{
    // A vertical line has no finite slope; p reaches it by keeping its own y and taking the x of
    // q.
    if (refVertical())
        return QPointF(q.x(), p.y());
    const double k = (points.at(0).y() - points.at(1).y()) / (points.at(0).x() - points.at(1).x());
    return project(p, q, k);
}

QPointF KvConstructionBase::acrossRef(QPointF p, QPointF q) const
{
    // The perpendicular to a horizontal reference is vertical, hence the same shortcut as in
    // alongRef.
    if (refHorizontal())
        return QPointF(q.x(), p.y());
    // The negative reciprocal of the reference slope, written as one quotient so that a vertical
    // reference needs no special case. From (0, 0) to (4, 2) the slope is 0.5 and s = 4 / -2 = -2.
    const double s = (points.at(1).x() - points.at(0).x()) / (points.at(0).y() - points.at(1).y());
    return project(p, q, s);
}

// The index must have passed takes(): one equal to the size appends, a smaller one overwrites, and
// any other would fall outside the list. The derived points are still the old ones when this
// returns, so callers rebuild them afterwards.
void KvConstructionBase::putPoint(int i, QPointF p)
{
    if (i == points.size())
        points.append(p);
    else
        points[i] = p;
    geometryChanged();
}

// ---- perpendicular distance ----

KvVertical::KvVertical() : KvConstructionBase(ShapeVertical, 3)
{
    availableBits = BitDistance;
    shownBits = BitDistance;
}

// All three points move freely, since the foot is worked out anew instead of P2 being constrained.
void KvVertical::setPoint(int index, QPointF p)
{
    if (!takes(index))
        return;
    putPoint(index, p);
    updateAuxGeometry();
}

void KvVertical::updateAuxGeometry()
{
    if (points.size() < 3)
        return;
    // The parallel to the reference through P0 is the reference itself, so this yields the foot of
    // P2. For P0 (0, 0), P1 (10, 0) and P2 (4, 3) it is (4, 0), and distance() returns 3.
    auxPoints = {alongRef(points.at(2), points.at(0)), points.at(2)};
}

double KvVertical::distance() const
{
    // -1 means that no distance exists yet; 0 is a real result, for P2 on the reference line.
    return points.size() >= 3 ? ShapeGeometry::distance(points.at(2), auxPoint(0)) : -1.0;
}

QPointF KvVertical::labelAnchor() const
{
    return points.size() == 3 ? (points.at(2) + auxPoint(0)) / 2 : QPointF();
}

QVector<KvShape::LabelRow> KvVertical::labelRows() const
{
    if (points.size() != 3 || !(shownBits & BitDistance))
        return {};
    return {{KindDistance, 0}};
}

QRegion KvVertical::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    QRegion r = lineHitRegion(points.at(0), points.at(1), t);
    if (points.size() == 3)
        r += lineHitRegion(auxPoint(0), points.at(2), t);
    return r;
}

void KvVertical::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    painter->drawLine(QLineF(points.at(0), points.at(1)).translated(paintOffset()));
    if (points.size() != 3)
        return;
    const QPointF f = auxPoint(0);
    drawSegment(painter, points.at(2), f);
    // The solid pen is kept and put back before the label rows. The dashed link to P0 shows where
    // the foot belongs when it falls beyond P0-P1.
    const QPen solid = painter->pen();
    painter->setPen(dashedPen(solid));
    drawSegment(painter, f, points.at(0));
    painter->setPen(solid);
    drawLabelRows(painter);
}

// ---- perpendicular line ----

Kv4PtVertical::Kv4PtVertical() : KvConstructionBase(Shape4PtVertical, 4)
{
    availableBits = BitLength;
    shownBits = BitLength;
}

void Kv4PtVertical::setPoint(int index, QPointF p)
{
    if (!takes(index))
        return;
    // Read before putPoint, which may append the fourth point. Once four exist, P0 and P1 slide
    // along the reference and P2 along its perpendicular; moving them freely would break the right
    // angle.
    const bool four = points.size() == 4;
    // Index 3 passes takes() only once P2 exists, so P2 can be read. With a reference from (0, 0)
    // to (10, 0) and P2 at (4, 3), a click at (7, 9) becomes (4, 9).
    if (index == 3)
        putPoint(3, acrossRef(p, points.at(2)));
    else if (four && index < 2)
        putPoint(index, alongRef(p, points.at(index)));
    else if (four && index == 2)
        putPoint(2, acrossRef(p, points.at(2)));
    else
        putPoint(index, p);
    // The flag alone would miss the click that appends P3, because it was read before that.
    if (index == 3 || four)
        updateAuxGeometry();
}

void Kv4PtVertical::updateAuxGeometry()
{
    if (points.size() < 4)
        return;
    // The foot where the perpendicular through P2 meets the reference line. P2-P3 may stop short
    // of it, so the dashed links start here.
    auxPoints = {alongRef(points.at(2), points.at(0))};
}

double Kv4PtVertical::length() const
{
    return points.size() >= 2 ? ShapeGeometry::distance(points.at(0), points.at(1)) : -1.0;
}

// Stays at -1 until P3 exists, while length() has a value from the second point on.
double Kv4PtVertical::length2() const
{
    return points.size() >= 4 ? ShapeGeometry::distance(points.at(2), points.at(3)) : -1.0;
}

QPointF Kv4PtVertical::labelAnchor() const
{
    return points.size() == 4 ? points.at(0) : QPointF();
}

QVector<KvShape::LabelRow> Kv4PtVertical::labelRows() const
{
    if (points.size() != 4 || !(shownBits & BitLength))
        return {};
    return {{KindLength, 2}, {KindLength, 1}};
}

QRegion Kv4PtVertical::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    QRegion r = lineHitRegion(points.at(0), points.at(1), t);
    if (points.size() == 4)
        r += lineHitRegion(points.at(2), points.at(3), t) +
             lineHitRegion(auxPoint(0), points.at(2), t);
    return r;
}

void Kv4PtVertical::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    const QPointF off = paintOffset();
    painter->drawLine(QLineF(points.at(0), points.at(1)).translated(off));
    if (points.size() != 4)
        return;
    painter->drawLine(QLineF(points.at(2), points.at(3)).translated(off));
    const QPointF f = auxPoint(0);
    const QPen solid = painter->pen();
    painter->setPen(dashedPen(solid));
    drawSegment(painter, f, points.at(0));
    drawSegment(painter, f, points.at(2));
    painter->setPen(solid);
    drawLabelRows(painter);
}

// ---- parallel ----

KvParallel::KvParallel() : KvConstructionBase(ShapeParallel, 4)
{
    availableBits = BitDistance;
    shownBits = BitDistance;
}

void KvParallel::setPoint(int index, QPointF p)
{
    if (!takes(index))
        return;
    // With four points, P0 and P1 keep the reference direction by sliding along it, and P2 slides
    // on the second line, so the other points need no correction.
    const bool four = points.size() == 4;
    if (index == 3)
        putPoint(3, alongRef(p, points.at(2)));
    else if (four && index < 3)
        putPoint(index, alongRef(p, points.at(index)));
    else
        putPoint(index, p);
    if (index == 3 || four)
        updateAuxGeometry();
}

void KvParallel::updateAuxGeometry()
{
    if (points.size() < 4)
        return;
    const QPointF m = (points.at(0) + points.at(1)) / 2;
    // G is the foot of M on the second line. With P0 (0, 0), P1 (10, 0) and P2 (2, 5), M is (5,
    // 0), G is (5, 5) and the distance is 5.
    auxPoints = {m, alongRef(m, points.at(2))};
}

double KvParallel::distance() const
{
    return points.size() >= 4 ? ShapeGeometry::distance(auxPoint(0), auxPoint(1)) : -1.0;
}

QPointF KvParallel::labelAnchor() const
{
    return points.size() == 4 ? (auxPoint(0) + auxPoint(1)) / 2 : QPointF();
}

QVector<KvShape::LabelRow> KvParallel::labelRows() const
{
    if (points.size() != 4 || !(shownBits & BitDistance))
        return {};
    return {{KindDistance, 0}};
}

QRegion KvParallel::outlinePath(int t) const
{
    if (points.size() < 2)
        return QRegion();
    QRegion r = lineHitRegion(points.at(0), points.at(1), t);
    if (points.size() == 4) {
        const QPointF m = auxPoint(0), g = auxPoint(1);
        // G can lie beyond P2-P3, so the link from G to P2 counts for hits just as drawMeasure
        // paints it.
        r += lineHitRegion(points.at(2), points.at(3), t) + lineHitRegion(m, g, t) +
             lineHitRegion(g, points.at(2), t);
    }
    return r;
}

void KvParallel::drawMeasure(QPainter *painter)
{
    if (points.size() < 2)
        return;
    const QPointF off = paintOffset();
    painter->drawLine(QLineF(points.at(0), points.at(1)).translated(off));
    if (points.size() != 4)
        return;
    painter->drawLine(QLineF(points.at(2), points.at(3)).translated(off));
    const QPointF m = auxPoint(0), g = auxPoint(1);
    const QPen solid = painter->pen();
    painter->setPen(dashedPen(solid));
    drawSegment(painter, m, g);
    drawSegment(painter, g, points.at(2));
    painter->setPen(solid);
    drawLabelRows(painter);
}

// ---- two pairs of parallels ----

KvTwoParallels::KvTwoParallels() : KvConstructionBase(ShapeTwoParallels, 8)
{
    availableBits = BitDistance;
    shownBits = BitDistance;
}

void KvTwoParallels::setPoint(int index, QPointF p)
{
    if (!takes(index))
        return;
    const bool eight = points.size() == 8;
    // These indexes end the second, third and fourth line, and their points are projected onto the
    // parallel through the point before. Index 1 is absent because P1 sets the reference
    // direction.
    const bool second = index == 3 || index == 5 || index == 7;
    if (second)
        putPoint(index, alongRef(p, points.at(index - 1)));
    else if (eight && index < 8)
        putPoint(index, alongRef(p, points.at(index)));
    else
        putPoint(index, p);
    if (second || eight) {
        // The order matters: updateAuxGeometry reads the centre lines that updateDecorations has
        // just built.
        updateDecorations();
        updateAuxGeometry();
    }
}

void KvTwoParallels::updateDecorations()
{
    decorationPoints.clear();
    // The middle points of each pair lie on its centre line; pairing the ends by the
    // directions of the lines decides how far the drawn centre line reaches.
    auto centre = [this](int a) {
        const QPointF p0 = points.at(a), p1 = points.at(a + 1), p2 = points.at(a + 2),
                      p3 = points.at(a + 3);
        // The sign tells whether both lines run the same way in x. For (0, 0)-(10, 0) and (10,
        // 4)-(0, 4) the product is -100, so the ends are paired crosswise into (0, 2) and (10, 2);
        // pairing them in order would collapse both to (5, 2).
        if ((p2.x() - p3.x()) * (p0.x() - p1.x()) >= 0)
            decorationPoints << (p0 + p2) / 2 << (p1 + p3) / 2;
        else
            decorationPoints << (p0 + p3) / 2 << (p1 + p2) / 2;
    };
    // One centre line exists from four points and the second from eight, so the list holds 0, 2 or
    // 4 entries; the readers test for these sizes.
    if (points.size() >= 4)
        centre(0);
    if (points.size() >= 8)
        centre(4);
    // putPoint called this before the centre lines were replaced, so it is called again now that
    // they are current.
    geometryChanged();
}

void KvTwoParallels::updateAuxGeometry()
{
    if (points.size() != 8 || decorationPoints.size() != 4)
        return;
    const QPointF d0 = decorationPoints.at(0), d1 = decorationPoints.at(1),
                  d2 = decorationPoints.at(2);
    const QPointF m = (d0 + d1) / 2;
    // The start value is the foot on a vertical centre line. It also stands when D0 and D1
    // coincide, which keeps the slope below from dividing by zero. For D0 (0, 2), D1 (10, 2) and
    // D2 (0, 12), M is (5, 2) and G is (5, 12).
    QPointF g(d2.x(), m.y());
    if (std::fabs(d0.x() - d1.x()) >= 1e-6)
        g = project(m, d2, (d0.y() - d1.y()) / (d0.x() - d1.x()));
    auxPoints = {m, g};
}

double KvTwoParallels::distance() const
{
    return points.size() == 8 ? ShapeGeometry::distance(auxPoint(0), auxPoint(1)) : -1.0;
}

QPointF KvTwoParallels::labelAnchor() const
{
    return points.size() == 8 ? (auxPoint(0) + auxPoint(1)) / 2 : QPointF();
}

QVector<KvShape::LabelRow> KvTwoParallels::labelRows() const
{
    if (points.size() != 8 || !(shownBits & BitDistance))
        return {};
    return {{KindDistance, 0}};
}

QRegion KvTwoParallels::outlinePath(int t) const
{
    QVector<QRegion> parts;
    // Steps through whole lines, so a first point still waiting for its partner is left out.
    for (int i = 0; i + 1 < points.size() && i < 8; i += 2)
        parts << lineHitRegion(points.at(i), points.at(i + 1), t);
    if (points.size() >= 4 && decorationPoints.size() >= 2)
        parts << lineHitRegion(decorationPoints.at(0), decorationPoints.at(1), t);
    if (points.size() == 8 && decorationPoints.size() == 4) {
        const QPointF m = auxPoint(0), g = auxPoint(1);
        parts << lineHitRegion(decorationPoints.at(2), decorationPoints.at(3), t)
              << lineHitRegion(m, g, t) << lineHitRegion(g, decorationPoints.at(2), t);
    }
    return ShapeGeometry::unite(parts);
}

void KvTwoParallels::drawMeasure(QPainter *painter)
{
    const QPointF off = paintOffset();
    for (int i = 0; i + 1 < points.size() && i < 8; i += 2)
        painter->drawLine(QLineF(points.at(i), points.at(i + 1)).translated(off));
    if (decorationPoints.size() < 2)
        return;
    const QPen solid = painter->pen();
    painter->setPen(dashedPen(solid));
    drawSegment(painter, decorationPoints.at(0), decorationPoints.at(1));
    // The measured link needs both centre lines; with four to seven points the first one is drawn
    // alone.
    if (decorationPoints.size() == 4) {
        const QPointF m = auxPoint(0), g = auxPoint(1);
        drawSegment(painter, decorationPoints.at(2), decorationPoints.at(3));
        drawSegment(painter, m, g);
        drawSegment(painter, g, decorationPoints.at(2));
    }
    painter->setPen(solid);
    if (points.size() == 8)
        drawLabelRows(painter);
}
