#pragma once

#include "support/fakecamerahost.h"

#include <QImage>
#include <QList>
#include <QtTest>

// A camera host that keeps the frame images it is given, as the live view does,
// and a deep copy of each taken when it was handed over: a frame image the camera
// writes into while the host still holds it shows as a kept image that no longer
// equals its copy.
class SharingCameraHost : public FakeCameraHost
{
public:
    bool keepAll = false;    // every frame is held, not only the last
    QList<QImage> kept;      // shared with the camera
    QList<QImage> snapshots; // the copies
    bool showSharedFrame(const QImage &frame) override
    {
        if (!keepAll)
            kept.clear();
        kept << frame;
        snapshots << frame.copy();
        ++framesShown;
        return true;
    }
    // The rows of a test's data table: the host holds the last frame, or every one
    // (as a capture still in flight would); column "keepAll".
    static void addKeepRows()
    {
        QTest::addColumn<bool>("keepAll");
        QTest::newRow("the view holds the last") << false;
        QTest::newRow("every frame held") << true;
    }
    // Each kept image is still what it was when it was handed over.
    bool keptAsShown() const
    {
        const int first = snapshots.size() - kept.size();
        for (int i = 0; i < kept.size(); ++i)
            if (kept.at(i) != snapshots.at(first + i))
                return false;
        return true;
    }
};
