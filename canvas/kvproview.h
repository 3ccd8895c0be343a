#pragma once

#include "canvas/kvview.h"

// Base of the two views that show a running processing session's result
// (depth of field, stitching). A result counts as unsaved until it has been
// saved once; closing the view ends a running session before anything else.
class KvProView : public KvView
{
    Q_OBJECT
public:
    explicit KvProView(QWidget *parent = nullptr);

    eViewType viewType() override { return ViewProcess; }
    bool isLive() override { return false; }
    bool canKeepLayers() override { return true; }
    bool isModified() override;
    // setRunning(false) first; then, when asked, the save dialog (false when that
    // was cancelled or the save failed).
    bool closeView(bool save) override;

    bool saved() const { return m_saved; }

protected:
    bool m_saved = false;
};
