#include "canvas/shapes/shapefactory.h"

#include "canvas/shapes/kvareashapes.h"
#include "canvas/shapes/kvcalibrationshape.h"
#include "canvas/shapes/kvlineshapes.h"
#include "canvas/shapes/kvparallelshapes.h"
#include "canvas/shapes/kvpointshapes.h"
#include "canvas/shapes/kvscalebar.h"
#include "canvas/shapes/kvtext.h"

#include <functional>

namespace {

template <typename T> KvShape *make()
{
    return new T;
}

// By ShapeType; null where the class is not built yet.
using Maker = KvShape *(*)();
const Maker makers[ShapeTypeCount] = {
    make<KvRect>,             // 0
    make<KvEllipse>,          // 1
    make<KvPolygon>,          // 2
    make<KvHLine>,            // 3
    make<KvVLine>,            // 4
    make<KvArbLine>,          // 5
    make<KvArrow>,            // 6
    make<KvPoint>,            // 7
    make<KvAngle>,            // 8
    make<Kv4PtAngle>,         // 9
    make<KvParallel>,         // 10
    make<KvTwoParallels>,     // 11
    make<KvVertical>,         // 12
    make<Kv4PtVertical>,      // 13
    nullptr,                  // 14 circle
    nullptr,                  // 15 two-point circle
    nullptr,                  // 16 three-point circle
    nullptr,                  // 17 curve
    nullptr,                  // 18 annulus
    nullptr,                  // 19 two circles
    nullptr,                  // 20 two three-point circles
    nullptr,                  // 21 arc
    make<KvText>,             // 22
    make<KvScaleBar>,         // 23
    make<KvCalibrationShape>, // 24
    nullptr,                  // 25 horizontal cross line
    nullptr,                  // 26 vertical cross line
};

} // namespace

KvShape *createShape(int type)
{
    if (type < 0 || type >= ShapeTypeCount || !makers[type])
        return nullptr;
    return makers[type]();
}
