#include "panels/hotplugdecision.h"

#include <algorithm>

bool isListed(const QList<KVCamList> &rows, const KVCamList &item)
{
    return std::any_of(rows.begin(), rows.end(), [&item](const KVCamList &row) {
        if (row.kind != item.kind)
            return false;
        if (!row.id.isEmpty() && !item.id.isEmpty())
            return row.id == item.id;
        return row.name == item.name;
    });
}

bool openCameraGone(const QList<KVCamList> &after, const KVCamList &open)
{
    // The list after a device change is a whole enumeration of every kind: a camera
    // whose row is not in it has gone, whatever else arrived at the same time (a
    // count of rows misses a removal that comes with an arrival).
    return !isListed(after, open);
}
