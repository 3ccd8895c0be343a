#pragma once

// Codes that the cameras and the control panel report to the main window.

// Errors (KvCtrlPanel::errorOccured, MainWindow::handleError).
enum eErrors : int
{
    ErrorOpenFailed = 0,
    ErrorStreamRestart = 1,
    ErrorCameraRemoved = 2,
    ErrorDevice = 3,
    ErrorSnapshot = 4,
    ErrorRecordStart = 5,
    ErrorRecordStop = 6,
};

// Warnings (KvCtrlPanel::warnOccured, MainWindow::handleWarning).
enum eWarnings : int
{
    WarningExposureRange = 0,
    WarningMakePath = 1,
    // The camera refused an exposure time; the panels show the one it keeps.
    WarningExposureRefused = 2,
};

// What a processing tool bar asks of the control panel (KvCtrlPanel::onProcess).
enum eAdvMode : int
{
    AdvStitch = 0,
    AdvEdf = 1,
    AdvAi = 2,
};
