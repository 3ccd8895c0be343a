#pragma once

#include "canvas/kvimageview.h"
#include "canvas/kvmeasuremanager.h"
#include "canvas/kvtabwidget.h"
#include "canvas/kvvideoview.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvctrlpanelhost.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <memory>

// A shell for the control panel: real views in a real tab widget, added as the main
// window adds them (a tab of an existing title or a null view is refused), with the
// calibration and stage state the test sets, recording the bar and status requests.
class FakeCtrlPanelHost : public KvCtrlPanelHost
{
public:
    FakeCtrlPanelHost() : tabs(std::make_unique<KvTabWidget>()) {}

    std::unique_ptr<KvTabWidget> tabs;
    // The control panel whose views these are (their close reaches it).
    KvCtrlPanel *panel = nullptr;
    Calibration calibration;
    bool stageConnected = false;
    bool makesViews = true;
    QStringList autoCaptureFiles; // handed out front first
    bool withLayer = true;

    // What the control panel asked of the shell.
    struct Records
    {
        QList<bool> advBar;
        QList<bool> oemBar;
        QList<bool> autoCapAction;
        QList<bool> panelTimedCapture;
        QStringList statusMessages;
        QStringList failedSaves;
        QList<QImage> multiTriggers;
        int reLayouts = 0;
        int statusRefreshes = 0;
        int closedViews = 0;
    };
    Records asked;

    KvVideoView *newVideoView() override
    {
        return makesViews ? new KvVideoView(tabs.get()) : nullptr;
    }
    KvImageView *newImageView() override
    {
        return makesViews ? new KvImageView(true, tabs.get()) : nullptr;
    }
    bool addViewTab(KvView *view, const QString &title, int width, int height, double resolution,
                    bool makeCurrent, int imageFormat) override
    {
        if (!view)
            return false;
        for (int i = 0; i < tabs->count(); ++i)
            if (!title.isEmpty() && tabs->tabText(i) == title)
                return false;
        // As the main window does: a closed view tells the control panel.
        if (panel)
            QObject::connect(view, &KvView::close, panel, &KvCtrlPanel::onViewClosed);
        view->initCanvas(width, height, imageFormat);
        if (KvMeasureManager *manager = view->measureManager())
            manager->resolution = resolution;
        const int index = tabs->addTab(view, title.isEmpty() ? QStringLiteral("image") : title);
        if (makeCurrent)
            tabs->setCurrentIndex(index);
        return true;
    }
    // Closes the tab as the main window's tab widget does: the view reports its close.
    bool closeVideoView(KvView *view) override
    {
        const int index = tabs->indexOf(view);
        if (index < 0)
            return false;
        ++asked.closedViews;
        tabs->removeTab(index);
        view->closeView(false);
        delete view;
        return true;
    }
    KvView *currentView() override { return tabs->viewAt(tabs->currentIndex()); }
    KvView *firstVideoView() override
    {
        for (int i = 0; i < tabs->count(); ++i)
            if (KvView *v = tabs->viewAt(i))
                if (v->viewType() == ViewVideo)
                    return v;
        return nullptr;
    }
    Calibration currentCalibration() override { return calibration; }
    bool measureWithLayer() const override { return withLayer; }
    QString nextAutoCaptureFile() override
    {
        return autoCaptureFiles.isEmpty() ? QString() : autoCaptureFiles.takeFirst();
    }
    void showStatusMessage(const QString &text) override { asked.statusMessages << text; }
    void reportSaveFailed(const QString &path) override { asked.failedSaves << path; }
    void resetAdvBar(bool enabled) override { asked.advBar << enabled; }
    void resetOemBar(bool enabled) override { asked.oemBar << enabled; }
    void setAutoCapActionEnabled(bool enabled) override { asked.autoCapAction << enabled; }
    void setPanelTimedCapture(bool on) override { asked.panelTimedCapture << on; }
    void updateStatusItems() override { ++asked.statusRefreshes; }
    void reLayoutActions() override { ++asked.reLayouts; }
    void onMultiTrigger(const QImage &image) override { asked.multiTriggers << image; }
    bool isStageConnected() override { return stageConnected; }
};
