/*
 * Defines the virtual destructor for ports deleted through this interface.
 */
#include "platform/capture/captureport.h"

CapturePort::~CapturePort() = default;
