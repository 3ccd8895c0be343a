// The LED light controller handle behind the light_* exports. Six-byte frames
// in both directions: 88 | command | 00 | value high | value low | FF.
// The controller's version picks its command set: version 2 has 3 LEDs and
// channel 0, any other version 1 LED and channel 1.
#ifndef AUXDRIVE_LIGHTL_H
#define AUXDRIVE_LIGHTL_H

#include "auxdrive.h"
#include "auxdrive/coml.h"

namespace auxdrive {

class LightL : public ComL
{
public:
    LightL(int portNum, int baudRate);
    ~LightL() override;

    void BuildFrame(uint8_t *command, int length) override;
    bool CheckReply(const uint8_t *reply, int length) override;

    const char *FwVersion() const { return versionText_; }
    int LedCount() const { return ledCount_; }
    SdkResult Get(int type, int *value);
    SdkResult Set(int type, int value);

private:
    char versionText_[32] = {};
    int ledCount_ = 0;
    int channel_ = 2;
};

} // namespace auxdrive

#endif
