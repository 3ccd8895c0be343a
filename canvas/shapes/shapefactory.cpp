#include "canvas/shapes/shapefactory.h"

#include "canvas/shapes/kvlineshapes.h"

#include <functional>

namespace {

template <typename T> KvShape *make()
{
    return new T;
}

// By ShapeType; null where the class is not built yet.
using Maker = KvShape *(*)();
const Maker makers[ShapeTypeCount] = {
    nullptr,         // 0 rectangle
    nullptr,         // 1 ellipse
    nullptr,         // 2 polygon
    make<KvHLine>,   // 3
    make<KvVLine>,   // 4
    make<KvArbLine>, // 5
    make<KvArrow>,   // 6
    nullptr,         // 7 point
    nullptr,         // 8 angle
    nullptr,         // 9 four-point angle
    nullptr,         // 10 parallel
    nullptr,         // 11 two parallels
    nullptr,         // 12 perpendicular
    nullptr,         // 13 four-point perpendicular
    nullptr,         // 14 circle
    nullptr,         // 15 two-point circle
    nullptr,         // 16 three-point circle
    nullptr,         // 17 curve
    nullptr,         // 18 annulus
    nullptr,         // 19 two circles
    nullptr,         // 20 two three-point circles
    nullptr,         // 21 arc
    nullptr,         // 22 text
    nullptr,         // 23 scale bar
    nullptr,         // 24 calibration line
    nullptr,         // 25 horizontal cross line
    nullptr,         // 26 vertical cross line
};

} // namespace

KvShape *createShape(int type)
{
    if (type < 0 || type >= ShapeTypeCount || !makers[type])
        return nullptr;
    return makers[type]();
}
