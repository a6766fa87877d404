#pragma once

// A bounded queue between exactly one producing and one consuming thread,
// without locks or allocation after construction: how values cross between
// the audio thread and the rest of the program. A push onto a full queue
// fails and leaves the queue as it was.

#include <atomic>
#include <cstddef>
#include <vector>

namespace zelvar::live {

template <typename T>
class SpscQueue
{
public:
    // Holds up to `capacity` items.
    explicit SpscQueue(std::size_t capacity) : slots_(capacity + 1) {}
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    // Producer only.
    bool push(const T& item)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = advance(tail);
        if (next == head_.load(std::memory_order_acquire))
            return false;
        slots_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer only.
    bool pop(T& item)
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        item = slots_[head];
        head_.store(advance(head), std::memory_order_release);
        return true;
    }

    // Consumer only: drops everything queued so far.
    void clear()
    {
        T ignored;
        while (pop(ignored))
        {
        }
    }

private:
    std::size_t advance(std::size_t index) const { return index + 1 == slots_.size() ? 0 : index + 1; }

    std::vector<T> slots_;
    // Apart, so the two threads do not share a cache line for them.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

} // namespace zelvar::live
