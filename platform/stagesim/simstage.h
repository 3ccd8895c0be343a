// A simulated XY stage controller and its bootloader on a pseudo-terminal (used by
// the accessory library's tests and by the ostrel-stagesim program).
// Answers every register command with a frame that echoes the command's access
// and register bytes, keeps a register file per axis, and sends the results of
// reset and go-home when the test asks (or at once, with autoResult). Faults on
// demand: silence, a device error code, a stray byte or a damaged frame instead
// of a reply, a wrong register in the stop reply, bootloader refusals.
//
// By default a move changes the position at once and the motion state is a plain
// register. With a move duration set, each move keeps the axis's motion state at 1
// (moving) until that many milliseconds of the simulator's clock have passed, as a
// motor would; the clock can be replaced.
#ifndef PLATFORM_STAGESIM_SIMSTAGE_H
#define PLATFORM_STAGESIM_SIMSTAGE_H

#include <functional>
#include <map>

#include "simserialdevice.h"

class SimStage : public SimSerialDevice
{
public:
    SimStage();
    ~SimStage() override;

    enum class Reply
    {
        Normal,
        Silent,
        StrayByte,
        BadTrailer,
        Truncated // the payload cut after axis and error code, framed as such
    };

    // Register frames (FA FB ... FF FF) and bootloader frames (EE EF ... EF EE).
    static Bytes frame(uint8_t access, uint16_t reg, const Bytes &payload);
    static Bytes resetResult(int axis, uint16_t error, int32_t position, int32_t steps);
    static Bytes homeResult(int axis, uint16_t error);

    void setReply(Reply r);
    void setErrorCode(uint16_t code);
    void setStopRegister(uint16_t reg);
    void setVersion(int a, int b, int c, int32_t n);
    void setValue(int axis, uint16_t reg, int32_t value);
    int32_t value(int axis, uint16_t reg) const;
    void setRange(int axis, int param, int32_t min, int32_t max, int32_t def);
    // Send the matching result at once after a reset or go-home command.
    void setAutoResult(bool on, uint16_t error = 0);
    // Bytes sent just before the reply to the next query (access FF).
    void sendBeforeNextQuery(const Bytes &bytes);
    // Moves take this long (0: at once, the motion state is then a register).
    void setMoveDuration(int ms);
    // The clock of the move duration, in milliseconds (a steady clock by default).
    void setClock(std::function<int64_t()> nowMs);

    // Bootloader behaviour.
    void setBootRefuse(uint8_t command);  // answer this command without '.'
    void setPacketFailures(int failures); // refuse this many packet attempts
    struct BootRecord
    {
        uint8_t command;
        Bytes payload;
        bool sumOk;
    };
    std::vector<BootRecord> bootRecords() const;

protected:
    void onBytes() override;

private:
    void handleRegister(const Bytes &f);
    void handleBoot(uint8_t command, const Bytes &f);
    Bytes answer(const Bytes &f, const Bytes &payload);
    // Starts a timed move of the axis when a move duration is set (mutex held).
    void startMove(int axis);
    // The position a reset or homing ends at, in timed mode (mutex held).
    void finishMotionCommand(int axis, uint16_t reg);
    // A register's value as the device reports it now (mutex held).
    int32_t currentValue(int axis, uint16_t reg);

    Reply reply_ = Reply::Normal;
    uint16_t error_ = 0;
    uint16_t stopRegister_ = 0x0410;
    int version_[3] = {1, 2, 3};
    int32_t versionNumber_ = 4;
    std::map<std::pair<int, uint16_t>, int32_t> registers_;
    struct Range
    {
        int32_t min, max, def;
    };
    std::map<std::pair<int, int>, Range> ranges_;
    bool autoResult_ = false;
    uint16_t autoError_ = 0;
    Bytes beforeNextQuery_;
    int moveMs_ = 0;
    std::function<int64_t()> nowMs_;
    std::map<int, int64_t> moveEnd_;
    int bootRefuse_ = -1;
    int packetFailures_ = 0;
    int64_t announced_ = 0;
    int64_t bootOffset_ = 0;
    std::vector<BootRecord> boot_;
};

#endif
