#pragma once

#include "base/shelltypes.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>

// Shared vocabulary of the measurement features: shape types, tools, messages,
// measurement bits and kinds, the flat shape record and the process-wide values
// that every shape reads.

// Shape type ids: the shape factory's argument and the type stored in each shape.
enum ShapeType
{
    ShapeRect = 0,
    ShapeEllipse = 1,
    ShapePolygon = 2,
    ShapeHLine = 3,
    ShapeVLine = 4,
    ShapeArbLine = 5,
    ShapeArrow = 6,
    ShapePoint = 7,
    ShapeAngle = 8,
    Shape4PtAngle = 9,
    ShapeParallel = 10,
    ShapeTwoParallels = 11,
    ShapeVertical = 12,
    Shape4PtVertical = 13,
    ShapeCircle = 14,
    Shape2PtCircle = 15,
    Shape3PtCircle = 16,
    ShapeCurve = 17,
    ShapeAnnulus = 18,
    ShapeTwoCircles = 19,
    Shape3PtTwoCircles = 20,
    ShapeArc = 21,
    ShapeText = 22,
    ShapeScaleBar = 23,
    ShapeCalibration = 24,
    ShapeCrossHLine = 25,
    ShapeCrossVLine = 26,
    ShapeTypeCount = 27
};

// The shape manager's tool. The cross lines have no tool.
enum MeasureTool
{
    ActSelect = 1,
    ActRect = 2,
    ActEllipse = 3,
    ActPolygon = 4,
    ActCurve = 5,
    ActHLine = 6,
    ActVLine = 7,
    ActArbLine = 8,
    ActArrow = 9,
    ActPoint = 10,
    ActAngle = 11,
    Act4PtAngle = 12,
    ActParallel = 13,
    ActTwoParallels = 14,
    ActCircle = 15,
    Act2PtCircle = 16,
    Act3PtCircle = 17,
    ActAnnulus = 18,
    ActTwoCircles = 19,
    Act3PtTwoCircles = 20,
    ActArc = 21,
    ActText = 22,
    ActScaleBar = 23,
    ActCalibration = 24,
    ActVertical = 25,
    Act4PtVertical = 26
};

// Measurement messages of KvMeasureManager::postMeasureMsg (msg, value1, value2);
// values are -1 where a kind carries none.
enum eMMsg
{
    MMsgNone = 0,      // never posted
    MMsgChanged = 1,   // value1 -1, or 0: recompute every table row
    MMsgCursor = 2,    // value1 cursor family, value2 cursor code
    MMsgToolReset = 3, // the tool returned to ActSelect
    MMsgInserted = 4,  // value1 row
    MMsgRemoved = 5,   // value1 row, -1 for all rows
    MMsgCurrentChanged = 6,
    MMsgSelectRow = 7,   // value1 row
    MMsgSelectRange = 8, // value1 first row (low 16 bits) and last (high 16 bits); table only
    MMsgCalibrationChanged = 9
};
Q_DECLARE_METATYPE(eMMsg)

// Cursor codes of MMsgCursor. Family 1: the program's own cursors; family 2: the
// toolkit cursor shape given by the code.
enum MeasureCursor
{
    CursorFamilyOwn = 1,
    CursorFamilyToolkit = 2,
    CursorOwnArrow = 3,
    CursorOwnShapeDrag = 4,
    CursorOwnLabelDrag = 5
};

// Length units.
enum UnitIndex
{
    UnitPixel = 0,
    UnitNm = 1,
    UnitUm = 2,
    UnitMm = 3,
    UnitCm = 4,
    UnitM = 5,
    UnitInch = 6
};

// Measurements a label can show, one bit each.
enum MeasureBits
{
    BitPerimeter = 1,
    BitArea = 2,
    BitAxes = 4,
    BitLength = 8,
    BitPosition = 16,
    BitAngle = 32,
    BitDistance = 64,
    BitRadius = 128,
    BitWidth = 256,
    BitSecondCircle = 1024
};

// One line of a shape's label.
enum MeasureKind
{
    KindPerimeter = 0,
    KindArea = 1,
    KindAxisA = 2,
    KindAxisB = 3,
    KindLength = 4,
    KindPosition = 5,
    KindAngle = 6,
    KindDistance = 7,
    KindRadius = 8,
    KindWidth = 9
};

// Editor kind of one cell of a shape's table row.
enum MeasureItemKind
{
    ItemVisible = 0,
    ItemLock = 1,
    ItemLabel = 2,
    ItemPenWidth = 3,
    ItemColor = 4,
    ItemPenStyle = 5,
    ItemShortText = 6,
    ItemLongText = 7,
    ItemNumber = 8,
    ItemPoint = 9
};

// Flat record of one shape for the table, the property dialog and the CSV export.
// Values are in the unit in force; a negative value or the point (0, 0) means the
// value does not apply.
struct ShapeInfo
{
    int row = 0;
    int type = 0;
    QString name;
    bool visible = false;
    bool locked = false;
    int penWidth = 0;
    int penStyle = 0;
    QColor penColor;
    QColor labelColor;
    int availableBits = 0;
    int shownBits = 0;
    QString text;
    QPointF center;
    QPointF start;
    QPointF end;
    QString lengthText;
    double angle = 0.0;
    double diameter = 0.0;
    double perimeter = 0.0;
    double area = 0.0;
    double distance = 0.0;
    double width = 0.0;

    // Equal when every value differs by less than 1e-6; the row is not compared.
    bool operator==(const ShapeInfo &o) const;
    bool operator!=(const ShapeInfo &o) const { return !(*this == o); }
};

// Size of the image being measured and the offset added to every drawn coordinate.
// The canvas writes it when it sizes its image and before it paints; burning shapes
// into an image sets the offset to zero.
struct ShapeSpaceRecord
{
    double imageWidth = 0.0;
    double imageHeight = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};
extern ShapeSpaceRecord ShapeSpace;

// Bit 0 while Ctrl is held, bit 1 while Shift is held; written by the key handlers of
// the main window and the measurement table, read by the shape manager.
extern int measureKeyFlags;

// What the shapes and the manager read of the main window: the current view (zoom,
// centre and visible width), the calibration in force and the shape defaults.
// The main window (or a test) writes it; a canvas may write hasView and zoom before
// it paints or hit-tests its own shapes.
struct MeasureContext
{
    bool hasView = false;               // a current view exists
    double zoom = 1.0;                  // its zoom factor
    QPointF viewCenter;                 // image point shown at its centre
    double visibleImageWidth = 0.0;     // image pixels visible across it
    double resolution = 0.0;            // pixels per metre; not positive: none in force
    int unit = UnitPixel;               // UnitIndex; 0 when no resolution is in force
    QList<ShapeDefaults> shapeDefaults; // entries for the types 0 to 24
};
extern MeasureContext measureContext;

// Units per pixel in force for labels and records: 1 without a resolution.
double currentUnitFactor();
