// ostrel-stagesim: a simulated XY stage (and, with --light, an LED light
// controller) on pseudo-terminals, for trying the program without hardware.
// It prints the variables that point the accessory library at the devices:
//
//   $ build/out/bin/ostrel-stagesim --light
//   AUXDRIVE_STAGE_PORT=/dev/pts/7
//   AUXDRIVE_LIGHT_PORT=/dev/pts/8
//
// and runs until it is interrupted (Ctrl+C) or terminated.
#include "simlight.h"
#include "simstage.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void usage()
{
    std::fprintf(stderr, "usage: ostrel-stagesim [--light] [--move-ms N]\n"
                         "  --light       also simulate the LED light controller\n"
                         "  --move-ms N   time a move takes, in ms (default 600)\n");
}

// A stage with a plausible register file: 8x subdivision, travel 0..100000 steps,
// starting in the middle, home at 50000.
void configure(SimStage &stage, int moveMs)
{
    stage.setMoveDuration(moveMs);
    stage.setAutoResult(true);
    struct Param
    {
        int id;
        uint16_t reg;
        int32_t value, min, max, def;
    };
    const Param params[] = {
        {1, 0x0010, 8, 1, 64, 8},
        {2, 0x0011, 1600, 200, 6400, 1600},
        {3, 0x0012, 0, -100000, 0, 0},
        {4, 0x0013, 100000, 0, 200000, 100000},
        {5, 0x0200, 2000, 100, 20000, 2000},
        {6, 0x0201, 4000, 100, 40000, 4000},
        {7, 0x0202, 2, 0, 0, 0},
        {8, 0x0203, 300, 10, 3000, 300},
        {9, 0x0204, 600, 10, 6000, 600},
        {10, 0x0210, 100000, 0, 0, 0},
        {11, 0x0211, 50000, 0, 100000, 50000},
        {13, 0x0402, 50000, 0, 100000, 0},
    };
    for (int axis = 0; axis < 2; ++axis) {
        for (const Param &p : params) {
            stage.setValue(axis, p.reg, p.value);
            if (p.max > p.min)
                stage.setRange(axis, p.id, p.min, p.max, p.def);
        }
        stage.setValue(axis, 0x0400, 1); // homed
    }
}

} // namespace

int main(int argc, char **argv)
{
    bool withLight = false;
    int moveMs = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--light") == 0) {
            withLight = true;
        } else if (std::strcmp(argv[i], "--move-ms") == 0 && i + 1 < argc) {
            moveMs = std::atoi(argv[++i]);
        } else {
            usage();
            return 2;
        }
    }

    // The signals are taken before any thread starts, so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SimStage stage;
    if (!stage.isValid()) {
        std::fprintf(stderr, "ostrel-stagesim: no pseudo-terminal available\n");
        return 1;
    }
    configure(stage, moveMs);
    std::printf("AUXDRIVE_STAGE_PORT=%s\n", stage.slavePath().c_str());

    std::unique_ptr<SimLight> light;
    if (withLight) {
        light = std::make_unique<SimLight>(1);
        if (!light->isValid()) {
            std::fprintf(stderr, "ostrel-stagesim: no pseudo-terminal for the light\n");
            return 1;
        }
        std::printf("AUXDRIVE_LIGHT_PORT=%s\n", light->slavePath().c_str());
    }
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
