#pragma once

#include "canvas/kvadditionwidget.h"
#include "canvas/kvpresentwidget.h"

class QHBoxLayout;

// The canvas of the depth-of-field view: the fused result as a still canvas
// (no region rectangles), and the live picture in a side view docked in one of
// its corners. Live frames may come from a camera's delivery thread: there the
// frame is copied before the call returns and handed to the GUI thread, which
// alone touches the side view.
class KvEdfWidget : public KvPresentWidget
{
    Q_OBJECT
public:
    KvEdfWidget(KvView *parent, int corner);

    KvAdditionWidget *additionWidget() const { return m_addition; }
    QRect dropArea() const { return m_dropArea; }
    // Hides (true) or shows the side view; the measurement history is cleared.
    void setAdditionHidden(bool hidden);

    // A live frame for the side view, from any thread.
    void presentFrame(const void *data, int width, int height);
    void presentSdkImage(ZenoImagePtr record);

    // The layout alignment of a corner (anything else docks bottom-left).
    static Qt::Alignment cornerAlignment(int corner);

signals:
    void presentAddtion(ZenoImagePtr record);
    void presentAddtion(void *data, int w, int h);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onPresentAddtion(ZenoImagePtr record);
    void onPresentAddtion(void *data, int w, int h);
    void onAdditionRegionWillChange(QRect rect);
    void onAdditionRegionDidChange(ePOS position);

private:
    void fitAdditionHeight(int width, int height);
    void presentCopy(const QImage &frame);

    QHBoxLayout *m_layout = nullptr;
    QRect m_dropArea;
    KvAdditionWidget *m_addition = nullptr;
};
