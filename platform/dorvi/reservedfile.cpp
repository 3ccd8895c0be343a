/*
 * Gives FFmpeg an I/O context whose write and seek callbacks act on a plain file descriptor, with
 * disk space claimed ahead of the writes. open() creates the descriptor and the context, reserve()
 * extends the allocated range from the context's logical position, and finish() flushes, trims and
 * closes. The callbacks keep position_ and size_, and finish() cuts the file to size_, its
 * furthest written byte.
 */
#include "reservedfile.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ioBufferBytes = 64 * 1024;
// Space is allocated in steps of this size while the disk has room.
constexpr int64_t allocationStep = 32 * 1024 * 1024;

} // namespace

ReservedFile::~ReservedFile()
{
    finish();
}

bool ReservedFile::open(const std::string &path)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return false;
    buffer_ = static_cast<uint8_t *>(av_malloc(ioBufferBytes));
    if (buffer_)
        io_ = avio_alloc_context(buffer_, ioBufferBytes, 1, this, nullptr,
                                 &ReservedFile::writePacket, &ReservedFile::seekTo);
    if (!io_) {
        av_free(buffer_);
        buffer_ = nullptr;
        ::close(fd_);
        fd_ = -1;
        // Set after close(), which may change errno itself.
        errno = ENOMEM;
        return false;
    }
    return true;
}

// Writes at position_ with pwrite, so the descriptor's own offset plays no part. position_ moves
// on only once the whole block is out; a failure stays recorded in writeFailed_ for failed() and
// finish().
int ReservedFile::writePacket(void *opaque, uint8_t *data, int size)
{
    auto *f = static_cast<ReservedFile *>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(f->fd_, data + done, size_t(size - done), f->position_ + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            f->writeFailed_ = true;
            return n < 0 ? AVERROR(errno) : AVERROR(EIO);
        }
        done += int(n);
    }
    f->position_ += size;
    // A muxer may seek back to patch earlier bytes, which must not pull the recorded end back.
    f->size_ = std::max(f->size_, f->position_);
    return size;
}

int64_t ReservedFile::seekTo(void *opaque, int64_t offset, int whence)
{
    auto *f = static_cast<ReservedFile *>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return f->size_;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += f->position_;
        break;
    case SEEK_END:
        offset += f->size_;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < 0)
        return AVERROR(EINVAL);
    f->position_ = offset;
    return offset;
}

bool ReservedFile::allocate(int64_t end)
{
    if (!canAllocate_ || end <= allocated_)
        return true;
    // posix_fallocate returns its error code instead of setting errno.
    const int err = ::posix_fallocate(fd_, allocated_, end - allocated_);
    if (err == 0) {
        allocated_ = end;
        return true;
    }
    if (err == EOPNOTSUPP || err == ENOSYS || err == EINVAL || err == ENODEV || err == ESPIPE) {
        // This file system cannot allocate ahead; write as it comes.
        canAllocate_ = false;
        return true;
    }
    return false;
}

bool ReservedFile::reserve(int64_t bytes)
{
    if (fd_ < 0 || !canAllocate_)
        return fd_ >= 0;
    // The logical position: what FFmpeg has handed over, buffered or written.
    const int64_t need = avio_tell(io_) + bytes;
    if (need <= allocated_)
        return true;
    // A large step while it fits, then smaller ones down to exactly what is needed.
    for (int64_t step = allocationStep; step > 0; step /= 4) {
        // Each try adds a quarter of the step before: 32 MiB, 8 MiB, 2 MiB and so on. A failed try
        // leaves allocated_ as it was.
        if (allocate(need + step))
            return true;
    }
    return allocate(need);
}

bool ReservedFile::finish()
{
    if (fd_ < 0)
        return false;
    bool ok = true;
    if (io_) {
        avio_flush(io_);
        ok = io_->error == 0;
        // avio_context_free() does not free the buffer, and FFmpeg may have replaced the one from
        // open(), so the context's current pointer is the one to free.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
        buffer_ = nullptr;
    }
    // The allocated tail beyond what was written goes back to the disk.
    if (::ftruncate(fd_, size_) != 0)
        ok = false;
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    return ok && !writeFailed_;
}
