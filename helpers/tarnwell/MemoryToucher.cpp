// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryToucher.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <system_error>
#include <thread>

namespace {

// Small enough that a deadline cuts a chunk short within milliseconds even
// on a busy CPU, large enough to keep huge pages whole.
constexpr std::size_t kSliceBytes = 2 * 1024 * 1024;

// One write per page is enough to have the whole page backed by memory. It has to be a write, as
// reading could map the shared zero page, and volatile keeps the compiler from dropping it.
void TouchPageByPage(char* start, std::size_t size, std::size_t pageSize)
{
    for (std::size_t offset = 0; offset < size; offset += pageSize)
        static_cast<volatile char*>(start)[offset] = 1;
}

}

// At least one thread, as the clamp in Touch needs an upper bound no lower than 1.
Tarnwell::MemoryToucher::MemoryToucher(std::size_t pageSize, std::size_t threads)
    : pageSize_(pageSize)
    , threads_(std::max<std::size_t>(threads, 1))
{}

Tarnwell::MemoryToucher::~MemoryToucher()
{
    Release();
}

std::int64_t Tarnwell::MemoryToucher::Touch(std::size_t bytes, bool hugePages, Clock::time_point stopAt)
{
    // Rounds down to whole pages: 10000 bytes become 8192 with 4096-byte pages, and less than a
    // page maps nothing.
    bytes = bytes / pageSize_ * pageSize_;
    if (bytes == 0)
        return 0;
    void* const address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return -1;
    // Recorded before any touching, so Release also unmaps a chunk that was cut short or failed.
    mappings_.push_back({address, bytes});
    // Without the advice the system's setting decides; with it a kernel
    // without huge pages just keeps small ones.
    ::madvise(address, bytes, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);

    // Rounded up, so 5 MiB make three slices, the last of 1 MiB.
    const std::size_t slices = (bytes + kSliceBytes - 1) / kSliceBytes;
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> done = 0;
    std::atomic<int> error = 0;
    const auto work = [&] {
        for (std::size_t slice = next++; slice < slices && error == 0; slice = next++) {
            // Checked only between slices: one already begun is finished and counted.
            if (Clock::now() >= stopAt)
                return;
            char* const start = static_cast<char*>(address) + slice * kSliceBytes;
            const std::size_t size = std::min(kSliceBytes, bytes - slice * kSliceBytes);
            if (!Populate(start, size)) {
                int expected = 0;
                // errno belongs to each thread, so the first failure is kept here for the caller's
                // thread; it also stops the others from taking more slices.
                error.compare_exchange_strong(expected, errno);
                return;
            }
            done += size;
        }
    };
    // The calling thread works too: three slices with four threads allowed start two helpers.
    const std::size_t wanted = std::clamp<std::size_t>(slices, 1, threads_);
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    // The helpers use this call's locals by reference and must end before it returns.
    for (std::thread& helper : helpers)
        helper.join();
    if (error != 0) {
        errno = error;
        return -1;
    }
    touched_ += done;
    return static_cast<std::int64_t>(done.load());
}

bool Tarnwell::MemoryToucher::Populate(char* start, std::size_t size)
{
    if (kernelPopulates_) {
        if (::madvise(start, size, MADV_POPULATE_WRITE) == 0)
            return true;
        // Kernels before 5.14 do not know the advice.
        if (errno != EINVAL)
            return false;
        // Turned off for all threads and later chunks; this slice goes on to be touched by hand.
        kernelPopulates_ = false;
    }
    TouchPageByPage(start, size, pageSize_);
    return true;
}

void Tarnwell::MemoryToucher::Release()
{
    for (const Mapping& mapping : mappings_)
        ::munmap(mapping.address, mapping.size);
    // Forgetting the mappings makes a second call, such as the destructor's, harmless: those
    // addresses may belong to something else by then.
    mappings_.clear();
    touched_ = 0;
}
