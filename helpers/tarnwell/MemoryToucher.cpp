#include "MemoryToucher.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <thread>

namespace {

// Faulting pages in is bound by the page allocator and zeroing, which scale
// over a few cores; more threads mostly contend for the same locks.
constexpr std::size_t kThreads = 4;
constexpr std::size_t kLeastPerThread = 8 * 1024 * 1024;

void TouchPageByPage(char* start, std::size_t size, std::size_t pageSize)
{
    for (std::size_t offset = 0; offset < size; offset += pageSize)
        static_cast<volatile char*>(start)[offset] = 1;
}

}

Tarnwell::MemoryToucher::MemoryToucher(std::size_t pageSize) : pageSize_(pageSize) {}

Tarnwell::MemoryToucher::~MemoryToucher()
{
    Release();
}

bool Tarnwell::MemoryToucher::Touch(std::size_t bytes)
{
    bytes = bytes / pageSize_ * pageSize_;
    if (bytes == 0)
        return true;
    void* const address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return false;
    mappings_.push_back({address, bytes});
    // Huge pages would make every fault wait for compaction and round the
    // last chunk before the floor up to 2 MiB.
    ::madvise(address, bytes, MADV_NOHUGEPAGE);

    const std::size_t pages = bytes / pageSize_;
    const std::size_t threads = std::clamp<std::size_t>(bytes / kLeastPerThread, 1, kThreads);
    const std::size_t pagesPerThread = (pages + threads - 1) / threads;
    std::vector<std::thread> helpers;
    bool populated[kThreads] = {};
    int errors[kThreads] = {};
    for (std::size_t i = 0; i < threads; ++i) {
        char* const start = static_cast<char*>(address) + i * pagesPerThread * pageSize_;
        const std::size_t size = std::min(pagesPerThread, pages - std::min(pages, i * pagesPerThread)) * pageSize_;
        const auto work = [this, start, size, &populated, &errors, i] {
            populated[i] = size == 0 || Populate(start, size);
            errors[i] = errno;
        };
        if (i + 1 < threads)
            helpers.emplace_back(work);
        else
            work();
    }
    for (std::thread& helper : helpers)
        helper.join();
    for (std::size_t i = 0; i < threads; ++i) {
        if (!populated[i]) {
            errno = errors[i];
            return false;
        }
    }
    touched_ += bytes;
    return true;
}

bool Tarnwell::MemoryToucher::Populate(char* start, std::size_t size)
{
    if (kernelPopulates_) {
        if (::madvise(start, size, MADV_POPULATE_WRITE) == 0)
            return true;
        // Kernels before 5.14 do not know the advice.
        if (errno != EINVAL)
            return false;
        kernelPopulates_ = false;
    }
    TouchPageByPage(start, size, pageSize_);
    return true;
}

void Tarnwell::MemoryToucher::Release()
{
    for (const Mapping& mapping : mappings_)
        ::munmap(mapping.address, mapping.size);
    mappings_.clear();
    touched_ = 0;
}
