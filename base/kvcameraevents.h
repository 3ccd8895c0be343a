#pragma once

#include <QMetaType>

// Codes of KvCamera::sendEvent: each reports one setting or state to the control
// panel, which shows the value without writing it back. Values are fixed; stored
// and exchanged numbers rely on them.
enum eEvent : int
{
    EventError = 0,   // error code: 1 restart failed, 3 device error, 4 still failed
    EventWarning = 1, // warning code: 0 exposure out of range, 1 path not made,
                      // 2 exposure time refused
    EventDfcReset = 2,
    EventFfcReset = 3,
    EventFpncReset = 4,
    EventAutoExposure = 5, // 1 on, 0 off
    EventExposureTarget = 6,
    EventLowLightComp = 7,
    EventExposureTimeText = 8, // microseconds; only the text changes
    EventGainText = 9,
    EventGain = 11,
    EventExposureTime = 12, // microseconds; slider and text
    EventAutoWhiteBalance = 14,
    EventWhiteBalanceMode = 15, // 0 global, 1 manual, 2 region
    EventTint = 16,
    EventTemperature = 17,
    EventWbRed = 18,
    EventWbGreen = 19,
    EventWbBlue = 20,
    EventHue = 21,
    EventSaturation = 22,
    EventGamma = 23,
    EventContrast = 24,
    EventBrightness = 25,
    EventColorMode = 26,   // 1 monochrome, 0 colour
    EventHistChannel = 27, // 4 = grey
    EventStreamStarted = 28,
    EventPowerFrequency = 29,
    EventSampling = 30,
    EventSharpness = 31,
    EventDenoise = 32,
    EventDebayer = 33,
    EventToneMapping = 34,
    EventShutterMode = 35,
    EventTriggerDone = 36,
    EventPanelRefresh = 37, // 0 capture, 1 exposure, 2 white balance, 3 colour, 4 misc
    EventWaitDialog = 38,   // seconds
    EventBitDepth = 39,
    EventAfMode = 40,
    EventAfPosition = 41,
    EventZoom = 42,
    EventBitRate = 43,
    EventLightSource = 44,
};

// Region rectangles on the live view.
enum eAuxRectType : int
{
    AuxRectWhiteBalance = 1,
    AuxRectBlackBalance = 2,
    AuxRectAutoExposure = 3,
    AuxRectAutoFocus = 4,
    AuxRectSaveRoi = 5,
    AuxRectPredict = 6,
};

// Trigger commands of the capture panels.
enum eTriggerType : int
{
    TriggerStop = 0,
    TriggerSingle = 1,
    TriggerSequence = 2,
    TriggerLoop = 3,
};

Q_DECLARE_METATYPE(eEvent)
Q_DECLARE_METATYPE(eAuxRectType)
Q_DECLARE_METATYPE(eTriggerType)
