#pragma once

#include "canvas/kvproview.h"

class KvEdfWidget;

// The view of a depth-of-field session: the fused result on a KvEdfWidget, the
// live frames in its side view. Live frames may arrive on a camera's delivery
// thread; the canvas copies them before the call returns.
class KvEdfView : public KvProView
{
    Q_OBJECT
public:
    KvEdfView(QWidget *parent, int corner);
    ~KvEdfView() override;

    KvEdfWidget *canvas() const { return m_canvas; }

    // The fused result, shown as a live frame is (display-rate cap, size check).
    void showEdfImage(void *data, int width, int height);

    void initCanvas(int width, int height, int format) override;
    void showSdkImage(ZenoImagePtr record) override;
    void showFrame(void *data, int width, int height) override;

protected:
    // The side view goes, and so does the history of measurements drawn on the
    // running result.
    void sessionStopped() override;

private:
    KvEdfWidget *m_canvas;
};
