// Vectors whose storage starts on a cache line, so that whole rows of a frame can be
// written past the caches.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

template <typename T> struct CacheLineAllocator
{
    using value_type = T;
    static constexpr std::align_val_t alignment{64};

    CacheLineAllocator() = default;
    template <typename U> CacheLineAllocator(const CacheLineAllocator<U> &) {}

    T *allocate(size_t n) { return static_cast<T *>(::operator new(n * sizeof(T), alignment)); }
    void deallocate(T *p, size_t) { ::operator delete(p, alignment); }
    template <typename U> bool operator==(const CacheLineAllocator<U> &) const { return true; }
    template <typename U> bool operator!=(const CacheLineAllocator<U> &) const { return false; }
};

template <typename T> using AlignedVector = std::vector<T, CacheLineAllocator<T>>;
