/*
 * Builds the property dialog and moves a ShapeInfo through it. setShapeInfo() keeps the record,
 * fills the widgets and hides the measurement rows that do not apply; onAccepted() copies the
 * record, overwrites the editable fields from the widgets and accepts only if the copy differs.
 * run() wraps this in a modal call and writes the result back to its caller.
 */
#include "canvas/infodialog.h"

#include "base/i18n.h"
#include "canvas/infotable.h"
#include "canvas/kvmeasureitem.h"
#include "canvas/measureunits.h"
#include "canvas/pencoloritem.h"
#include "canvas/penstyleitem.h"
#include "canvas/penwidthitem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Rows of the measurement list, in measurementColumns order.
enum ListRow
{
    // A row number here is also the index of its title, so inserting or moving a title means
    // changing these values with it, or data lands in the wrong cell.
    RowLabel = 0,
    RowText = 1,
    RowCenter = 2,
    RowStart = 3,
    RowEnd = 4,
    RowDiameter = 5,
    RowPerimeter = 6,
    RowArea = 7,
    RowLength = 8,
    RowAngle = 9,
    RowDistance = 10,
    RowWidth = 11,
    RowCount = 12
};

bool isZero(QPointF p)
{
    // The comparison is exact: (0, 0) marks a point that does not apply, so a point really lying
    // there is treated as missing too.
    return p.x() == 0.0 && p.y() == 0.0;
}
} // namespace

InfoDialog::InfoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoDialog"));
    setWindowTitle(i18nText("ids_property"));
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint));

    m_typeLabel = new QLabel(QStringLiteral("type"), this);
    m_typeLabel->setTextFormat(Qt::PlainText);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_visibleBox = new QCheckBox(i18nText("ids_layer0"), this);
    m_lockBox = new QCheckBox(i18nText("ids_lock"), this);
    auto *basic = new QGroupBox(i18nText("ids_basic"), this);
    auto *basicGrid = new QGridLayout(basic);
    basicGrid->addWidget(new QLabel(i18nText("ids_type"), basic), 0, 0);
    basicGrid->addWidget(m_typeLabel, 0, 1);
    basicGrid->addWidget(new QLabel(i18nText("ids_name"), basic), 1, 0);
    basicGrid->addWidget(m_nameEdit, 1, 1);
    basicGrid->addWidget(m_visibleBox, 2, 0);
    basicGrid->addWidget(m_lockBox, 2, 1);

    const QStringList titles = measurementColumns(true);
    auto *values = new QGroupBox(this);
    m_measureList = new InfoTable(titles, false, values);
    m_measureList->setObjectName(QStringLiteral("measureList"));
    // The title decides the kind of cell, and each cell sits in column 0, where measureItem()
    // looks for it.
    for (int row = 0; row < titles.size(); ++row)
        m_measureList->setCellWidget(row, 0, new KvMeasureItem(columnKind(titles.at(row))));
    // The hint's width beyond the 140-pixel value column goes to the titles; qMax stops a narrower
    // hint from giving a negative width.
    const int headerWidth = qMax(0, m_measureList->sizeHint().width() - 140);
    m_measureList->verticalHeader()->setFixedWidth(headerWidth);
    m_measureList->setColumnWidth(0, 140);
    // Room for the vertical scroll bar that a record with many rows brings, so
    // that it takes nothing from the 140-pixel column of values.
    m_measureList->setMinimumWidth(
        headerWidth + 140 + 2 * m_measureList->frameWidth() +
        m_measureList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                            m_measureList->verticalScrollBar()));
    auto *valuesLayout = new QVBoxLayout(values);
    valuesLayout->addWidget(m_measureList);

    m_penWidth = new PenWidthItem(0, this);
    m_penColor = new PenColorItem(QColor(Qt::red), this);
    m_penStyle = new PenStyleItem(0, this);
    m_labelColor = new PenColorItem(QColor(Qt::red), this);
    auto *look = new QGroupBox(i18nText("ids_appearance"), this);
    auto *lookGrid = new QGridLayout(look);
    const char *lookKeys[] = {"ids_linewidth", "ids_linecolor", "ids_linestyle", "ids_llcolor"};
    QWidget *lookItems[] = {m_penWidth, m_penColor, m_penStyle, m_labelColor};
    // Captions and editors are paired by index, so both arrays must keep the same order.
    for (int i = 0; i < 4; ++i) {
        lookGrid->addWidget(new QLabel(i18nText(lookKeys[i]), look), i, 0);
        lookGrid->addWidget(lookItems[i], i, 1);
    }

    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Without this, Cancel could become the button that Return presses.
    cancel->setAutoDefault(false);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::released, this, &InfoDialog::onAccepted);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(m_lockBox, &QCheckBox::toggled, this, &InfoDialog::onLockBoxToggled);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(basic);
    layout->addWidget(values);
    layout->addWidget(look);
    layout->addLayout(buttons);
    resize(sizeHint());
}

KvMeasureItem *InfoDialog::measureItem(int row) const
{
    // Null for a row without such a cell; the callers here dereference the result directly, so the
    // rows they pass must exist.
    return qobject_cast<KvMeasureItem *>(m_measureList->cellWidget(row, 0));
}

void InfoDialog::setShapeInfo(const ShapeInfo &info)
{
    // The untouched record is both the base and the comparison value for onAccepted(), so fields
    // without an editor survive.
    m_record = info;
    m_typeLabel->setText(shapeKindName(info.type));
    m_nameEdit->setText(info.name);
    m_visibleBox->setChecked(info.visible);
    m_lockBox->setChecked(info.locked);
    m_penWidth->setValue(info.penWidth);
    m_penColor->setColor(info.penColor);
    m_penStyle->setCurrentIndex(info.penStyle);
    m_labelColor->setColor(info.labelColor);

    KvMeasureItem *label = measureItem(RowLabel);
    label->setAvailableLabels(info.availableBits);
    label->setLabelStates(info.shownBits);
    m_measureList->setRowHidden(RowLabel, false);

    // A text shape keeps its row even when empty, so that a text can be entered.
    const bool hasText = info.type == ShapeText || !info.text.isEmpty();
    measureItem(RowText)->setText(info.text);
    m_measureList->setRowHidden(RowText, !hasText);

    const QPointF points[3] = {info.center, info.start, info.end};
    // Center, start and end occupy consecutive rows, which RowCenter + i relies on: i = 2 gives
    // row 4, the end point.
    for (int i = 0; i < 3; ++i) {
        measureItem(RowCenter + i)->setPoint(points[i]);
        m_measureList->setRowHidden(RowCenter + i, isZero(points[i]));
    }
    // Both arrays run in step; the length is left out because it arrives as ready text. A negative
    // number hides its row, so an area of 0 is still shown while -1 is not.
    const double numbers[6] = {info.diameter, info.perimeter, info.area,
                               info.angle,    info.distance,  info.width};
    const int numberRows[6] = {RowDiameter, RowPerimeter, RowArea, RowAngle, RowDistance, RowWidth};
    for (int i = 0; i < 6; ++i) {
        measureItem(numberRows[i])->setValue(numbers[i]);
        measureItem(numberRows[i])->setEditable(false);
        m_measureList->setRowHidden(numberRows[i], numbers[i] < 0);
    }
    measureItem(RowLength)->setText(info.lengthText);
    m_measureList->setRowHidden(RowLength, info.lengthText.isEmpty());
    // toggled is emitted only when the box changes state, so the widgets are set here even if
    // setChecked above changed nothing.
    onLockBoxToggled(info.locked);
}

void InfoDialog::onLockBoxToggled(bool locked)
{
    // The lock box and the buttons stay enabled, so a locked shape can be unlocked again.
    // Disabling the list disables the cells in it as well.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_visibleBox, m_nameEdit, m_measureList, m_penWidth,
                                          m_penColor, m_penStyle, m_labelColor})
        w->setEnabled(!locked);
}

void InfoDialog::onAccepted()
{
    ShapeInfo edited = m_record;
    edited.name = m_nameEdit->text();
    edited.visible = m_visibleBox->isChecked();
    edited.locked = m_lockBox->isChecked();
    edited.penWidth = m_penWidth->value();
    edited.penColor = m_penColor->color();
    edited.penStyle = m_penStyle->currentIndex();
    edited.labelColor = m_labelColor->color();
    edited.shownBits = measureItem(RowLabel)->labelStates();
    // A hidden row leaves the record's own text alone.
    if (!m_measureList->isRowHidden(RowText))
        edited.text = measureItem(RowText)->text();
    if (!m_measureList->isRowHidden(RowLength))
        edited.lengthText = measureItem(RowLength)->text();
    QPointF *points[3] = {&edited.center, &edited.start, &edited.end};
    for (int i = 0; i < 3; ++i) {
        const QPointF p = measureItem(RowCenter + i)->point();
        // A missing point keeps what the record holds; others pass through clampedPoint() before
        // they are stored.
        if (!isZero(p))
            *points[i] = clampedPoint(p);
    }
    // run() then returns false, as after Cancel, so its caller sees no edit.
    if (edited == m_record) {
        reject();
        return;
    }
    m_record = edited;
    accept();
}

bool InfoDialog::run(QWidget *parent, ShapeInfo *info)
{
    if (!info)
        return false;
    InfoDialog dialog(parent);
    dialog.setShapeInfo(*info);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *info = dialog.record();
    return true;
}
