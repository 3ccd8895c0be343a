/*
 * Builds the measurement tool bar from a static table and turns user input into signals. Each
 * table entry becomes one checkable action in an exclusive group; a click reaches onActionClicked,
 * which emits the action's current tool id. The combos forward their index changes whether the
 * user or a setter caused them, while the layer button first flips its own state and then reports
 * it. The bar starts disabled, and its owner has to enable it.
 */
#include "canvas/kvmeasurebar.h"

#include "base/appglobals.h"
#include "base/i18n.h"
#include "canvas/kvaction.h"
#include "canvas/measureunits.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QIcon>
#include <QToolButton>
#include <QVector>

namespace {
// One tool button: its key, its icon, and the ids of its tools with their icons
// (one entry: a plain tool; more: a family with a drop-down, the first chosen).
struct ToolEntry
{
    const char *key;
    const char *icon;
    QVector<eActType> ids;
    QVector<const char *> icons;
};

// Order matters here: the bar shows the tools in this order, and the select tool has to stay first
// because the constructor sets it apart and resetToSelect checks the first action. Each eActType
// value from 0 to 23 stands in exactly one entry, which is what lets toolAction find a button for
// every tool.
const QVector<ToolEntry> &toolTable()
{
    static const QVector<ToolEntry> table = {
        {"ids_toolbarselect", "select.svg", {BarSelect}, {}},
        {"ids_point", "point.svg", {BarPoint}, {}},
        {"ids_arrow", "arrow.svg", {BarArrow}, {}},
        {"ids_angle", "angle.svg", {BarAngle1, BarAngle2}, {"angle1.svg", "angle2.svg"}},
        {"ids_line",
         "arbline.svg",
         {BarLine, BarHLine, BarVLine},
         {"arbline.svg", "hline.svg", "vline.svg"}},
        {"ids_parallel",
         "parallel.svg",
         {BarParallel, BarTwoParallel},
         {"parallel.svg", "twoParallel.svg"}},
        {"ids_vertical",
         "vtline.svg",
         {BarVertical2, BarVertical1},
         {"vtline2.svg", "vtline1.svg"}},
        {"ids_arc", "arc.svg", {BarArc}, {}},
        {"ids_curve", "curve.svg", {BarCurve}, {}},
        {"ids_rect", "rectangle.svg", {BarRect}, {}},
        {"ids_ellipse", "ellipse.svg", {BarEllipse}, {}},
        {"ids_circle",
         "circle.svg",
         {BarCircle1, BarCircle2, BarCircle3},
         {"circle1.svg", "circle2.svg", "circle3.svg"}},
        {"ids_twocircles",
         "twoCircles.svg",
         {BarTwoCircles1, BarTwoCircles2},
         {"twoCircles1.svg", "twoCircles2.svg"}},
        {"ids_annulus", "annulus.svg", {BarAnnulus}, {}},
        {"ids_polygon", "polygon.svg", {BarPolygon}, {}},
        {"ids_text", "text.svg", {BarText}, {}},
    };
    return table;
}

QIcon measureIcon(const char *name)
{
    return QIcon(QStringLiteral(":/images/measure/") + QLatin1String(name));
}

// Forces an index into the combo's range: with 4 entries, -1 becomes 0 and 9 becomes 3. An empty
// combo yields -1, which Qt takes as no selection.
int clampIndex(const QComboBox *combo, int index)
{
    return qMin(combo->count() - 1, qMax(index, 0));
}

KvAction *makeToolAction(const ToolEntry &entry, QObject *parent)
{
    KvAction *action = nullptr;
    if (entry.ids.size() > 1) {
        QList<int> ids;
        QList<QIcon> icons;
        // ids and icons are parallel lists: the icon at position i belongs to the tool at position
        // i, so a new variant needs an entry in both. Plain tools leave icons empty because this
        // loop runs for families only.
        for (int i = 0; i < entry.ids.size(); ++i) {
            ids << int(entry.ids.at(i));
            icons << measureIcon(entry.icons.value(i));
        }
        action = new KvAction(ids.first(), ids, icons, parent);
    } else {
        action = new KvAction(int(entry.ids.first()), parent);
    }
    action->setIcon(measureIcon(entry.icon));
    action->setText(i18nText(entry.key));
    action->setCheckable(true);
    return action;
}
} // namespace

KvMeasureBar::KvMeasureBar(QWidget *parent) : QToolBar(parent)
{
    // Registration lets eActType arguments travel through queued connections.
    qRegisterMetaType<eActType>();
    // QMainWindow identifies tool bars by object name when it saves and restores its state.
    setObjectName(QStringLiteral("measureBar"));
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
    setIconSize(QSize(toolIconSize, toolIconSize));

    m_tools = new QActionGroup(this);
    m_tools->setExclusive(true);
    QList<QAction *> tools;
    for (const ToolEntry &entry : toolTable())
        tools.append(m_tools->addAction(makeToolAction(entry, m_tools)));

    m_scaleBarAction = new QAction(measureIcon("scalebar.svg"), i18nText("ids_scalebar"), this);
    m_calibrationAction =
        new QAction(measureIcon("calibration.svg"), i18nText("ids_calibrate"), this);
    // Icon and text come from applyLayerLook below, which needs the action to exist.
    m_layerAction = new QAction(this);
    m_exportAction = new QAction(measureIcon("export.svg"), i18nText("ids_exportcsv"), this);
    m_exportAction->setEnabled(false);
    m_deleteAllAction =
        new QAction(measureIcon("delete.svg"), i18nText("IDD_LAYER_DELETE.tl"), this);
    m_deleteAllAction->setEnabled(false);
    applyLayerLook();

    m_unitCombo = new QComboBox(this);
    m_unitCombo->setToolTip(i18nText("ids_unit"));
    m_unitCombo->addItem(i18nText("ids_pixel"));
    m_unitCombo->addItems(lengthUnitEntries(QString()));

    m_magnifyCombo = new QComboBox(this);
    m_magnifyCombo->setToolTip(i18nText("ids_beilv"));
    m_magnifyCombo->setFixedWidth(dpiScale(90));
    m_magnifyCombo->addItem(QStringLiteral("NA"));

    addWidget(m_unitCombo);
    addWidget(m_magnifyCombo);
    addSeparator();
    addAction(tools.first());
    addSeparator();
    for (int i = 1; i < tools.size(); ++i) {
        // The tool button is created by addAction, so widgetForAction can find it only afterwards.
        addAction(tools.at(i));
        // A family opens its drop-down from the arrow beside the button; the
        // button itself chooses the variant shown.
        if (tools.at(i)->menu())
            if (auto *button = qobject_cast<QToolButton *>(widgetForAction(tools.at(i))))
                button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    addAction(m_scaleBarAction);
    addSeparator();
    addAction(m_calibrationAction);
    addSeparator();
    addAction(m_layerAction);
    addAction(m_exportAction);
    addAction(m_deleteAllAction);
    addSeparator();

    // Connected after the combos are filled: the first item added moves the index from -1 to 0,
    // which would otherwise be emitted as a change during construction.
    connect(m_unitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvMeasureBar::curUnitChanged);
    connect(m_magnifyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvMeasureBar::curMagnifyChanged);
    // triggered fires when an action is activated, not when code calls setChecked, so
    // resetToSelect emits no clicked signal.
    connect(m_tools, &QActionGroup::triggered, this, &KvMeasureBar::onActionClicked);
    connect(m_layerAction, &QAction::triggered, this, &KvMeasureBar::onLayerClicked);
    connect(m_scaleBarAction, &QAction::triggered, this, &KvMeasureBar::scaleBarClicked);
    connect(m_calibrationAction, &QAction::triggered, this, &KvMeasureBar::calibrationClicked);
    connect(m_exportAction, &QAction::triggered, this, &KvMeasureBar::exportClicked);
    connect(m_deleteAllAction, &QAction::triggered, this, &KvMeasureBar::deleteAllClicked);

    // While the bar is disabled its child widgets stay disabled too, so setToolsEnabled(true)
    // alone does not make the combos usable.
    setEnabled(false);
}

// A changed index is emitted as curUnitChanged, just as when the user picks it; setting the
// present index again emits nothing.
void KvMeasureBar::setUnitIndex(int index)
{
    m_unitCombo->setCurrentIndex(clampIndex(m_unitCombo, index));
}

void KvMeasureBar::setMagnifyIndex(int index)
{
    m_magnifyCombo->setCurrentIndex(clampIndex(m_magnifyCombo, index));
}

int KvMeasureBar::unitIndex() const
{
    return m_unitCombo->currentIndex();
}

int KvMeasureBar::magnifyIndex() const
{
    return m_magnifyCombo->currentIndex();
}

// Rebuilds the list and keeps the selection by position, not by name. Entry 0 is "NA", so
// calibration i sits at index i + 1. If index 3 was chosen and one calibration remains, the two
// entries clamp it to 1. The combo stays connected meanwhile, so curMagnifyChanged also reports
// the steps in between: -1 on clearing and 0 when "NA" is added.
void KvMeasureBar::setCalibrations(const QList<Calibration> &calibrations)
{
    const int previous = m_magnifyCombo->currentIndex();
    m_magnifyCombo->clear();
    m_magnifyCombo->addItem(QStringLiteral("NA"));
    for (const Calibration &c : calibrations)
        m_magnifyCombo->addItem(c.magnification);
    m_magnifyCombo->setCurrentIndex(clampIndex(m_magnifyCombo, previous));
}

// Sets the mode without emitting saveWithLayer; only a click on the button does that.
void KvMeasureBar::setLayerMode(bool withLayer)
{
    m_withLayer = withLayer;
    applyLayerLook();
}

// The button names the mode in force, not the one a click would switch to.
void KvMeasureBar::applyLayerLook()
{
    m_layerAction->setIcon(measureIcon(m_withLayer ? "layernorm.svg" : "layerburn.svg"));
    m_layerAction->setText(m_withLayer ? QStringLiteral("Layer Mode")
                                       : QStringLiteral("Burn Mode"));
}

// Covers the layer button as well, although the constructor disables only export and delete all.
void KvMeasureBar::setShapeActionsEnabled(bool enabled)
{
    m_exportAction->setEnabled(enabled);
    m_deleteAllAction->setEnabled(enabled);
    m_layerAction->setEnabled(enabled);
}

void KvMeasureBar::setToolsEnabled(bool enabled)
{
    for (QAction *action : m_tools->actions())
        action->setEnabled(enabled);
    m_scaleBarAction->setEnabled(enabled);
    m_calibrationAction->setEnabled(enabled);
    m_unitCombo->setEnabled(enabled);
    m_magnifyCombo->setEnabled(enabled);
}

void KvMeasureBar::resetToSelect()
{
    m_tools->actions().first()->setChecked(true);
}

// Checks an action's own id first, then the ids of its drop-down entries. BarHLine therefore finds
// the line family's button even while another variant is chosen. The cast relies on every entry
// being a KvAction.
KvAction *KvMeasureBar::toolAction(eActType id) const
{
    for (QAction *a : m_tools->actions()) {
        auto *action = qobject_cast<KvAction *>(a);
        if (!action)
            continue;
        if (action->id() == int(id))
            return action;
        for (QAction *e : action->entries())
            if (static_cast<KvAction *>(e)->id() == int(id))
                return action;
    }
    return nullptr;
}

// For a family, id() is that of the variant chosen last, so one button can emit different tools.
void KvMeasureBar::onActionClicked(QAction *action)
{
    if (auto *tool = qobject_cast<KvAction *>(action))
        emit clicked(eActType(tool->id()));
}

void KvMeasureBar::onLayerClicked()
{
    m_withLayer = !m_withLayer;
    applyLayerLook();
    emit saveWithLayer(m_withLayer);
}
