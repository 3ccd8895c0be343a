#pragma once

#include <QToolBar>

class QAction;

// The inspection edition's tool bar: one checkable action that switches the
// live classification on and off. The main window builds it only when the
// classification library is bound.
class KvOemBar_castrel : public QToolBar
{
    Q_OBJECT
public:
    explicit KvOemBar_castrel(QWidget *parent = nullptr);

    // AI off and the action unchecked, without signals; the text stays.
    void clearAi();
    void setActionEnabled(bool enabled);

    QAction *aiAction() const { return m_aiAction; }
    bool aiOn() const { return m_aiOn; }

signals:
    // Always 2 (eAdvMode: the AI switch).
    void process(int code);

public slots:
    void onAIActionClicked(bool on);
    void onPredictEnable(bool on);

private:
    QAction *m_aiAction = nullptr;
    bool m_aiOn = false;
};
