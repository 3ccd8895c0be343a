#pragma once

#include "base/shelltypes.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class KvShape;
class QWidget;

// The services of the shell, the image files and the measurement record
// that the views and canvases call. This is the one seam between the canvas and
// those parts: each entry defaults to the real service (see the .cpp; the shell
// installs its own entries with setShellServices) and a test may replace an entry
// and restore it with reset().
struct KvCanvasServices
{
    // Next automatic image (false) or video (true) file path; empty when none.
    std::function<QString(bool video)> makeSavePath;
    // Resolution in pixels per metre in force for the current view.
    std::function<double()> currentResolution;
    // Saved images carry the measurements as a layer (true) or burned in (false).
    std::function<bool()> measureWithLayer;
    std::function<AutoEdgeSettings()> autoEdge;
    // "DefaultWorkDir" and "DefaultImgFmt" of the shell settings.
    std::function<QString()> defaultWorkDir;
    std::function<void(const QString &)> setDefaultWorkDir;
    std::function<QString()> defaultImgFmt;
    std::function<void(const QString &)> setDefaultImgFmt;
    // Ends a processing toggle of the shell's processing bar and enables (true) or
    // disables its actions; a processing view calls it when its session ended.
    std::function<void(bool enabled)> resetAdvBar;
    // Parent of the program's message boxes (the main window, or null).
    std::function<QWidget *()> messageParent;
    // The save-file dialog: returns the chosen name (empty when cancelled) and
    // updates selectedFilter.
    std::function<QString(QWidget *parent, const QString &dir, const QString &filter,
                          QString *selectedFilter)>
        saveFileDialog;
    // FITS writer: packed rows, channels of bitsPerSample each.
    std::function<bool(const QByteArray &utf8Path, int width, int height, const void *pixels,
                       int channels, int bitsPerSample)>
        saveFits;
    // Overlay text and shapes painted into an image.
    std::function<void(const QString &text, QImage &image)> burnWatermark;
    std::function<void(const QList<KvShape *> &shapes, QImage &image)> burnShapes;

    // The classifier of the live canvas's prediction rectangle: packed pixels
    // (w x h, pixel type 3 for 8-bit RGB or 9 for 64-bit), a zeroed 1024-byte
    // text that receives the class name (UTF-8, ended by a zero byte); the status
    // is not read. Empty while no classifier is bound (the inspection edition
    // binds one, `classifierBinding`): the live canvas's task then only follows
    // the cursor.
    using Classifier =
        std::function<int(const unsigned char *pixels, int w, int h, int pixelType, char *text)>;
    Classifier classify;

    static KvCanvasServices &instance();
    // Restores every entry to the real service: the canvas's own defaults, then the
    // shell's entries if a shell installed them.
    static void reset();

    // The canvas's own defaults, without the shell: no save path, no calibration,
    // layer mode, the home folder and "*.jpg", no message parent.
    static KvCanvasServices plainDefaults();
    // The shell's entries: install replaces those it serves. Applied to the current
    // services at once and again by every reset(); null removes it (for reset()).
    using ShellInstaller = void (*)(KvCanvasServices &services);
    static void setShellServices(ShellInstaller install);
};
