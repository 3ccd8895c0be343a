/*
 * Turns a numeric shape type into a new, default-built shape by indexing a table of small creator
 * functions. The position in the table is the type number, so a new class must go in at its own
 * number and not simply where it reads well. The caller receives a raw pointer to an object made
 * with new.
 */
#include "canvas/shapes/shapefactory.h"

#include "canvas/shapes/kvarc.h"
#include "canvas/shapes/kvareashapes.h"
#include "canvas/shapes/kvcalibrationshape.h"
#include "canvas/shapes/kvcircleshapes.h"
#include "canvas/shapes/kvcrosslines.h"
#include "canvas/shapes/kvcurve.h"
#include "canvas/shapes/kvlineshapes.h"
#include "canvas/shapes/kvparallelshapes.h"
#include "canvas/shapes/kvpointshapes.h"
#include "canvas/shapes/kvscalebar.h"
#include "canvas/shapes/kvtext.h"
#include "canvas/shapes/kvtwocircleshapes.h"

#include <functional>

namespace {

template <typename T> KvShape *make()
{
    return new T;
}

// By ShapeType.
using Maker = KvShape *(*)();
// Entries not listed are null by the rules of aggregate initialisation, should ShapeTypeCount
// exceed the list.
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
    make<KvCircle>,           // 14
    make<Kv2PtCircle>,        // 15
    make<Kv3PtCircle>,        // 16
    make<KvCurve>,            // 17
    make<KvAnnulus>,          // 18
    make<KvTwoCircles>,       // 19
    make<Kv3PtTwoCircles>,    // 20
    make<KvArc>,              // 21
    make<KvText>,             // 22
    make<KvScaleBar>,         // 23
    make<KvCalibrationShape>, // 24
    make<KvCrossHLine>,       // 25
    make<KvCrossVLine>,       // 26
};

} // namespace

KvShape *createShape(int type)
{
    // The range test must come first, since it guards the table read in the last condition.
    if (type < 0 || type >= ShapeTypeCount || !makers[type])
        return nullptr;
    return makers[type]();
}
