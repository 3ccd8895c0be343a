#pragma once

#include "auxdrive.h"

#include <QWidget>

class KvXYControl;
class QCheckBox;
class QPushButton;
class QTableWidget;
class QThread;
class XyArrowPad;

// The XY stage page of the settings dialog: every parameter of both axes in a
// table (editors chosen by the parameter's read and write rules), reset, go-home and
// stop per axis, continuous jogging, reconnect and reboot, and the arrow pad with
// the arrow keys as shortcuts.
//
// It owns the stage controller and the worker thread it lives on and talks to it
// only through queued signals. A controller is destroyed only after its thread has
// stopped, so no request can be running inside it. Without the accessory library the
// page shows its table and buttons but has no controller.
class KvXYControlPanel : public QWidget
{
    Q_OBJECT
public:
    explicit KvXYControlPanel(QWidget *parent = nullptr);
    ~KvXYControlPanel() override;

    void setControlsEnabled(bool enable);
    // True while the page holds a controller.
    bool hasController() const { return m_controller != nullptr; }
    KvXYControl *controller() const { return m_controller; }

    // Editor of a parameter id 1-15, or 16 reset, 17 go-home, 18 stop, of an axis.
    QWidget *editor(int axis, int index) const;
    QTableWidget *table() const { return m_table; }
    QCheckBox *continuousMode() const { return m_continuousMode; }
    QPushButton *reconnectButton() const { return m_reconnectButton; }
    QPushButton *rebootButton() const { return m_rebootButton; }
    XyArrowPad *arrowPad() const { return m_pad; }

signals:
    void readAllParams();
    void writeParam(int id, int axis, int val);
    void stepMove(int axis, int dir);
    void movePlatform(int div, int dx, int dy);
    void reset(int axis);
    void gotoHome(int axis);
    void stop(int axis);
    void reboot();
    void initFinished(bool ok);

public slots:
    void setupControl();
    void onJogTimeout();
    void onParamRead(int id, int axis, xyParam param);
    void onInitFinished(bool ok);
    void onMoveFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTable();
    QWidget *makeEditor(int id, int axis);
    QPushButton *makeAxisButton(const char *key, int axis);
    void addArrowShortcut(Qt::Key key, int axis, int dir);
    // Stops the worker thread and destroys the controller and the thread.
    void dropController();

    QTableWidget *m_table = nullptr;
    QWidget *m_editors[2][19] = {};
    QCheckBox *m_continuousMode = nullptr;
    QPushButton *m_reconnectButton = nullptr;
    QPushButton *m_rebootButton = nullptr;
    XyArrowPad *m_pad = nullptr;
    QThread *m_workerThread = nullptr;
    KvXYControl *m_controller = nullptr;
};
