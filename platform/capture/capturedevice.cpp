/*
 * Defines the interface's virtual destructor, through which owners delete concrete devices.
 */
#include "platform/capture/capturedevice.h"

CaptureDevice::~CaptureDevice() = default;
