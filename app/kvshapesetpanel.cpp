/*
 * Edits the drawing defaults of the shape types in a tree whose first row holds the edge-snapping
 * settings. m_defaults is the working list: setDefaults or the default button fills it and shows
 * it in the editors, and onTreeItemChanged copies an edited row back. m_items and m_defaults are
 * both indexed by shape type. The edge settings have no such copy and live in their widgets, where
 * autoEdge reads them.
 */
#include "app/kvshapesetpanel.h"

#include "app/proptreeitem.h"
#include "app/shellsettings.h"
#include "base/i18n.h"
#include "canvas/measureunits.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One line of the auto-edge box: a caption, a stretch, the editor(s).
void addEdgeLine(QVBoxLayout *lines, QWidget *box, const QString &caption,
                 std::initializer_list<QWidget *> editors)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, box));
    row->addStretch(1);
    for (QWidget *w : editors)
        row->addWidget(w);
    lines->addLayout(row);
}

} // namespace

ShapeDefaults KvShapeSetPanel::builtIn(int type)
{
    ShellSettingsContext context;
    // Shape colours reach ShellSettings through this callback; the other context members keep
    // their defaults.
    context.defaultShapeColor = [](int t) { return defaultShapeColor(t); };
    return ShellSettings::builtInShapeDefaults(type, context);
}

KvShapeSetPanel::KvShapeSetPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(i18nText("IDD_PROP.set"), this));
    auto *restore = new QPushButton(i18nText("ids_default"), this);
    restore->setObjectName(QStringLiteral("defaultButton"));
    connect(restore, &QPushButton::clicked, this, &KvShapeSetPanel::onDefBtnClicked);
    top->addWidget(restore);
    top->addStretch(1);
    layout->addLayout(top);

    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree);

    // Row 0: edge snapping.
    auto *autoRow = new QTreeWidgetItem(m_tree, {i18nText("ids_auto")});
    auto *autoChild = new QTreeWidgetItem(autoRow);
    // Made without a parent because setItemWidget below hands it to the tree, which then owns it.
    auto *box = new QFrame;
    box->setFrameShape(QFrame::StyledPanel);
    auto *lines = new QVBoxLayout(box);
    m_enable = new QCheckBox(i18nText("ids_en"), box);
    m_prediction = new QCheckBox(i18nText("ids_en"), box);
    m_radius = new QSpinBox(box);
    m_radius->setRange(1, 50);
    m_radius->setValue(30);
    addEdgeLine(lines, box, i18nText("ids_autoedge"), {m_enable});
    addEdgeLine(lines, box, i18nText("ids_autoedge") + i18nText("ids_targetdisplay"),
                {m_prediction});
    addEdgeLine(lines, box, i18nText("ids_autoedge") + i18nText("ids_radius"),
                {m_radius, new QLabel(i18nText("ids_px"), box)});
    m_tree->setItemWidget(autoChild, 0, box);
    connect(m_enable, &QCheckBox::toggled, this, [this](bool on) {
        m_prediction->setEnabled(on);
        m_radius->setEnabled(on);
    });
    // The check box starts unchecked and toggled reports changes only, so the first disabled state
    // is set by hand.
    m_prediction->setEnabled(false);
    m_radius->setEnabled(false);

    // Rows 1 to 25: the shape types.
    for (int t = 0; t < shapeTypeCount; ++t) {
        auto *row = new QTreeWidgetItem(m_tree, {shapeTypeName(t)});
        auto *child = new QTreeWidgetItem(row);
        // Placeholder values, shown until showEntry fills the editor.
        auto *editor = new PropTreeItem(0, QColor(Qt::red), 0, QColor(Qt::red));
        m_tree->setItemWidget(child, 0, editor);
        connect(editor, &PropTreeItem::treeItemChanged, this, &KvShapeSetPanel::onTreeItemChanged);
        m_items.append(editor);
    }
    m_tree->expandAll();
}

void KvShapeSetPanel::showEntry(int type, const ShapeDefaults &d)
{
    PropTreeItem *editor = m_items.at(type);
    // The slot copies all four properties, so a signal from the first setter would write the old
    // colours and style into m_defaults. From onDefBtnClicked, `d` refers to that same entry, and
    // the setters that follow would then show the old values. Reconnecting afterwards leaves
    // exactly one connection.
    disconnect(editor, &PropTreeItem::treeItemChanged, this, &KvShapeSetPanel::onTreeItemChanged);
    editor->setLineWidth(d.lineWidth);
    editor->setLineColor(d.lineColor);
    editor->setLineStyle(d.lineStyle);
    editor->setLabelColor(d.labelColor);
    connect(editor, &PropTreeItem::treeItemChanged, this, &KvShapeSetPanel::onTreeItemChanged);
}

void KvShapeSetPanel::setDefaults(const QList<ShapeDefaults> &defaults)
{
    m_defaults = defaults;
    // A short list leaves the remaining editors as they were. With 10 entries, types 0 to 9 are
    // shown, and an edit of type 12 is dropped by onTreeItemChanged because m_defaults has no such
    // entry.
    for (int t = 0; t < shapeTypeCount && t < defaults.size(); ++t)
        showEntry(t, defaults.at(t));
}

void KvShapeSetPanel::onDefBtnClicked()
{
    // Rebuilt from nothing, so afterwards each type has an entry even if the list set before was
    // short. The edge-snapping row is not reset.
    m_defaults.clear();
    for (int t = 0; t < shapeTypeCount; ++t) {
        m_defaults.append(builtIn(t));
        showEntry(t, m_defaults.last());
    }
}

void KvShapeSetPanel::onTreeItemChanged()
{
    // The editor's position is its shape type. A direct call has no sender, so the lookup gives -1
    // and nothing is stored.
    const int t = m_items.indexOf(qobject_cast<PropTreeItem *>(sender()));
    if (t < 0 || t >= m_defaults.size())
        return;
    ShapeDefaults &d = m_defaults[t];
    const PropTreeItem *editor = m_items.at(t);
    d.lineWidth = editor->lineWidth();
    d.lineColor = editor->lineColor();
    d.lineStyle = editor->lineStyle();
    d.labelColor = editor->labelColor();
}

AutoEdgeSettings KvShapeSetPanel::autoEdge() const
{
    // The prediction and radius are reported even while snapping is off, so switching it off does
    // not lose them.
    return AutoEdgeSettings{m_enable->isChecked(), m_prediction->isChecked(), m_radius->value()};
}

void KvShapeSetPanel::setAutoEdge(const AutoEdgeSettings &settings)
{
    // setChecked signals only on a change, so the two editors are enabled or disabled explicitly
    // as well. The radius box clamps to 1 to 50: a stored 80 comes back from autoEdge as 50.
    m_enable->setChecked(settings.enable);
    m_prediction->setEnabled(settings.enable);
    m_radius->setEnabled(settings.enable);
    m_prediction->setChecked(settings.prediction);
    m_radius->setValue(settings.radius);
}
