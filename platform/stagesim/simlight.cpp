/*
 * Cuts the bytes the base class gathers into six-byte frames and answers queries from state the
 * setters change under mutex_. Parsing runs on the simulator thread, which the constructor starts
 * and the destructor joins while the members it uses still exist.
 */
#include "simlight.h"

SimLight::SimLight(int version) : version_(version)
{
    start();
}

SimLight::~SimLight()
{
    stop();
}

void SimLight::setSilent(bool silent)
{
    std::lock_guard<std::mutex> g(mutex_);
    silent_ = silent;
}

void SimLight::setShortAnswers(bool shortAnswers)
{
    std::lock_guard<std::mutex> g(mutex_);
    short_ = shortAnswers;
}

void SimLight::setValue(uint8_t readCommand, int value)
{
    std::lock_guard<std::mutex> g(mutex_);
    values_[readCommand] = value;
}

void SimLight::onBytes()
{
    while (!buffer_.empty()) {
        // Bytes before a start byte are dropped one at a time, so parsing finds its place again
        // after noise.
        if (buffer_[0] != 0x88) {
            buffer_.erase(buffer_.begin());
            continue;
        }
        if (buffer_.size() < 6)
            return;
        Bytes f(buffer_.begin(), buffer_.begin() + 6);
        buffer_.erase(buffer_.begin(), buffer_.begin() + 6);
        Bytes out;
        {
            std::lock_guard<std::mutex> g(mutex_);
            uint8_t command = f[1];
            if (command == 0xF0) {
                out = {0x88, 0xF0, 0x00, uint8_t(version_), 0x00, 0xFF};
            } else if (command >= 0x92 && command <= 0x97) {
                // The value goes out high byte first: 300 is sent as 01 2C. A command without a
                // stored value reads 0.
                int v = values_[command];
                out = {0x88, command, 0x00, uint8_t(v >> 8), uint8_t(v), 0xFF};
            }
            if (short_ && !out.empty())
                out = {out[0], out[1], out[5]};
            if (silent_)
                out.clear();
        }
        // Recorded before the answer: the library returns as soon as it has it.
        recordFrame(f);
        if (!out.empty())
            send(out);
    }
}
