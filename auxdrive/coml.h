// Serial-port base of the device classes: opens a port by number, sets the line
// raw (8N1, no software flow control, no newline translation: the devices' own
// bytes include XON and XOFF), and offers one request-and-reply exchange into
// which each protocol plugs its frame building and reply check.
//
// Port numbers are the numeric suffix of the tty name: port n is
// <dev>/ttyUSB<n>, or <dev>/ttyACM<n> when that cannot be opened.
#ifndef AUXDRIVE_COML_H
#define AUXDRIVE_COML_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "auxdrive/auxconfig.h"

namespace auxdrive {

class ComL
{
public:
    // overrideVariable: the environment variable that may name this kind of
    // device's path (see portdetect.h); null for none.
    ComL(int portNum, int baudRate, const char *overrideVariable = nullptr);
    virtual ~ComL();
    ComL(const ComL &) = delete;
    ComL &operator=(const ComL &) = delete;

    // Writes the protocol's fixed header and trailer into a prepared command.
    virtual void BuildFrame(uint8_t *command, int length);
    // Validates a received reply of the given length.
    virtual bool CheckReply(const uint8_t *reply, int length);
    // Length of the reply frame once its head has arrived, 0 while unknown; a
    // reply read ends as soon as that many bytes are in.
    virtual int FrameLength(const uint8_t *reply, int received) const;
    // Purge, write the whole command, read up to *replyLength bytes. Without a
    // reply buffer (or with a requested length of 0) only the write counts.
    virtual bool Transfer(const uint8_t *command, int commandLength, uint8_t *reply,
                          int *replyLength);
    // BuildFrame, log, Transfer, log, CheckReply. A command sent without a reply
    // buffer is judged by its write alone.
    virtual bool CmdPri(uint8_t *command, int commandLength, uint8_t *reply, int *replyLength);

    bool IsOpen() const { return fd_ >= 0; }
    // Discards what the device sent and nobody read yet.
    void Purge();
    // Reads up to *length bytes within the port's deadline (or with
    // temporaryTimeoutMs as the constant part when it is not 0). Returns the
    // count received (also stored in *length), -1 when the read failed.
    int ReadCom(uint8_t *buffer, int *length, int temporaryTimeoutMs);
    bool WriteCom(const uint8_t *buffer, int length);

    int baudRate() const { return baudRate_; }
    // 0 while the line state can be read, else the system error.
    int ProbeLine();

    // Candidate device paths of a port number, in the order they are tried: the
    // path named by overrideVariable when its number is portNum, then the USB
    // serial names under devRoot.
    static std::vector<std::string> portPaths(const std::string &devRoot, int portNum,
                                              const char *overrideVariable = nullptr);
    // Hexadecimal dump " %02X" per byte, cut at 66 bytes.
    static std::string hexDump(const uint8_t *data, int length);

protected:
    // Guards every use of the port; re-entrant because an exchange holds it
    // across its purge, write and read.
    std::recursive_mutex &portLock() { return lock_; }
    const AuxTimings &timings() const { return timings_; }
    // Bytes already in the receive queue, read without waiting (lock held).
    int ReadAvailable(uint8_t *buffer, int maxLength);
    // Reads with a deadline of constantMs + per-byte time (lock held); -1 on failure.
    int ReadDeadline(uint8_t *buffer, int length, int constantMs);
    // Transfer with the lock held; discardInput false keeps the receive queue
    // (the caller has taken what was in it).
    bool TransferLocked(const uint8_t *command, int commandLength, uint8_t *reply, int *replyLength,
                        bool discardInput);
    // Time the command's bytes need on the line at the configured speed.
    int transmitMs(int bytes) const;

private:
    bool openPort(const std::string &path);
    void configureLine();

    int fd_ = -1;
    int baudRate_;
    std::recursive_mutex lock_;
    AuxTimings timings_;
};

} // namespace auxdrive

#endif
