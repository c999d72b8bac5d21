#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarnwell {

// Owns the anonymous memory the tool touches to make the kernel reclaim
// cache, and gives it all back when released or destroyed.
class MemoryToucher {
public:
    explicit MemoryToucher(std::size_t pageSize);
    ~MemoryToucher();
    MemoryToucher(const MemoryToucher&) = delete;
    MemoryToucher& operator=(const MemoryToucher&) = delete;

    // Maps bytes more (whole pages) and makes every page resident; false
    // with errno set when the kernel refuses.
    bool Touch(std::size_t bytes);
    void Release();

    std::uint64_t touched() const { return touched_; }

private:
    struct Mapping {
        void* address;
        std::size_t size;
    };

    bool Populate(char* start, std::size_t size);

    std::size_t pageSize_;
    std::vector<Mapping> mappings_;
    std::uint64_t touched_ = 0;
    // Shared by the touching threads.
    std::atomic<bool> kernelPopulates_ = true;
};

}
