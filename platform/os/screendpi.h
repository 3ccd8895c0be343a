#pragma once

// The horizontal logical DPI of the primary screen, 96 when there is no screen.
// Tests fix the value with setScreenDpiOverride (0 clears the override), so that
// nothing depends on what the offscreen platform reports.
int systemScreenDpi();
void setScreenDpiOverride(int dpi);
