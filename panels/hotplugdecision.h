#pragma once

#include "panels/kvcamlist.h"

#include <QList>

// Whether the open camera, built from the row open, vanished between the camera list
// before a device change and the list after it: when no row is left; when fewer rows
// are listed and no row of the open camera's kind carries its name any more (another
// camera of the same name but another kind may still be listed); or when the single
// row became the no-device row. A removal and an arrival at once (the same number of
// rows) is not seen here; the camera's own error events report that case.
// Whether a row of the item's kind carries its name.
bool isListed(const QList<KVCamList> &rows, const KVCamList &item);

bool openCameraGone(const QList<KVCamList> &before, const QList<KVCamList> &after,
                    const KVCamList &open);
