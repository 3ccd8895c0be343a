#pragma once

#include "base/shelltypes.h"

#include <QList>
#include <QWidget>

class PropTreeItem;
class QCheckBox;
class QSpinBox;
class QTreeWidget;

// Settings page: the default look of each of the 25 shape types, which every new
// shape copies, and the edge-snapping settings. Edits go to the page's own copy;
// the main window reads it back after OK.
class KvShapeSetPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int shapeTypeCount = 25;

    explicit KvShapeSetPanel(QWidget *parent = nullptr);

    // Shows the list and makes it the page copy; filling writes nothing back.
    void setDefaults(const QList<ShapeDefaults> &defaults);
    QList<ShapeDefaults> defaults() const { return m_defaults; }
    AutoEdgeSettings autoEdge() const;
    void setAutoEdge(const AutoEdgeSettings &settings);

    PropTreeItem *item(int type) const { return m_items.value(type); }
    QTreeWidget *tree() const { return m_tree; }
    QCheckBox *enableBox() const { return m_enable; }
    QCheckBox *predictionBox() const { return m_prediction; }
    QSpinBox *radiusSpin() const { return m_radius; }

    // The built-in entry of one type: width 0, style 0, the type's colour, red labels.
    static ShapeDefaults builtIn(int type);

public slots:
    void onDefBtnClicked();
    void onTreeItemChanged();

private:
    void showEntry(int type, const ShapeDefaults &d);

    QTreeWidget *m_tree = nullptr;
    QList<PropTreeItem *> m_items;
    QList<ShapeDefaults> m_defaults;
    QCheckBox *m_enable = nullptr;
    QCheckBox *m_prediction = nullptr;
    QSpinBox *m_radius = nullptr;
};
