#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QVector>

// Plain geometry shared by the shape classes: projections, circle centres, arrow
// heads, and regions and polylines that stay bounded whatever the coordinates (a
// circle through three almost collinear points may have a radius of 10^8 pixels).
namespace ShapeGeometry {

// Coordinates beyond this never reach an integer conversion.
constexpr double coordLimit = 1048576.0;
// Circles wider than this are built from their visible arcs, not as ellipses.
constexpr double largeCircle = 16384.0;
// The constant the measurements use for pi.
constexpr double piPrime = 3.1415926;

double distance(QPointF a, QPointF b);
// The rectangle spanned by the points (zero width or height where they line up);
// a null rectangle without points.
QRectF pointSpan(const QList<QPointF> &a, const QList<QPointF> &b = {});
bool finite(QPointF p);

// Foot of the perpendicular from p on the line through q with slope s.
QPointF project(QPointF p, QPointF q, double s);

// Centre of the circle through three points; a when they are collinear or two
// coincide (|cross product| < 1e-6).
QPointF circumcenter(QPointF a, QPointF b, QPointF c);

// The unit direction from `from` to `to` by the slope (atan), as the arrow heads
// take it: straight down when the x coordinates are equal and `from` is not below.
QPointF slopeDirection(QPointF from, QPointF to);
// The wings of an arrow head at `to`: back along the shaft and to either side.
void arrowWings(QPointF from, QPointF to, double back, double side, QPointF *a, QPointF *b);

// Polar angle of p seen from c in degrees, 0 <= a < 360, counter-clockwise on a
// screen whose y axis points down.
double screenAngle(QPointF p, QPointF c);

// The rectangle rounded to whole pixels; empty when not finite or too large.
QRect wholeRect(const QRectF &r);
// Union of many regions, merged pairwise.
QRegion unite(QVector<QRegion> parts);

// Rectangle the region builders clip to: the shared image grown by margin, or,
// without an image size, a large square around `near`.
QRectF clipArea(double margin, QPointF near);
// The part of segment a-b inside clip; false when none.
bool clipSegment(QPointF a, QPointF b, const QRectF &clip, QLineF *out);

// Region of whole pixels within margin m of segment a-b (the shapes' segment
// outline), the segment first clipped to clipArea.
QRegion segmentRegion(QPointF a, QPointF b, int m);

// Angle intervals (degrees, start < end, end - start <= 360) of the circle of
// centre c and radius r that lie inside clip, restricted to [from, to].
QVector<QPair<double, double>> visibleArcs(QPointF c, double r, const QRectF &clip, double from,
                                           double to);
// Points along the circle for angles a0..a1 (degrees), at most `step` pixels apart.
QPolygonF arcPoints(QPointF c, double r, double a0, double a1, double step);

// Parametric angle intervals (degrees) of the ellipse inscribed in box whose points
// lie inside clip, and points along it for angles a0..a1 at most `step` apart.
QVector<QPair<double, double>> visibleEllipseArcs(const QRectF &box, const QRectF &clip);
QPolygonF ellipsePoints(QPointF c, double a, double b, double a0, double a1, double step);
// Whether the ellipse inscribed in box is small enough to be built as a region or
// drawn as an ellipse; larger ones are built and drawn from their visible parts.
bool ordinaryEllipse(const QRectF &box);
// Band of width about 2t along the ellipse inscribed in box, limited to clipArea.
QRegion ellipseBand(const QRectF &box, int t);

// Ring of width about 2t along the ellipse inscribed in box, as the hit region of
// the circle and ellipse shapes: the ellipse in the box grown by t minus the
// ellipse in that box shrunk by 2t. Large ones give the band along their visible
// parts.
QRegion ringRegion(const QRectF &box, int t);
// Band of half width t along the arc of circle (c, r) from a0 to a1 degrees,
// limited to clipArea.
QRegion arcBand(QPointF c, double r, double a0, double a1, int t);

} // namespace ShapeGeometry
