/*
 * Owns one exclusively opened serial port and moves bytes over it with deadlines. The constructor
 * tries the candidate paths in order and sets the line to raw 8N1; failure shows only through
 * IsOpen. CmdPri completes a command and passes it to Transfer, which clears old input, writes,
 * and waits for the reply. The descriptor is non-blocking, so the read and write loops wait in
 * poll and track the remaining time themselves. One recursive mutex covers a whole exchange, which
 * lets the locked methods call each other.
 */
#include "auxdrive/coml.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "auxdrive/auxlog.h"
#include "auxdrive/portdetect.h"

namespace auxdrive {

namespace {

constexpr int kDefaultBaud = 115200;

// termios takes speed constants, not plain numbers, so each supported rate needs an entry.
struct BaudEntry
{
    int baud;
    speed_t speed;
};
const BaudEntry kBaudTable[] = {
    {1200, B1200},       {2400, B2400},       {4800, B4800},       {9600, B9600},
    {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},
    {230400, B230400},   {460800, B460800},   {500000, B500000},   {921600, B921600},
    {1000000, B1000000}, {2000000, B2000000}, {4000000, B4000000},
};

using Clock = std::chrono::steady_clock;

// Clamped at 0 because a negative time-out would make poll wait forever. Less than one millisecond
// rounds down to 0, which the loops treat as expired.
int msLeft(Clock::time_point deadline)
{
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

ComL::ComL(int portNum, int baudRate, const char *overrideVariable)
    : baudRate_(baudRate > 0 ? baudRate : kDefaultBaud)
{
    // The timings are copied here, so a later change of the configuration does not reach this
    // port.
    AuxConfig config = auxConfig();
    timings_ = config.timings;
    LogPrint("%s: portNum = %d, baudRate = %d", "ComL", portNum, baudRate_);
    if (portNum < 0)
        return;
    for (const std::string &path : portPaths(config.devRoot, portNum, overrideVariable))
        if (openPort(path))
            break;
    if (!IsOpen()) {
        LogPrint("%s: open failed, %d", "ComL", portNum);
        return;
    }
    configureLine();
}

ComL::~ComL()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (fd_ >= 0) {
        // Exclusive mode is lifted while the descriptor is still valid; closing it then releases
        // the flock.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

// The named override comes first, but only when its own number matches portNum. Port 3 under /dev
// otherwise gives /dev/ttyUSB3, then /dev/ttyACM3. A negative number gives no paths.
std::vector<std::string> ComL::portPaths(const std::string &devRoot, int portNum,
                                         const char *overrideVariable)
{
    if (portNum < 0)
        return {};
    std::vector<std::string> paths;
    const std::string named = portOverride(overrideVariable);
    if (!named.empty() && portNumberFromPath(named) == portNum)
        paths.push_back(named);
    std::string n = std::to_string(portNum);
    paths.push_back(devRoot + "/ttyUSB" + n);
    paths.push_back(devRoot + "/ttyACM" + n);
    return paths;
}

bool ComL::openPort(const std::string &path)
{
    // O_NOCTTY keeps the port from becoming the controlling terminal, O_NONBLOCK avoids waiting
    // for a carrier, and O_CLOEXEC keeps the descriptor out of programs started later.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Not shared: no second open of the port, also not by a privileged process.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Stored only after all checks have passed, so a path that fails them leaves the object closed
    // and the next one can be tried.
    fd_ = fd;
    return true;
}

void ComL::configureLine()
{
    struct termios tio;
    if (tcgetattr(fd_, &tio) != 0)
        return; // line state unreadable: leave the line as it is
    // Hardware flow control is the one setting carried over: it is remembered here, cleared with
    // the others and put back.
    tcflag_t hardwareFlow = tio.c_cflag & CRTSCTS;
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD | hardwareFlow;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    bool speedSet = false;
    for (const BaudEntry &e : kBaudTable) {
        if (e.baud == baudRate_) {
            cfsetispeed(&tio, e.speed);
            cfsetospeed(&tio, e.speed);
            speedSet = true;
        }
    }
    if (!speedSet)
        LogPrint("%s: unsupported baud rate %d, line speed kept", "ComL", baudRate_);
    tcsetattr(fd_, TCSANOW, &tio);
}

// This version leaves the command bytes as the caller filled them.
void ComL::BuildFrame(uint8_t *, int) {}

// This version accepts no reply, so CmdPri can succeed with it only for write-only commands.
bool ComL::CheckReply(const uint8_t *, int)
{
    return false;
}

// Zero means the end of a frame is unknown; ReadDeadline then reads until the buffer is full or
// the time is up.
int ComL::FrameLength(const uint8_t *, int) const
{
    return 0;
}

void ComL::Purge()
{
    // Only the receive side: on Linux a write returns before its bytes have
    // left, and flushing the transmit side would drop a command just written.
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (fd_ >= 0)
        tcflush(fd_, TCIFLUSH);
}

// At 115200 baud a 2057-byte frame takes 179 ms. The 64-bit product keeps long transfers from
// overflowing.
int ComL::transmitMs(int bytes) const
{
    // 10 bits per byte on an 8N1 line, rounded up.
    return int((int64_t(bytes) * 10 * 1000 + baudRate_ - 1) / baudRate_);
}

bool ComL::WriteCom(const uint8_t *buffer, int length)
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (fd_ < 0)
        return false;
    auto deadline =
        Clock::now() + std::chrono::milliseconds(timings_.writeTimeoutMs + transmitMs(length));
    int done = 0;
    int error = 0;
    // A write may take only part of the data, so the loop continues from done. The deadline is
    // checked only when the port accepts nothing.
    while (done < length) {
        ssize_t n = ::write(fd_, buffer + done, size_t(length - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            error = errno;
            break;
        }
        int left = msLeft(deadline);
        if (left <= 0) {
            error = ETIMEDOUT;
            break;
        }
        struct pollfd p = {fd_, POLLOUT, 0};
        int r = poll(&p, 1, left);
        if (r < 0 && errno != EINTR) {
            error = errno;
            break;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            error = EIO;
            break;
        }
    }
    if (done == length)
        return true;
    LogPrint("%s: errno = %u", "WriteCom", unsigned(error));
    return false;
}

// Returns the bytes received, 0 when the line stayed quiet, or -1 with errno set. With the default
// timings, a 5-byte read and a constant of 100 ms may last 125 ms. Takes no lock; ReadCom and
// TransferLocked hold it around the call.
int ComL::ReadDeadline(uint8_t *buffer, int length, int constantMs)
{
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(
                                       constantMs + int64_t(timings_.readPerByteMs) * length);
    int got = 0;
    bool hungUp = false;
    // A raw line (VMIN 0, VTIME 0) reads 0 while nothing has arrived; poll
    // tells a quiet line from one that hung up.
    while (got < length) {
        ssize_t n = ::read(fd_, buffer + got, size_t(length - got));
        if (n > 0) {
            got += int(n);
            // A complete frame ends the read early, so a reply shorter than the buffer does not
            // cost the full deadline.
            int frame = FrameLength(buffer, got);
            if (frame > 0 && got >= frame)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if ((n < 0 && errno != EAGAIN) || hungUp) {
            int error = n < 0 ? errno : EIO;
            // Bytes already received take precedence over the error.
            if (got > 0)
                return got;
            errno = error;
            return -1;
        }
        int left = msLeft(deadline);
        if (left <= 0)
            break;
        struct pollfd p = {fd_, POLLIN, 0};
        int r = poll(&p, 1, left);
        if (r < 0 && errno != EINTR)
            return got > 0 ? got : -1;
        // After a hang-up, one more read takes what is left, then the read fails.
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            hungUp = true;
    }
    return got;
}

// Takes what has already arrived and never waits. A read error ends the loop like a quiet line
// does, so the result alone does not tell them apart.
int ComL::ReadAvailable(uint8_t *buffer, int maxLength)
{
    if (fd_ < 0)
        return 0;
    int got = 0;
    while (got < maxLength) {
        ssize_t n = ::read(fd_, buffer + got, size_t(maxLength - got));
        if (n > 0)
            got += int(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return got;
}

// length carries the capacity in and the byte count out, and keeps its value on failure. A
// temporary time-out replaces only the constant part; the time per byte is still added. A time-out
// returns 0, not -1.
int ComL::ReadCom(uint8_t *buffer, int *length, int temporaryTimeoutMs)
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    int constant = temporaryTimeoutMs != 0 ? temporaryTimeoutMs : timings_.readConstantMs;
    int n = ReadDeadline(buffer, *length, constant);
    if (n < 0) {
        LogPrint("%s: errno = %u", "ReadCom", unsigned(errno));
        return -1;
    }
    *length = n;
    return n;
}

// The lock spans both write and read, so another thread's command cannot come between a command
// and its reply.
bool ComL::Transfer(const uint8_t *command, int commandLength, uint8_t *reply, int *replyLength)
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    return TransferLocked(command, commandLength, reply, replyLength, true);
}

// Without a reply buffer, success means the command was written. With one, at least one byte must
// arrive; a partial reply also gives true, so callers must check *replyLength.
bool ComL::TransferLocked(const uint8_t *command, int commandLength, uint8_t *reply,
                          int *replyLength, bool discardInput)
{
    if (fd_ < 0)
        return false;
    // No stale byte may pass for the reply.
    if (discardInput)
        Purge();
    if (!WriteCom(command, commandLength))
        return false;
    if (!reply || !replyLength || *replyLength <= 0)
        return true;
    // The reply window starts once the command has left the line.
    int n = ReadDeadline(reply, *replyLength, timings_.readConstantMs + transmitMs(commandLength));
    if (n < 0) {
        LogPrint("%s: errno = %u", "ReadCom", unsigned(errno));
        return false;
    }
    *replyLength = n;
    return n > 0;
}

bool ComL::CmdPri(uint8_t *command, int commandLength, uint8_t *reply, int *replyLength)
{
    // Decided before the transfer, because Transfer can set *replyLength to 0 and a missing reply
    // would then look like a write-only command.
    bool writeOnly = !reply || !replyLength || *replyLength <= 0;
    BuildFrame(command, commandLength);
    LogPrint("%s: cmd=%s", "CmdPri", hexDump(command, commandLength).c_str());
    bool ok = Transfer(command, commandLength, reply, replyLength);
    if (writeOnly)
        return ok;
    LogPrint("%s: read=%s", "CmdPri", hexDump(reply, ok ? *replyLength : 0).c_str());
    return ok && CheckReply(reply, *replyLength);
}

// Returns 0 or an errno value. Reading the line settings shows whether the device still answers to
// the driver without sending a byte or consuming input.
int ComL::ProbeLine()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (fd_ < 0)
        return EBADF;
    struct termios tio;
    return tcgetattr(fd_, &tio) == 0 ? 0 : errno;
}

std::string ComL::hexDump(const uint8_t *data, int length)
{
    char text[200];
    int used = 0;
    text[0] = 0;
    // Each byte takes three characters, so 66 bytes fill 198 of the 200 and leave room for the
    // terminator. Longer data is cut.
    for (int i = 0; i < length && i < 66; ++i)
        used += snprintf(text + used, sizeof text - size_t(used), " %02X", data[i]);
    return text;
}

} // namespace auxdrive
