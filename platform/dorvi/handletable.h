// The objects behind the library's opaque handles. A handle is looked up on every
// call, so a closed, foreign or null handle is refused instead of followed; each
// object carries a lock of its own, so two threads calling with one handle (a
// write while another thread closes) take turns instead of racing.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

template <class T> class HandleTable
{
public:
    struct Entry
    {
        std::mutex lock; // held for every call on the object
        std::unique_ptr<T> object;
    };

    // Adopts the object; its address is the handle.
    void *add(std::unique_ptr<T> object)
    {
        if (!object)
            return nullptr;
        auto entry = std::make_shared<Entry>();
        void *handle = object.get();
        entry->object = std::move(object);
        std::lock_guard<std::mutex> guard(mutex_);
        entries_[handle] = std::move(entry);
        return handle;
    }

    // Runs f(object) under the object's lock; fallback for an unknown handle.
    template <class F, class R> R with(void *handle, R fallback, F f)
    {
        std::shared_ptr<Entry> entry = find(handle);
        if (!entry)
            return fallback;
        std::lock_guard<std::mutex> guard(entry->lock);
        if (!entry->object)
            return fallback;
        return f(*entry->object);
    }

    // Takes the object out of the table; it is destroyed once no call on it runs.
    std::unique_ptr<T> remove(void *handle)
    {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto it = entries_.find(handle);
            if (it == entries_.end())
                return nullptr;
            entry = std::move(it->second);
            entries_.erase(it);
        }
        std::lock_guard<std::mutex> guard(entry->lock);
        return std::move(entry->object);
    }

private:
    std::shared_ptr<Entry> find(void *handle)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = entries_.find(handle);
        return it == entries_.end() ? nullptr : it->second;
    }

    std::mutex mutex_; // guards entries_ only
    std::map<void *, std::shared_ptr<Entry>> entries_;
};
