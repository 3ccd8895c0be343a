// Large blocks of the library, taken from the allocator given to vistra_init
// and released with free().
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vistra {

void *allocate(size_t size);
void setAllocator(void *(*alloc)(size_t));

// One owned block of bytes; empty (null) when the allocation failed.
class Block
{
public:
    Block() = default;
    explicit Block(size_t size);
    ~Block();
    Block(Block &&o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0))
    {
    }
    Block &operator=(Block &&o) noexcept;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

    uint8_t *data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return data_ == nullptr; }
    // Grows to at least size bytes (contents not kept); false when that failed.
    bool reserve(size_t size);

private:
    uint8_t *data_ = nullptr;
    size_t size_ = 0;
};

// Row bytes of an 8-bit RGB frame of that width.
inline size_t rgbRowBytes(int width)
{
    return ((size_t(width) * 24 + 31) >> 3) & ~size_t(3);
}

} // namespace vistra
