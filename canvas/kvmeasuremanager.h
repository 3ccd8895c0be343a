#pragma once

#include "canvas/measuretypes.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>

class KvShape;
class QMouseEvent;
class QPainter;
class QRect;
class QRegion;
class QUndoStack;
class QWidget;

// The measurements of one canvas: the shapes, the tool, the creation state of the
// shape being drawn, the selection, the calibration line while calibrating and the
// undo stack. It works in image pixel coordinates and needs no canvas: the canvas
// forwards mouse input with the image point and asks it to paint onto a painter
// whose transform maps image pixels (plus ShapeSpace offset) to the screen. It
// reports through postMeasureMsg; every change to the shapes goes through undoStack.
//
// Ownership: the manager owns the shapes in its list and the calibration line; a
// shape out of the list belongs to the undo command that holds it out (see
// KvCommand). The destructor clears the stack first, then deletes the list.
class KvMeasureManager : public QObject
{
    Q_OBJECT
public:
    explicit KvMeasureManager(QObject *parent = nullptr);
    ~KvMeasureManager() override;

    // Mouse input from the canvas, points in image pixels.
    void onMousePress(QMouseEvent *event, QPointF p);
    void onMouseMove(QPointF p);
    void onMouseRelease(QMouseEvent *event, QPointF p);
    // True when the double click opened the property dialog.
    bool onMouseDoubleClick(QMouseEvent *event, QPointF p);
    // Calibration line first (and calibrationLengthChanged), then the list in order.
    // On a raster device, shapes that cannot reach the device, the painter's clip
    // or exposedRegion (device coordinates, e.g. a paint event's region; empty:
    // all of the device) are skipped.
    void paint(QPainter *painter);
    void paint(QPainter *painter, const QRegion &exposedRegion);
    // The two halves of paint: the calibration line (and calibrationLengthChanged),
    // and the shapes of rows first to last - 1 for which include is true (all when
    // it is empty), in list order and culled as paint culls them.
    void paintCalibration(QPainter *painter);
    void paintShapes(QPainter *painter, const QRegion &exposedRegion, int first, int last,
                     const std::function<bool(const KvShape *)> &include);

    // Tools and selection.
    void setTool(int tool);
    int currentTool() const { return tool; }
    int creationState() const { return state; }
    int placedPointCount() const { return pointCount; }
    void setCurrentShape(KvShape *s);
    KvShape *current() const { return currentShape; }
    void setCalibrationMode(bool on);
    KvShape *calibration() const { return calibrationShape; }
    void selectShapeAtRow(int row, bool additive);
    void selectShapeRange(int first, int last);
    KvShape *shapeAt(QPointF p) const;
    bool isOverAnyLabel(QPointF p) const;
    bool isOverAnyShape(QPointF p) const;
    void deselectAll();
    void updateCursor(QPointF p);

    // The list.
    QList<KvShape *> shapes() const { return shapeList; }
    int shapeCount() const { return shapeList.size(); }
    int indexOf(const KvShape *s) const;
    // Rows of the shapes whose flag says selected, in list order; made again only
    // after the list or some shape's flag changed.
    QVector<int> selectedRows() const;
    // Takes ownership of the list; records no undo step.
    void setShapes(const QList<KvShape *> &list);
    // Copies of the shapes of the list (types 0 to 26); the caller owns them.
    void cloneShapes(QList<KvShape *> &out) const;
    QList<KvShape *> cloneShapes() const
    {
        QList<KvShape *> out;
        cloneShapes(out);
        return out;
    }
    // Deletes the records in out, then one record per shape.
    void collectShapeInfos(QList<ShapeInfo *> &out) const;
    void collectShapeInfos(QList<ShapeInfo> &out) const;
    void deleteAllShapes();
    void flipShapesHorizontal();
    void flipShapesVertical();

    // User-level operations, each recorded on the undo stack.
    void removeSelectedShapes();
    void removeAllShapes();
    void clearShapesAndHistory();
    void nudgeSelectedShapes(int direction, int step);
    void applyShapeInfo(const ShapeInfo &info);
    void addScaleBar(float length, int unit);
    void rescaleScaleBars();
    void notifyValuesChanged();
    void notifyCalibrationChanged();

    // Low-level operations called by the undo commands (each ignores a null shape).
    void insertShape(KvShape *shape, int row);
    void removeShape(KvShape *shape);
    void removeShapesAtRows(const QList<int> &rows);
    void removeAllShapesNow();
    void restoreShapes(const QList<KvShape *> &list);
    void setPenColor(KvShape *shape, const QColor &color);
    void setLabelColor(KvShape *shape, const QColor &color);
    void setLabelOffset(KvShape *shape, const QPointF &offset);
    void setLocked(KvShape *shape, bool locked);
    void setName(KvShape *shape, const QString &name);
    void setVisible(KvShape *shape, bool visible);
    void setPenWidth(KvShape *shape, int width);
    void setPenStyle(KvShape *shape, int style);
    void setText(KvShape *shape, const QString &text);
    void setControlPoint(KvShape *shape, int index, QPointF p);
    // Puts the list back as it is (the constraints of setPoint do not apply).
    void setPoints(KvShape *shape, const QList<QPointF> &list);

    // The same operations under their other names.
    void takeShape(KvShape *shape) { removeShape(shape); }
    void removeShapesAt(const QList<int> &rows) { removeShapesAtRows(rows); }
    void clearShapes() { removeAllShapesNow(); }
    void applyVisible(KvShape *s, bool v) { setVisible(s, v); }
    void applyLocked(KvShape *s, bool v) { setLocked(s, v); }
    void applyName(KvShape *s, const QString &v) { setName(s, v); }
    void applyPenColor(KvShape *s, const QColor &v) { setPenColor(s, v); }
    void applyPenWidth(KvShape *s, int v) { setPenWidth(s, v); }
    void applyPenStyle(KvShape *s, int v) { setPenStyle(s, v); }
    void applyLabelColor(KvShape *s, const QColor &v) { setLabelColor(s, v); }
    void applyLabelOffset(KvShape *s, const QPointF &v) { setLabelOffset(s, v); }
    void applyText(KvShape *s, const QString &v) { setText(s, v); }
    void applyPoints(KvShape *s, const QList<QPointF> &v) { setPoints(s, v); }

    // The automatic name of a new shape of the type: prefix + (1 + shapes sharing it).
    QString makeName(int type) const;

    QUndoStack *undoStack() const { return m_undoStack; }
    QPointF savedLabelOffsetValue() const { return savedLabelOffset; }
    double resolution = 0.0; // of this canvas's image, pixels per metre; 0 when none

    // Dialog hooks. The text entry is TextEditDialog and the property dialog
    // InfoDialog unless replaced; a null text hook counts as rejected, and without a
    // property hook the property dialog does not open. The text hook
    // gets the initial text and returns whether it was accepted with *text set; the property hook
    // edits the record in place.
    using TextEntryHook =
        std::function<bool(QWidget *parent, const QString &initial, QString *text)>;
    using PropertyDialogHook = std::function<bool(QWidget *parent, ShapeInfo *info)>;
    static void setTextEntryHook(TextEntryHook hook);
    static void setPropertyDialogHook(PropertyDialogHook hook);
    // Parent of those dialogs (the main window); may be null.
    static void setDialogParent(QWidget *parent);

    // Makes the shapes that tools, calibration mode and addScaleBar create; the
    // default is createShape. A null factory restores the default.
    using ShapeFactory = std::function<KvShape *(int type)>;
    static void setShapeFactory(ShapeFactory factory);

    // Points after which creation with a tool of this shape type ends.
    static int pointsToComplete(int shapeType);
    // Shape type a tool creates, -1 for none.
    static int shapeTypeForTool(int tool);

signals:
    void postMeasureMsg(eMMsg msg, int value1 = -1, int value2 = -1);
    void calibrationLengthChanged(double length);

private:
    void post(eMMsg msg, int v1 = -1, int v2 = -1) { emit postMeasureMsg(msg, v1, v2); }
    void pressLeft(QMouseEvent *event, QPointF p);
    void pressRight(QMouseEvent *event);
    void pressSelect(QPointF p, bool additive);
    void startShape(int type, QPointF p);
    void toolReset();
    void resizeByHandle(KvShape *s, int handle, QPointF p);
    void chooseCurrentAfterRemoval();
    void makeCurrent(KvShape *s);
    bool movable(const KvShape *s) const;
    void forgetShapeInStack(KvShape *s);
    void forgetShapesInStack(const QList<KvShape *> &list);
    void replaceList(const QList<KvShape *> &list);
    KvShape *makeShape(int type) const;
    void releaseSelect();
    void endCreation();
    void endConstruction();
    void finishPolygon();
    void dropHalfShape();
    void creationShapeLeft(const KvShape *s);
    // The device area painting can reach (device, exposed region, clip) into out;
    // false when the painter cannot tell (not a raster device) and nothing may be
    // skipped.
    static bool exposedDeviceRect(const QPainter *painter, const QRegion &exposedRegion,
                                  QRect *out);

    QUndoStack *m_undoStack = nullptr;
    QList<KvShape *> shapeList;
    KvShape *currentShape = nullptr;
    KvShape *calibrationShape = nullptr;
    int tool = ActSelect;
    int state = 0;
    int pointCount = 0;
    QPointF lastPoint;
    QPointF lastLabelPoint;
    QPointF savedLabelOffset;
    bool shapeDrag = false;
    bool handleDrag = false;
    bool labelDrag = false;
    bool shapeMoved = false;
    bool labelMoved = false;
    int handleIndex = -1;
    KvShape *creatingShape = nullptr; // the shape of state 1, while it is in the list
    // selectedRows as last made: the list it was read from, which shares shapeList's
    // data until shapeList changes, and the flag changes then.
    mutable QList<KvShape *> m_selectionList;
    mutable QVector<int> m_selectionRows;
    mutable quint64 m_selectionChanges = 0;
    mutable bool m_selectionValid = false;
};
