// A simulated LED light controller on a pseudo-terminal: six-byte frames
// 88 | command | 00 | hi | lo | FF. Answers the version query and the reads,
// stores the writes without answering. Faults: silence, a version of choice,
// answers cut to their first two bytes and the trailer (88 | command | FF).
#ifndef PLATFORM_STAGESIM_SIMLIGHT_H
#define PLATFORM_STAGESIM_SIMLIGHT_H

#include <map>

#include "simserialdevice.h"

class SimLight : public SimSerialDevice
{
public:
    explicit SimLight(int version);
    ~SimLight() override;

    void setSilent(bool silent);
    void setShortAnswers(bool shortAnswers);
    void setValue(uint8_t readCommand, int value);

protected:
    void onBytes() override;

private:
    int version_;
    bool silent_ = false;
    bool short_ = false;
    std::map<uint8_t, int> values_;
};

#endif
