#pragma once

#include "canvas/kvproview.h"

#include <memory>

class HVistraStitchWrapper;
class KvStitchWidget;

// The view of a stitching session: a KvStitchWidget that grows with the
// panorama. While the session runs the view fits a quarter of the panorama and
// its zoom and scroll changes are read at the next progress report; in track
// mode the scroll bars are hidden and follow the frame.
class KvStitchView : public KvProView
{
    Q_OBJECT
public:
    explicit KvStitchView(QWidget *parent = nullptr);
    ~KvStitchView() override;

    KvStitchWidget *canvas() const { return m_canvas; }

    // The canvas's share of the session (the one it held is released).
    void setStitchSession(std::shared_ptr<HVistraStitchWrapper> session);
    void showStitchProgress(void *outData, int outW, int outH, int curW, int curH, int posX,
                            int posY, int quality, float sharpness, int bupdate, int bsize);

    void initCanvas(int width, int height, int format) override;
    void showSdkImage(ZenoImagePtr record) override;
    void showFrame(void *data, int width, int height) override;
    QSize contentSize() override;

protected:
    // While the session runs, the visible part is read at the next progress report.
    void canvasViewChanged() override;
    void sessionStopped() override;

private slots:
    void onCanvasSizeChanged(double scale);
    void onTrackModeChanged(bool bTrack);

private:
    KvStitchWidget *m_canvas;
};
