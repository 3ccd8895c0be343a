/*
 * Asks for a project name and its image types, each with a colour. The spin box holds the number
 * of editable types, and the list has one row more for the fixed "N/A". onCountChanged adjusts the
 * rows, suggest fills them, and onAccept collects them into m_projectName and m_typeColours. A
 * row's data lives in its widgets, which rowEdit and rowButton look up by position.
 */
#include "panels/inspection/kvprojectoptiondlg.h"

#include "base/i18n.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const char *const ColourProperty = "buttonColour";
const QColor NotApplicable(255, 170, 0);
} // namespace

KvProjectOptionDlg::KvProjectOptionDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("projectOptionDlg"));
    // CustomizeWindowHint switches off the default title bar hints, so just the listed title and
    // close button are asked for.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);

    auto *nameRow = new QHBoxLayout;
    m_nameEdit = new QLineEdit(this);
    nameRow->addWidget(new QLabel(i18nText("ids_name"), this));
    nameRow->addWidget(m_nameEdit);
    layout->addLayout(nameRow);

    auto *countRow = new QHBoxLayout;
    m_countSpin = new QSpinBox(this);
    m_countSpin->setRange(1, 4);
    m_countSpin->setValue(2);
    countRow->addWidget(new QLabel(i18nText("ids_count"), this));
    countRow->addWidget(m_countSpin);
    layout->addLayout(countRow);

    m_typeList = new QListWidget(this);
    m_typeList->setSpacing(4);
    layout->addWidget(m_typeList);

    auto *buttons = new QHBoxLayout;
    auto *defaults = new QPushButton(i18nText("ids_default"), this);
    auto *cancel = new QPushButton(i18nText("ids_cancel"), this);
    auto *ok = new QPushButton(i18nText("ids_ok"), this);
    defaults->setObjectName(QStringLiteral("defaultButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setObjectName(QStringLiteral("okButton"));
    buttons->addStretch();
    buttons->addWidget(defaults);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::released, this, &KvProjectOptionDlg::onAccept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(defaults, &QPushButton::released, this, &KvProjectOptionDlg::onClickBtnDefault);
    connect(m_countSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KvProjectOptionDlg::onCountChanged);

    // The spin box got its value before the connection was made, so the first rows come from this
    // direct call.
    onCountChanged(2);
}

QColor KvProjectOptionDlg::buttonColor(const QPushButton *button)
{
    return button ? button->property(ColourProperty).value<QColor>() : QColor();
}

void KvProjectOptionDlg::setButtonColor(QPushButton *button, const QColor &colour)
{
    if (!button || !colour.isValid())
        return;
    // The property is the value that buttonColor returns; the style sheet only shows it.
    button->setProperty(ColourProperty, colour);
    button->setStyleSheet(QStringLiteral("background-color:%1; border:1px solid gray;")
                              .arg(colour.name(QColor::HexRgb)));
}

QLineEdit *KvProjectOptionDlg::rowEdit(int row) const
{
    QListWidgetItem *item = m_typeList->item(row);
    QWidget *w = item ? m_typeList->itemWidget(item) : nullptr;
    return w ? w->findChild<QLineEdit *>() : nullptr;
}

QPushButton *KvProjectOptionDlg::rowButton(int row) const
{
    QListWidgetItem *item = m_typeList->item(row);
    QWidget *w = item ? m_typeList->itemWidget(item) : nullptr;
    return w ? w->findChild<QPushButton *>() : nullptr;
}

void KvProjectOptionDlg::suggest(QLineEdit *edit, QPushButton *button, int i, int count,
                                 bool colourAll)
{
    // The test for the last row comes before the one for row 1: with a count of 1, row 1 is "N/A"
    // and there is no NG row.
    if (i == 0) {
        edit->setPlaceholderText(QStringLiteral("PASS"));
        setButtonColor(button, Qt::green);
    } else if (i == count) {
        edit->setText(QStringLiteral("N/A"));
        edit->setEnabled(false);
        setButtonColor(button, NotApplicable);
    } else if (i == 1) {
        edit->setPlaceholderText(QStringLiteral("NG"));
        setButtonColor(button, Qt::red);
    } else if (colourAll) {
        // Further rows start green when they are made; with colourAll false they keep their
        // colour.
        setButtonColor(button, Qt::green);
    }
}

void KvProjectOptionDlg::appendRow(int index, int count)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 2, 4, 2);
    auto *edit = new QLineEdit(row);
    auto *button = new QPushButton(row);
    button->setFixedSize(24, 24);
    h->addWidget(new QLabel(i18nFormat("ids_typeno", {QString::number(index + 1)}), row));
    h->addWidget(edit);
    h->addWidget(button);
    suggest(edit, button, index, count, true);
    // The lambda holds the button's pointer; the connection ends with the button, so a deleted row
    // leaves no call behind.
    connect(button, &QPushButton::clicked, this, [this, button] { pickColor(button); });
    // Construction with the list as parent appends the item, which must be in the list before
    // setItemWidget; the size hint makes room for the row widget.
    auto *item = new QListWidgetItem(m_typeList);
    item->setSizeHint(row->sizeHint());
    m_typeList->setItemWidget(item, row);
}

void KvProjectOptionDlg::onCountChanged(int count)
{
    // The last row is always "N/A": it goes first and comes back at the end.
    if (m_typeList->count() > 0)
        delete m_typeList->takeItem(m_typeList->count() - 1);
    // takeItem hands over ownership, hence the delete. From 4 to 1 the list goes from 5 rows to 4,
    // then 1, then 2; from 2 to 4 it goes from 3 to 2, then 5.
    while (m_typeList->count() > count)
        delete m_typeList->takeItem(m_typeList->count() - 1);
    while (m_typeList->count() < count + 1)
        appendRow(m_typeList->count(), count);
}

void KvProjectOptionDlg::pickColor(QPushButton *button)
{
    const QColor chosen =
        QColorDialog::getColor(buttonColor(button), this, i18nText("IDD_CHANNEL.tl"));
    // A cancelled dialog returns an invalid colour, which leaves the button as it was.
    if (chosen.isValid())
        setButtonColor(button, chosen);
}

void KvProjectOptionDlg::onAccept()
{
    m_projectName = m_nameEdit->text();
    m_typeColours.clear();
    for (int i = 0; i < m_typeList->count(); ++i) {
        QLineEdit *edit = rowEdit(i);
        QPushButton *button = rowButton(i);
        if (!edit || !button)
            continue;
        // A blank row counts as its placeholder, so row 0 gives PASS without typing. When two rows
        // have the same name, the later row's colour stays.
        const QString name = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
        m_typeColours[name] = buttonColor(button);
    }
    accept();
}

void KvProjectOptionDlg::onClickBtnDefault()
{
    m_nameEdit->clear();
    // A changed value runs onCountChanged before setValue returns, so the loop meets the final
    // rows; an unchanged 2 sends no signal, and the loop alone resets them.
    m_countSpin->setValue(2);
    const int count = m_countSpin->value();
    for (int i = 0; i < m_typeList->count(); ++i) {
        QLineEdit *edit = rowEdit(i);
        if (!edit)
            continue;
        edit->clear();
        suggest(edit, rowButton(i), i, count, false);
    }
}
