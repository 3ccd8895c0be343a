#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

// Plain records kept by the shell and shared with the other parts of the program.

// How the next image or video file is named. subPath: 0 none, 1 one folder "yyMMdd",
// 2 nested folders "yy"/"MM"/"dd". rules 0-3: timestamps "yyMMddHHmmss",
// "yyyyMMddHHmmss", "yy-MM-dd-HH-mm-ss", "yyyy-MM-dd-HH-mm-ss"; 4: a counter of at
// least four zero-padded digits that starts at number and advances by inc.
struct SaveNamingRule
{
    QString path;
    int subPath = 0;
    QString prefix;
    int rules = 4;
    int number = 1;
    int inc = 1;
    int type = 0;
};

// Trigger and IO settings: sixteen 32-bit integers in this order.
struct TriggerIoOptions
{
    int32_t lineSelector = 0;
    int32_t gpioMode = 0;
    int32_t reserved = 0;
    int32_t outputInverter = 0;
    int32_t inputActivation = 0;
    int32_t debouncerIso = 0;
    int32_t debouncerGpio = 0;
    int32_t triggerDelay = 0;
    int32_t outputMode = 0;
    int32_t strobeDelayMode = 0;
    int32_t strobeDelay = 0;
    int32_t strobeDuration = 0;
    int32_t userValue = 0;
    int32_t counterSource = 0;
    int32_t counterValue = 0;
    int32_t psSelect = 0;
};
static_assert(sizeof(TriggerIoOptions) == 16 * 4, "sixteen 32-bit fields");

// One calibration: a magnification name, its resolution in pixels per metre and
// the unit (UnitIndex: 0 pixel, 1 nm, 2 um, 3 mm, 4 cm, 5 m, 6 inch).
struct Calibration
{
    QString magnification;
    double resolution = 0.0;
    int unit = 0;
};

// Default look of a new shape of one type (0 to 24).
struct ShapeDefaults
{
    int type = 0;
    int lineWidth = 0;
    int lineStyle = 0;
    QColor lineColor;
    QColor labelColor;
};

// Snapping pressed points to image edges.
struct AutoEdgeSettings
{
    bool enable = false;
    bool prediction = false;
    int radius = 30;
};

// Stitching precision and threshold, 0 to 4 each.
struct StitchSettings
{
    int precision = 2;
    int threshold = 2;
};

// A group of camera panels handed between the control panel and the side-bar page.
// flags: bit 0 collapsed, bit 1 hidden, bit 2 hidden by the user.
struct PanelGroup
{
    int flags = 0;
    QList<int> panels;
    QString caption;
};
