// A file written through FFmpeg's I/O that keeps disk space allocated ahead of
// what it holds, so that a container can still write its index at the end when
// the disk fills up.
//
// Before each packet the writer asks reserve(bytes) for room for that packet plus
// the index still to come; the file allocates space in large steps (smaller ones
// when the disk is nearly full). When even the exact amount cannot be allocated,
// reserve fails and the writer stops taking frames: everything written so far,
// and the index, fit into space that is already allocated. finish() cuts the
// allocated tail off again.
//
// Where the file system cannot allocate ahead (no fallocate), the file is written
// as it comes and a full disk surfaces as a write error.
#pragma once

#include <cstdint>
#include <string>

struct AVIOContext;

class ReservedFile
{
public:
    ReservedFile() = default;
    ~ReservedFile();
    ReservedFile(const ReservedFile &) = delete;
    ReservedFile &operator=(const ReservedFile &) = delete;

    // Creates or truncates the file; false (errno set) when it cannot be written.
    bool open(const std::string &path);
    // The I/O context FFmpeg writes through (owned by this file).
    AVIOContext *io() const { return io_; }

    // Makes sure `bytes` more than the current write position are allocated.
    // False when the disk cannot hold them; the file stays as it is.
    bool reserve(int64_t bytes);
    // Whether a write has failed (the file may then lack its end).
    bool failed() const { return writeFailed_; }
    // Flushes, drops the allocated tail and closes; false when anything failed.
    bool finish();

private:
    static int writePacket(void *opaque, uint8_t *data, int size);
    static int64_t seekTo(void *opaque, int64_t offset, int whence);
    bool allocate(int64_t end);

    int fd_ = -1;
    AVIOContext *io_ = nullptr;
    uint8_t *buffer_ = nullptr;
    int64_t position_ = 0;  // where the next write lands
    int64_t size_ = 0;      // the end of what was written
    int64_t allocated_ = 0; // the end of the allocated space
    bool canAllocate_ = true;
    bool writeFailed_ = false;
};
