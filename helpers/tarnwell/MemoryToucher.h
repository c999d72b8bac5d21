// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarnwell {

// Owns the anonymous memory the tool touches to make the kernel reclaim
// cache, and gives it all back when released or destroyed.
class MemoryToucher
{
public:
    using Clock = std::chrono::steady_clock;

    // Faulting pages in is bound by the page allocator and zeroing: on a
    // 16-core machine four threads touched fastest, more contended.
    static constexpr std::size_t kThreads = 4;

    MemoryToucher(std::size_t pageSize, std::size_t threads = kThreads);
    ~MemoryToucher();
    MemoryToucher(const MemoryToucher&) = delete;
    MemoryToucher& operator=(const MemoryToucher&) = delete;

    // Maps bytes more (whole pages) and makes them resident, on huge pages
    // where asked and the kernel has them, until done or until stopAt; the
    // bytes made resident, or -1 with errno set when the kernel refuses.
    // Threads that cannot be created leave their share to the others.
    std::int64_t Touch(std::size_t bytes, bool hugePages, Clock::time_point stopAt);
    void Release();

    std::uint64_t touched() const { return touched_; }

private:
    struct Mapping
    {
        void* address;
        std::size_t size;
    };

    bool Populate(char* start, std::size_t size);

    std::size_t pageSize_;
    std::size_t threads_;
    std::vector<Mapping> mappings_;
    std::uint64_t touched_ = 0;
    // Shared by the touching threads.
    std::atomic<bool> kernelPopulates_ = true;
};

}
