#include "panels/hotplugdecision.h"

#include <algorithm>

bool openCameraGone(const QList<KVCamList> &before, const QList<KVCamList> &after,
                    const KVCamList &open)
{
    if (after.isEmpty())
        return true;
    if (after.size() < before.size())
        return std::none_of(after.begin(), after.end(), [&open](const KVCamList &row) {
            return row.kind == open.kind && row.name == open.name;
        });
    return before.size() == 1 && after.size() == 1 && after.front().kind == CameraKindNone &&
           before.front().kind != CameraKindNone;
}
