/*
 * Supplies shape objects, a known starting state and simulated mouse input for tests that drive a
 * KvMeasureManager. resetMeasureFixture comes first, because the shape space, the measuring
 * context, the factory, the hooks and the text map are shared between tests. The factory it
 * installs, fixtureShape, prefers what createShape returns and falls back to the polyline, box,
 * scale bar or calibration line defined here. The mouse helpers then pass events straight to the
 * manager, and messagesOf turns the signals a spy caught into pairs that are easy to compare.
 */
#pragma once

// Stand-in shapes and helpers for the measurement tests: shapes of the types whose
// classes live elsewhere (rectangle-like, text, scale bar, calibration line and a
// generic polyline for every other type), plus message recording.

#include "base/i18n.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/measuretypes.h"
#include "canvas/shapes/kvshape.h"
#include "canvas/shapes/shapefactory.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>

// Polyline through its points; used for every type without a class of its own here.
class FakePolyShape : public KvShape
{
public:
    explicit FakePolyShape(int type) : KvShape(type) {}
    // A subclass needs its own override, as those below have, or its clone would be cut down to a
    // FakePolyShape.
    KvShape *clone() const override { return new FakePolyShape(*this); }
    QRegion outlinePath(int t) const override
    {
        QRegion r;
        for (int i = 0; i + 1 < points.size(); ++i)
            r += lineHitRegion(points.at(i), points.at(i + 1), t);
        // The loop adds nothing for a single point, so a segment from the point to itself gives it
        // an area to hit.
        if (points.size() == 1)
            r += lineHitRegion(points.at(0), points.at(0), t);
        return r;
    }
    void drawMeasure(QPainter *p) override
    {
        for (int i = 0; i + 1 < points.size(); ++i)
            p->drawLine(points.at(i), points.at(i + 1));
    }

protected:
    FakePolyShape(const FakePolyShape &) = default;
};

// Two corners and the eight handles of the rectangle-like types (0, 1, 22).
class FakeBoxShape : public FakePolyShape
{
public:
    explicit FakeBoxShape(int type) : FakePolyShape(type) {}
    KvShape *clone() const override { return new FakeBoxShape(*this); }
    QList<QRectF> updateHandles() override
    {
        // Emptied first so that repeated calls don't pile up handles; without exactly two points
        // the list stays empty.
        handles.clear();
        if (points.size() == 2) {
            const QPointF a = points.at(0), b = points.at(1);
            const QPointF m = (a + b) / 2;
            // The order fixes the handle indexes, column by column. Corners (20,20) and (70,50)
            // have the middle (45,35), so index 0 is (20,20), 1 is (20,35), 3 is (45,20) and 7 is
            // (70,50).
            for (QPointF c :
                 {a, QPointF(a.x(), m.y()), QPointF(a.x(), b.y()), QPointF(m.x(), a.y()),
                  QPointF(m.x(), b.y()), QPointF(b.x(), a.y()), QPointF(b.x(), m.y()), b})
                handles << handleRectAt(c);
        }
        return handles;
    }
    QRegion outlinePath(int t) const override
    {
        if (points.size() != 2)
            return QRegion();
        // Normalized before growing, because the second point may lie left of or above the first.
        // Points (70,50) and (20,20) with t = 3 cover 17 to 73 across and 17 to 53 down, interior
        // included.
        return QRegion(
            QRectF(points.at(0), points.at(1)).normalized().adjusted(-t, -t, t, t).toRect());
    }
    QString text() const override { return m_text; }
    void setText(const QString &t) override { m_text = t; }

protected:
    FakeBoxShape(const FakeBoxShape &) = default;

private:
    QString m_text;
};

// Inherits KvScaleLength as well, so code holding a KvShape can reach setBar by dynamic_cast. The
// length is whatever setBar stored, not the distance between points.
class FakeScaleBar : public FakePolyShape, public KvScaleLength
{
public:
    FakeScaleBar() : FakePolyShape(ShapeScaleBar) {}
    KvShape *clone() const override { return new FakeScaleBar(*this); }
    double barLength() const override { return m_length; }
    double barUnitFactor() const override { return m_factor; }
    void setBar(double l, double f) override
    {
        m_length = l;
        m_factor = f;
    }
    double length() const override { return m_length; }

protected:
    FakeScaleBar(const FakeScaleBar &) = default;

private:
    double m_length = 0;
    double m_factor = 0;
};

class FakeCalibrationLine : public FakePolyShape
{
public:
    FakeCalibrationLine() : FakePolyShape(ShapeCalibration) {}
    KvShape *clone() const override { return new FakeCalibrationLine(*this); }
    double length() const override
    {
        // Points (150,270) and (250,270) give 100; any other number of points gives -1.
        return points.size() == 2
                   ? std::hypot(points[1].x() - points[0].x(), points[1].y() - points[0].y())
                   : -1;
    }

protected:
    FakeCalibrationLine(const FakeCalibrationLine &) = default;
};

// The real classes where they exist, stand-ins for the rest.
inline KvShape *fixtureShape(int type)
{
    if (KvShape *s = createShape(type))
        return s;
    switch (type) {
    case ShapeRect:
    case ShapeEllipse:
    case ShapeText:
        return new FakeBoxShape(type);
    case ShapeScaleBar:
        return new FakeScaleBar;
    case ShapeCalibration:
        return new FakeCalibrationLine;
    default:
        // The range check makes an unknown type yield null instead of a polyline.
        return type >= 0 && type < ShapeTypeCount ? new FakePolyShape(type) : nullptr;
    }
}

// An image of 400 x 300 pixels, no view, no calibration, the stand-in factory, and
// a few translated texts.
inline void resetMeasureFixture()
{
    ShapeSpace = ShapeSpaceRecord{400, 300, 0, 0};
    measureContext = MeasureContext{};
    measureKeyFlags = 0;
    KvMeasureManager::setShapeFactory(fixtureShape);
    // Clears hooks that an earlier test may have installed.
    KvMeasureManager::setTextEntryHook(nullptr);
    KvMeasureManager::setPropertyDialogHook(nullptr);
    // Has to precede the assignments, which dereference i18nMap.
    createI18nMap();
    (*i18nMap)[QStringLiteral("ids_sheet5")] = QStringLiteral("Length");
    (*i18nMap)[QStringLiteral("ids_perimeter")] = QStringLiteral("Perimeter");
    (*i18nMap)[QStringLiteral("ids_sheet4")] = QStringLiteral("Area");
    (*i18nMap)[QStringLiteral("ids_angle")] = QStringLiteral("Angle");
    (*i18nMap)[QStringLiteral("ids_sheet3")] = QStringLiteral("Diameter");
    (*i18nMap)[QStringLiteral("ids_abbrum")] = QString::fromUtf8("\xc2\xb5m");
}

inline void pressAt(KvMeasureManager &m, QPointF p, Qt::MouseButton b = Qt::LeftButton,
                    Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QMouseEvent e(QEvent::MouseButtonPress, p, b, b, keys);
    // The event lives on the stack, so its pointer is valid only during this call.
    m.onMousePress(&e, p);
}

inline void releaseAt(KvMeasureManager &m, QPointF p, Qt::MouseButton b = Qt::LeftButton)
{
    // No button counts as held once the release arrives, hence NoButton for the state.
    QMouseEvent e(QEvent::MouseButtonRelease, p, b, Qt::NoButton, Qt::NoModifier);
    m.onMouseRelease(&e, p);
}

inline void clickAt(KvMeasureManager &m, QPointF p, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    pressAt(m, p, Qt::LeftButton, keys);
    releaseAt(m, p);
}

inline void dragFromTo(KvMeasureManager &m, QPointF a, QPointF b,
                       Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    pressAt(m, a, Qt::LeftButton, keys);
    // From (10,10) to (50,30) the manager sees moves to (30,20) and (50,30) before the release.
    m.onMouseMove((a + b) / 2);
    m.onMouseMove(b);
    releaseAt(m, b);
}

// The messages of a spy as (kind, value1) pairs, cursor messages left out.
inline QList<QPair<int, int>> messagesOf(const QSignalSpy &spy)
{
    QList<QPair<int, int>> out;
    for (const QList<QVariant> &args : spy) {
        // Expects at least two arguments per signal: the message kind, then a value convertible to
        // int.
        const int kind = args.at(0).value<eMMsg>();
        if (kind != MMsgCursor)
            out << qMakePair(kind, args.at(1).toInt());
    }
    return out;
}
