#pragma once

#include "simstage.h"

#include <QtGlobal>

// A simulated stage on a pseudo-terminal that the accessory library finds (through
// AUXDRIVE_STAGE_PORT) while the fixture lives, with a register file of distinct
// values per axis: subdivision 8 and 4, limits 0..100000 and 0..80000, reset span
// 100000 and 80000, home at 50000 and 40000, position 50000 and 40000.
struct SimulatedStage
{
    SimStage stage;

    // Registers of the parameter ids 1 to 15 (id 12 has none).
    static uint16_t reg(int id)
    {
        static const uint16_t regs[16] = {0,      0x0010, 0x0011, 0x0012, 0x0013, 0x0200,
                                          0x0201, 0x0202, 0x0203, 0x0204, 0x0210, 0x0211,
                                          0,      0x0402, 0x0400, 0x0401};
        return regs[id & 15];
    }

    SimulatedStage()
    {
        qputenv("AUXDRIVE_STAGE_PORT", QByteArray::fromStdString(stage.slavePath()));
        for (int axis = 0; axis < 2; ++axis) {
            const int k = axis == 0 ? 5 : 4; // X: 100000 travel, Y: 80000
            const int32_t values[16] = {
                0,   8 / (axis + 1), 1600 + axis, 0, 20000 * k, 2000, 4000, 2, 300,
                600, 20000 * k,      10000 * k,   0, 10000 * k, 1,    0};
            for (int id = 1; id <= 15; ++id)
                if (reg(id))
                    stage.setValue(axis, reg(id), values[id]);
            for (int id : {1, 2, 3, 4, 5, 6, 8, 9, 11, 13})
                stage.setRange(axis, id, -id - axis, 1000000 + id, id * 10);
        }
    }
    ~SimulatedStage() { qunsetenv("AUXDRIVE_STAGE_PORT"); }
};
