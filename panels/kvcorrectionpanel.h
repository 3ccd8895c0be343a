#pragma once

#include "panels/kvpanel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The three correction panels (dark field, flat field, fixed-pattern noise) share one
// layout: an enable box (usable only once a capture has finished), a status label, a
// capture button, the number of frames to average (1..99, 10) and an optional tip.
// Each subclass keeps its own signal names; the control panel drives the states.
class KvCorrectionPanel : public KvPanel
{
    Q_OBJECT
public:
    int quantity() const;
    void setStatusText(const QString &text);
    // The status signal follows through the box's state change.
    void setCorrectionChecked(bool on);
    void setCorrectionAvailable(bool on);

    QCheckBox *enableBox() const { return m_enable; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *captureButton() const { return m_capture; }
    QSpinBox *quantitySpin() const { return m_quantity; }

protected:
    struct Definition
    {
        const char *icon;
        const char *captionKey;
        const char *tipKey; // null: no tip
    };
    KvCorrectionPanel(QWidget *parent, const Definition &definition);

    void initTitle() override;
    void initUI() override;
    virtual void captureClicked() = 0;
    virtual void statusChanged(bool checked) = 0;

    QWidget *m_parent = nullptr;

private:
    Definition m_def;
    QCheckBox *m_enable = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_capture = nullptr;
    QSpinBox *m_quantity = nullptr;
};

class KvDfcPanel : public KvCorrectionPanel
{
    Q_OBJECT
public:
    explicit KvDfcPanel(QWidget *parent = nullptr);
    void setCaptureText(const QString &text);

signals:
    void clickedDfcCapture();
    void dfcStatusChanged(bool checked);

protected:
    void captureClicked() override { emit clickedDfcCapture(); }
    void statusChanged(bool checked) override { emit dfcStatusChanged(checked); }
};

class KvFfcPanel : public KvCorrectionPanel
{
    Q_OBJECT
public:
    explicit KvFfcPanel(QWidget *parent = nullptr);

signals:
    void clickedFfcCapture(int quantity);
    void ffcStatusChanged(bool checked);

protected:
    void captureClicked() override { emit clickedFfcCapture(quantity()); }
    void statusChanged(bool checked) override { emit ffcStatusChanged(checked); }
};

class KvFpncPanel : public KvCorrectionPanel
{
    Q_OBJECT
public:
    explicit KvFpncPanel(QWidget *parent = nullptr);

signals:
    void clickedFpncCapture(int quantity);
    void fpncStatusChanged(bool checked);

protected:
    void captureClicked() override { emit clickedFpncCapture(quantity()); }
    void statusChanged(bool checked) override { emit fpncStatusChanged(checked); }
};
