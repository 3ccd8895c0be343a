/*
 * Keeps a list of camera items and a column of labels in step, so that a click on a label can be
 * answered with its item. refresh empties both, then appends the rows of each source in turn, and
 * falls back to a single no-device row. Clicks come back as a position in the item list, are
 * checked against its bounds and go out again as a signal carrying the item.
 */
#include "panels/kvcamlistpanel.h"

#include "base/i18n.h"
#include "panels/kvlabel.h"

#include <QFrame>
#include <QLayout>
#include <QVBoxLayout>

KvCamListPanel::KvCamListPanel(QWidget *parent) : KvPanel(parent), m_parent(parent)
{
    // Registered by name so that the type can also travel through queued signal connections.
    qRegisterMetaType<KVCamList>("KVCamList");
    init();
}

void KvCamListPanel::initTitle()
{
    makeTitle("camera", "ids_cameralist", m_parent);
}

void KvCamListPanel::initUI()
{
    m_rows = new QVBoxLayout;
    addSeparator();
    setContent(m_rows);
}

void KvCamListPanel::addSeparator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_rows->addWidget(line);
}

void KvCamListPanel::addCamera(const QString &name, int kind, int index)
{
    for (const KVCamList &item : qAsConst(m_items))
        if (item.kind == kind && item.name == name)
            return;
    m_items.append(KVCamList{kind, name, index, QString()});
    // The label gets its position in m_items, not the device index, so the append must come first:
    // the third row carries 2, whatever its index.
    auto *label = new KvLabel(name, kind, m_items.size() - 1);
    m_rows->addWidget(label);
    addSeparator();
    connect(label, &KvLabel::onCamClicked, this, &KvCamListPanel::onCamClicked);
    connect(label, &KvLabel::onRightClicked, this, &KvCamListPanel::onRightClicked);
}

namespace {
void emptyLayout(QLayout *layout, QObject *receiver)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A nested layout is its own layout item, so it is emptied first and then freed by the
        // delete below.
        if (QLayout *inner = item->layout()) {
            emptyLayout(inner, receiver);
        } else if (QWidget *w = item->widget()) {
            // Still on the stack when a click on this row cleared the list.
            QObject::disconnect(w, nullptr, receiver, nullptr);
            // Deletion waits for the event loop, and a widget taken out of its layout would
            // otherwise stay visible until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over ownership of the item; deleting a widget's item does not delete the
        // widget.
        delete item;
    }
}
} // namespace

void KvCamListPanel::clearCameras()
{
    emptyLayout(m_rows, this);
    // Restores the line above the first row that initUI also adds.
    addSeparator();
    m_items.clear();
}

void KvCamListPanel::refresh(const QList<RowSource> &sources)
{
    clearCameras();
    for (const RowSource &source : sources) {
        // Calling an empty std::function would throw, so such a source is skipped.
        if (!source)
            continue;
        for (const KVCamList &item : source())
            addCamera(item.name, item.kind, item.index);
    }
    if (m_items.isEmpty())
        addCamera(i18nText("ids_nodevice"), CameraKindNone, 0);
}

// Copies are emitted: a receiver may rebuild the list, which frees its items while
// later receivers still read the one handed to them.
void KvCamListPanel::onCamClicked(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    const KVCamList item = m_items.at(row);
    emit camClicked(item);
}

void KvCamListPanel::onRightClicked(const QPoint &pos, int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const KVCamList item = m_items.at(index);
    emit rightClicked(pos, item);
}
