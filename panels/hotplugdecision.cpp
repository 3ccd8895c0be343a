#include "panels/hotplugdecision.h"

#include <algorithm>

bool isListed(const QList<KVCamList> &rows, const KVCamList &item)
{
    return std::any_of(rows.begin(), rows.end(), [&item](const KVCamList &row) {
        return row.kind == item.kind && row.name == item.name;
    });
}

bool openCameraGone(const QList<KVCamList> &before, const QList<KVCamList> &after,
                    const KVCamList &open)
{
    if (after.isEmpty())
        return true;
    if (after.size() < before.size())
        return !isListed(after, open);
    return before.size() == 1 && after.size() == 1 && after.front().kind == CameraKindNone &&
           before.front().kind != CameraKindNone;
}
