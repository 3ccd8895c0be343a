#pragma once

#include "panels/kvcamlist.h"

#include <QList>

// Whether a row of the item's kind is the item's device: the same device id, or,
// where a row carries no id, the same name.
bool isListed(const QList<KVCamList> &rows, const KVCamList &item);

// Whether the open camera, built from the row open, vanished at a device change, by
// the list after it (a whole enumeration of every kind): when no row of the open
// camera's kind is its device any more. Another camera of the same model (the same
// name, another id) or of the same name but another kind may still be listed, and a
// removal that comes with an arrival is seen too.
bool openCameraGone(const QList<KVCamList> &after, const KVCamList &open);
