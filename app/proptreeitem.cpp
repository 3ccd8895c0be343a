/*
 * Builds a framed grid of four rows, a caption beside an editor cell in each, and passes changes
 * in the cells on as one signal. Width and style are read straight from their cells, while the two
 * colours are also held in members, which the colour getters return. The colour setters raise a
 * shared flag around the editor call, so that the change handlers leave the stored colour alone.
 */
#include "app/proptreeitem.h"

#include "base/i18n.h"
#include "canvas/kvmeasureitem.h"
#include "canvas/measuretypes.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

PropTreeItem::PropTreeItem(int lineWidth, const QColor &lineColor, int lineStyle,
                           const QColor &labelColor, QWidget *parent)
    : QFrame(parent)
{
    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(5, 5, 5, 5);
    const char *const labels[] = {"ids_linewidth", "ids_linecolor", "ids_linestyle", "ids_llcolor"};
    for (int row = 0; row < 4; ++row)
        grid->addWidget(new QLabel(i18nText(labels[row]), box), row, 0);
    m_width = new KvMeasureItem(ItemPenWidth, box);
    m_lineColorEditor = new KvMeasureItem(ItemColor, box);
    m_style = new KvMeasureItem(ItemPenStyle, box);
    m_labelColorEditor = new KvMeasureItem(ItemColor, box);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(m_lineColorEditor, 1, 1);
    grid->addWidget(m_style, 2, 1);
    grid->addWidget(m_labelColorEditor, 3, 1);

    // The starting values go in before any connection is made, so construction emits no
    // treeItemChanged.
    setLineWidth(lineWidth);
    setLineColor(lineColor);
    setLineStyle(lineStyle);
    setLabelColor(labelColor);

    // A colour chosen in an editor replaces the one set; a setter's own report
    // does not.
    connect(m_lineColorEditor, &KvMeasureItem::contentChanged, this, [this] {
        if (!m_setting)
            m_lineColor = m_lineColorEditor->penColor();
    });
    connect(m_labelColorEditor, &KvMeasureItem::contentChanged, this, [this] {
        if (!m_setting)
            m_labelColor = m_labelColorEditor->penColor();
    });
    // Connected after the handlers that store the colours: Qt runs slots in connection order, so
    // when the user picks a colour, a listener of treeItemChanged already reads the new one.
    for (KvMeasureItem *editor : {m_width, m_lineColorEditor, m_style, m_labelColorEditor})
        connect(editor, &KvMeasureItem::contentChanged, this, &PropTreeItem::treeItemChanged);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
}

int PropTreeItem::lineWidth() const
{
    return m_width->penWidth();
}

int PropTreeItem::lineStyle() const
{
    return m_style->penStyle();
}

void PropTreeItem::setLineWidth(int width)
{
    m_width->setPenWidth(width);
}

void PropTreeItem::setLineColor(const QColor &color)
{
    // Raised before the editor call because contentChanged can fire inside it.
    m_setting = true;
    m_lineColorEditor->setPenColor(color);
    m_lineColor = color;
    m_setting = false;
}

void PropTreeItem::setLineStyle(int style)
{
    m_style->setPenStyle(style);
}

void PropTreeItem::setLabelColor(const QColor &color)
{
    m_setting = true;
    m_labelColorEditor->setPenColor(color);
    m_labelColor = color;
    m_setting = false;
}
