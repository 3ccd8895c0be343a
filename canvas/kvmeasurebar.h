#pragma once

#include "base/shelltypes.h"

#include <QList>
#include <QMetaType>
#include <QToolBar>

class KvAction;
class QActionGroup;
class QComboBox;

// Tool ids of the measure tool bar.
enum eActType : int
{
    BarSelect = 0,
    BarPoint = 1,
    BarAngle1 = 2,
    BarAngle2 = 3,
    BarArrow = 4,
    BarLine = 5,
    BarHLine = 6,
    BarVLine = 7,
    BarParallel = 8,
    BarTwoParallel = 9,
    BarVertical2 = 10,
    BarVertical1 = 11,
    BarArc = 12,
    BarCurve = 13,
    BarRect = 14,
    BarEllipse = 15,
    BarCircle1 = 16,
    BarCircle2 = 17,
    BarCircle3 = 18,
    BarTwoCircles1 = 19,
    BarTwoCircles2 = 20,
    BarAnnulus = 21,
    BarPolygon = 22,
    BarText = 23,
};
Q_DECLARE_METATYPE(eActType)

// The measurement tool bar: the tools, scale bar and calibration, layer or burn
// mode, delete all, CSV export, and the unit and magnification combos that the
// main window reads back. It only emits signals. Each tool button is a KvAction
// carrying its tool id; a shape family's button carries the id of the variant
// chosen last from its drop-down.
class KvMeasureBar : public QToolBar
{
    Q_OBJECT
public:
    explicit KvMeasureBar(QWidget *parent = nullptr);

    void setUnitIndex(int index);
    void setMagnifyIndex(int index);
    int unitIndex() const;
    int magnifyIndex() const;
    void setCalibrations(const QList<Calibration> &calibrations);
    void setLayerMode(bool withLayer);
    bool layerMode() const { return m_withLayer; }
    void setShapeActionsEnabled(bool enabled);
    void setToolsEnabled(bool enabled);
    void resetToSelect();

    QActionGroup *toolGroup() const { return m_tools; }
    // The tool action whose family holds the id (null for none).
    KvAction *toolAction(eActType id) const;
    QComboBox *unitCombo() const { return m_unitCombo; }
    QComboBox *magnifyCombo() const { return m_magnifyCombo; }
    QAction *scaleBarAction() const { return m_scaleBarAction; }
    QAction *calibrationAction() const { return m_calibrationAction; }
    QAction *layerAction() const { return m_layerAction; }
    QAction *exportAction() const { return m_exportAction; }
    QAction *deleteAllAction() const { return m_deleteAllAction; }

signals:
    void curUnitChanged(int index);
    void curMagnifyChanged(int index);
    void clicked(eActType type);
    void scaleBarClicked();
    void calibrationClicked();
    void deleteAllClicked();
    void exportClicked();
    void saveWithLayer(bool withLayer);

public slots:
    void onActionClicked(QAction *action);
    void onLayerClicked();

private:
    void applyLayerLook();

    QActionGroup *m_tools = nullptr;
    QComboBox *m_unitCombo = nullptr;
    QComboBox *m_magnifyCombo = nullptr;
    QAction *m_scaleBarAction = nullptr;
    QAction *m_calibrationAction = nullptr;
    QAction *m_layerAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_deleteAllAction = nullptr;
    bool m_withLayer = true;
};
