#include "app/proptreeitem.h"

#include "base/i18n.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A short line drawn in one pen style.
QIcon styleIcon(Qt::PenStyle style)
{
    QPixmap pixmap(48, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 2, style));
    painter.drawLine(2, 6, 46, 6);
    return QIcon(pixmap);
}

} // namespace

QStringList PropTreeItem::colorNames()
{
    return {
        QStringLiteral("white"),       QStringLiteral("black"),      QStringLiteral("gray"),
        QStringLiteral("lightblue"),   QStringLiteral("mediumblue"), QStringLiteral("blue"),
        QStringLiteral("darkblue"),    QStringLiteral("lime"),       QStringLiteral("green"),
        QStringLiteral("forestgreen"), QStringLiteral("darkgreen"),  QStringLiteral("gold"),
        QStringLiteral("yellow"),      QStringLiteral("indigo"),     QStringLiteral("purple"),
        QStringLiteral("deeppink"),    QStringLiteral("pink"),       QStringLiteral("orangered"),
        QStringLiteral("darkred"),     QStringLiteral("brown"),      QStringLiteral("red")};
}

QComboBox *PropTreeItem::makeColorEditor(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (const QString &name : colorNames())
        box->addItem(swatch(QColor(name)), name, QColor(name));
    return box;
}

// Selects the entry of that colour. A colour outside the named list gets an entry
// of its own, so that a stored colour is shown and kept as it is.
void PropTreeItem::selectColor(QComboBox *editor, const QColor &color)
{
    for (int i = 0; i < editor->count(); ++i) {
        if (editor->itemData(i).value<QColor>().rgb() == color.rgb() && color.isValid()) {
            editor->setCurrentIndex(i);
            return;
        }
    }
    if (!color.isValid()) {
        editor->setCurrentIndex(0);
        return;
    }
    editor->addItem(swatch(color), color.name(), color);
    editor->setCurrentIndex(editor->count() - 1);
}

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

    m_width = new QSpinBox(box);
    m_width->setRange(0, 8);
    m_lineColor = makeColorEditor(box);
    m_style = new QComboBox(box);
    for (Qt::PenStyle s :
         {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine})
        m_style->addItem(styleIcon(s), QString());
    m_style->setIconSize(QSize(48, 12));
    m_labelColor = makeColorEditor(box);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(m_lineColor, 1, 1);
    grid->addWidget(m_style, 2, 1);
    grid->addWidget(m_labelColor, 3, 1);

    setLineWidth(lineWidth);
    setLineColor(lineColor);
    setLineStyle(lineStyle);
    setLabelColor(labelColor);

    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(m_width, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &PropTreeItem::treeItemChanged);
    connect(m_lineColor, changed, this, &PropTreeItem::treeItemChanged);
    connect(m_style, changed, this, &PropTreeItem::treeItemChanged);
    connect(m_labelColor, changed, this, &PropTreeItem::treeItemChanged);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
}

int PropTreeItem::lineWidth() const
{
    return m_width->value();
}

QColor PropTreeItem::lineColor() const
{
    return m_lineColor->currentData().value<QColor>();
}

int PropTreeItem::lineStyle() const
{
    return m_style->currentIndex();
}

QColor PropTreeItem::labelColor() const
{
    return m_labelColor->currentData().value<QColor>();
}

void PropTreeItem::setLineWidth(int width)
{
    m_width->setValue(qBound(0, width, 8));
}

void PropTreeItem::setLineColor(const QColor &color)
{
    selectColor(m_lineColor, color);
}

void PropTreeItem::setLineStyle(int style)
{
    m_style->setCurrentIndex(style >= 0 && style < m_style->count() ? style : 0);
}

void PropTreeItem::setLabelColor(const QColor &color)
{
    selectColor(m_labelColor, color);
}
