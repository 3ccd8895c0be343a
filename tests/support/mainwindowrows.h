#pragma once

#include "app/mainwindow.h"
#include "canvas/kvvideoview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvlabel.h"

#include <QList>

// The rows of the main window's camera list that are still listed (cleared rows
// wait for deletion).
inline QList<KvLabel *> cameraRows(MainWindow &w)
{
    QList<KvLabel *> rows;
    for (KvLabel *label : w.ctrlPanel->cameraList()->findChildren<KvLabel *>())
        if (!label->isHidden())
            rows << label;
    return rows;
}

// The current view when it is a live view.
inline KvVideoView *liveView(MainWindow &w)
{
    return qobject_cast<KvVideoView *>(w.currentView);
}
