#pragma once

#include "panels/kvpanel.h"
#include "panels/sliderrow.h"

#include <cstdint>

class QPushButton;

// Unsharp-mask sharpening: strength (bits 0-15), radius (bits 16-23) and threshold
// (bits 24-31) packed into the camera's one 32-bit value. The packing is unsigned: a
// threshold of 128 or more sets the top bit.
class KvSharpPanel : public KvPanel
{
    Q_OBJECT
public:
    struct Fields
    {
        int strength = 0;
        int radius = 2;
        int threshold = 0;
    };
    static constexpr uint32_t DefaultPacked = 0x20000;
    static uint32_t pack(const Fields &f);
    static Fields unpack(uint32_t packed);

    explicit KvSharpPanel(QWidget *parent = nullptr);

    void setSharpEnabled(bool on);
    // The camera's packed value, with packed limits (min = max = 0: keep the ranges).
    // Each field's range is set first where its limits are non-zero; emits nothing.
    void setSharp(int packed, int min, int max);
    int packedValue() const;

    const SliderRow &strengthRow() const { return m_rows[Strength]; }
    const SliderRow &radiusRow() const { return m_rows[Radius]; }
    const SliderRow &thresholdRow() const { return m_rows[Threshold]; }
    QPushButton *defaultsButton() const { return m_defaults; }

signals:
    void valueSharpChanged(int packed);
    void clickedSharpDft();

private slots:
    void onValueChangedStrength(int value);
    void onValueChangedRadius(int value);
    void onValueChangedThreshold(int value);

protected:
    void initTitle() override;
    void initUI() override;

private:
    enum Row
    {
        Strength,
        Radius,
        Threshold,
        RowCount
    };
    void report(Row row, int value);

    QWidget *m_parent = nullptr;
    SliderRow m_rows[RowCount];
    QPushButton *m_defaults = nullptr;
};
