#pragma once

#include "canvas/kvview.h"

// Base of the two views that show a running processing session's result
// (depth of field, stitching). A result counts as unsaved until it has been
// saved once, and modified while its measurements can be undone; closing the
// view ends a running session before anything else.
class KvProView : public KvView
{
    Q_OBJECT
public:
    explicit KvProView(QWidget *parent = nullptr);

    eViewType viewType() override { return ViewProcess; }
    bool isLive() override { return false; }
    bool canKeepLayers() override { return true; }
    bool isModified() override;
    QString resolutionText() override;
    QImage image() override;
    bool save(const QString &path, const bool &withLayer) override;
    // Stopping ends the session's live part (sessionStopped) and resets the
    // advanced bar.
    void setRunning(bool running) override;
    // setRunning(false) first; then, when asked, the save dialog (false when that
    // was cancelled or the save failed).
    bool closeView(bool save) override;

    bool saved() const { return m_saved; }

protected:
    // What the session's canvas does when no live frames follow.
    virtual void sessionStopped() = 0;

    bool m_saved = false;
};
