#pragma once

#include <QColor>
#include <QFrame>

class KvMeasureItem;

// The editor of one shape type's default look on the shape-defaults page: line
// width (0 to 8), line colour, line style and label colour, in the measurement
// table's editor cells. Emits treeItemChanged whenever one of its editors changes,
// by the user or by a setter.
class PropTreeItem : public QFrame
{
    Q_OBJECT
public:
    PropTreeItem(int lineWidth, const QColor &lineColor, int lineStyle, const QColor &labelColor,
                 QWidget *parent = nullptr);

    int lineWidth() const;
    // The colour set, until its editor chooses another: a colour the editor does
    // not list is kept rather than read back as the editor's first entry.
    QColor lineColor() const { return m_lineColor; }
    int lineStyle() const;
    QColor labelColor() const { return m_labelColor; }
    void setLineWidth(int width);
    void setLineColor(const QColor &color);
    void setLineStyle(int style);
    void setLabelColor(const QColor &color);

    KvMeasureItem *widthEditor() const { return m_width; }
    KvMeasureItem *lineColorEditor() const { return m_lineColorEditor; }
    KvMeasureItem *styleEditor() const { return m_style; }
    KvMeasureItem *labelColorEditor() const { return m_labelColorEditor; }

signals:
    void treeItemChanged();

private:
    KvMeasureItem *m_width = nullptr;
    KvMeasureItem *m_lineColorEditor = nullptr;
    KvMeasureItem *m_style = nullptr;
    KvMeasureItem *m_labelColorEditor = nullptr;
    QColor m_lineColor;
    QColor m_labelColor;
    bool m_setting = false;
};
