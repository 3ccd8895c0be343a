#pragma once

#include <QColor>
#include <QFrame>

class QComboBox;
class QSpinBox;

// The editor of one shape type's default look on the shape-defaults page: line
// width (0 to 8), line colour, line style and label colour. Emits treeItemChanged
// whenever one of its editors changes, by the user or by a setter.
class PropTreeItem : public QFrame
{
    Q_OBJECT
public:
    PropTreeItem(int lineWidth, const QColor &lineColor, int lineStyle, const QColor &labelColor,
                 QWidget *parent = nullptr);

    int lineWidth() const;
    QColor lineColor() const;
    int lineStyle() const;
    QColor labelColor() const;
    void setLineWidth(int width);
    void setLineColor(const QColor &color);
    void setLineStyle(int style);
    void setLabelColor(const QColor &color);

    QSpinBox *widthEditor() const { return m_width; }
    QComboBox *lineColorEditor() const { return m_lineColor; }
    QComboBox *styleEditor() const { return m_style; }
    QComboBox *labelColorEditor() const { return m_labelColor; }

    // The named colours the colour editors offer, in their order.
    static QStringList colorNames();

signals:
    void treeItemChanged();

private:
    static QComboBox *makeColorEditor(QWidget *parent);
    static void selectColor(QComboBox *editor, const QColor &color);

    QSpinBox *m_width = nullptr;
    QComboBox *m_lineColor = nullptr;
    QComboBox *m_style = nullptr;
    QComboBox *m_labelColor = nullptr;
};
