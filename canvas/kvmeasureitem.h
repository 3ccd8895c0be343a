#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

class CButtonItem;
class InfoBaseItem;
class InfoPointItem;
class LabelItem;
class PenColorItem;
class PenStyleItem;
class PenWidthItem;

// One cell of a shape's row in the measurement table or the property dialog: the
// editor of one property, by MeasureItemKind (0 visible, 1 lock, 2 label, 3 pen
// width, 4 colour, 5 pen style, 6 short text, 7 long text, 8 number, 9 point). Every
// change of the value, by the user or a setter, is reported as contentChanged;
// hosts that fill a row disconnect it meanwhile. Getters and setters of another
// kind give a default or do nothing.
class KvMeasureItem : public QWidget
{
    Q_OBJECT
public:
    explicit KvMeasureItem(int kind, QWidget *parent = nullptr);

    int kind() const { return m_kind; }

    bool state() const;      // 0, 1
    int labelStates() const; // 2
    int penWidth() const;    // 3
    QColor penColor() const; // 4
    int penStyle() const;    // 5
    QString text() const;    // 6, 7 (null when never set)
    double value() const;    // 8
    QPointF point() const;   // 9

    void setState(bool state);
    void setAvailableLabels(int bits);
    void setLabelStates(int bits);
    void setPenWidth(int width);
    void setPenColor(const QColor &color);
    void setPenStyle(int style);
    void setText(const QString &text);
    void setValue(double value);
    void setPoint(QPointF p);

    // Whether the editor takes input; a locked cell takes none (the lock cell itself
    // stays usable).
    void setEditable(bool editable);
    void setLocked(bool locked);
    bool isEditable() const { return m_editable; }
    bool isLocked() const { return m_locked; }
    // A click at x inside the cell: text and number cells start editing; a point
    // cell edits x in its left half and y in its right half.
    void beginEditAt(int x);

    QWidget *editor() const { return m_editor; }
    // At least the kind's minimum width: the table sizes its columns by it.
    QSize sizeHint() const override;

signals:
    void contentChanged();

private:
    void applyEnabled();

    int m_kind;
    QWidget *m_editor = nullptr;
    CButtonItem *m_button = nullptr;
    LabelItem *m_label = nullptr;
    PenWidthItem *m_width = nullptr;
    PenColorItem *m_color = nullptr;
    PenStyleItem *m_style = nullptr;
    InfoBaseItem *m_base = nullptr;
    InfoPointItem *m_point = nullptr;
    bool m_locked = false;
    bool m_editable = true;
};
