/*
 * Hands out the library's large blocks through one replaceable allocator, with malloc as the
 * default; blocks are released with free, so a replacement must return memory that free accepts.
 */
#include "vistrablock.h"

#include <atomic>
#include <cstdlib>

namespace vistra {

namespace {
std::atomic<void *(*)(size_t)> g_alloc{nullptr};
} // namespace

void setAllocator(void *(*alloc)(size_t))
{
    g_alloc = alloc;
}

void *allocate(size_t size)
{
    void *(*alloc)(size_t) = g_alloc.load();
    return alloc ? alloc(size) : std::malloc(size);
}

Block::Block(size_t size)
{
    reserve(size);
}

Block::~Block()
{
    std::free(data_);
}

Block &Block::operator=(Block &&o) noexcept
{
    if (this != &o) {
        std::free(data_);
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
    }
    return *this;
}

bool Block::reserve(size_t size)
{
    if (data_ && size_ >= size)
        return true;
    std::free(data_);
    // Asking for one byte when size is 0 keeps null for failure alone.
    data_ = static_cast<uint8_t *>(allocate(size ? size : 1));
    size_ = data_ ? size : 0;
    return data_ != nullptr;
}

} // namespace vistra
