#pragma once

#include "panels/kvcamlist.h"
#include "panels/kvpanel.h"

#include <QList>

#include <functional>

class QVBoxLayout;

// The camera list: one clickable row per camera found, each followed by a separator
// line, or the single no-device row. The list knows nothing of cameras; the control
// panel fills it (refresh) and opens the camera of the item a click hands back.
class KvCamListPanel : public KvPanel
{
    Q_OBJECT
public:
    explicit KvCamListPanel(QWidget *parent = nullptr);

    // Adds a row unless one of the same kind and name is listed.
    void addCamera(const QString &name, int kind, int index);
    // Removes every row. The row labels are deleted later: this may run from a
    // handler of a click on one of them.
    void clearCameras();
    QList<KVCamList> cameraItems() const { return m_items; }

    // A source of rows of one kind of camera, in enumeration order.
    using RowSource = std::function<QList<KVCamList>()>;
    // clear; the rows of each source in order; the "ids_nodevice" row when none.
    void refresh(const QList<RowSource> &sources);

signals:
    void camClicked(const KVCamList &item);
    void rightClicked(const QPoint &pos, const KVCamList &item);

public slots:
    void onCamClicked(int row);
    void onRightClicked(const QPoint &pos, int index);

protected:
    void initTitle() override;
    void initUI() override;

private:
    void addSeparator();

    QWidget *m_parent;
    QVBoxLayout *m_rows = nullptr;
    QList<KVCamList> m_items;
};
