// Shared set-up of the accessory library tests: a temporary fake /dev and /sys
// tree, the library pointed at it, and monitor timings short enough that no
// test waits for the stage's real 25-second result window.
#ifndef TESTS_AUXDRIVE_AUXTESTENV_H
#define TESTS_AUXDRIVE_AUXTESTENV_H

#include <QTemporaryDir>

#include "auxdrive/auxconfig.h"
#include "simtree.h"

struct AuxTestEnv
{
    QTemporaryDir dir;
    SimTree tree{dir.path().toStdString()};

    static auxdrive::AuxTimings fastTimings()
    {
        auxdrive::AuxTimings t;
        t.resultDelayMs = 150;
        t.resultPolls = 3;
        t.pollGapMs = 20;
        t.idleProbeMs = 20;
        return t;
    }

    AuxTestEnv() { apply(fastTimings()); }
    ~AuxTestEnv() { auxdrive::setAuxConfigForTests(auxdrive::AuxConfig()); }

    void apply(const auxdrive::AuxTimings &timings)
    {
        auxdrive::AuxConfig c;
        c.devRoot = tree.devRoot();
        c.sysRoot = tree.sysRoot();
        c.timings = timings;
        auxdrive::setAuxConfigForTests(c);
    }
};

#endif
