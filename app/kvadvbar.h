#pragma once

#include <QToolBar>

class QAction;

// The processing tool bar: two toggles that start and stop a stitching or an
// extended-depth-of-field session on the live stream. The running flags follow
// the user's clicks; code that ends a session otherwise resets the bar through
// the main window.
class KvAdvBar : public QToolBar
{
    Q_OBJECT
public:
    explicit KvAdvBar(QWidget *parent = nullptr);

    // Ends whichever session the bar shows as running (stitching first).
    void stopRunning();
    void setActionsEnabled(bool enabled);

    QAction *stitchAction() const { return m_stitchAction; }
    QAction *edfAction() const { return m_edfAction; }
    bool stitchRunning() const { return m_stitchRunning; }
    bool edfRunning() const { return m_edfRunning; }

signals:
    // 0 stitching, 1 extended depth of field (eAdvMode).
    void process(int code);

public slots:
    void onEVFActionClicked();
    void onEDFActionClicked();

private:
    QAction *m_stitchAction = nullptr;
    QAction *m_edfAction = nullptr;
    bool m_stitchRunning = false;
    bool m_edfRunning = false;
};
