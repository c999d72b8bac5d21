/* SPDX-License-Identifier: GPL-3.0-or-later */
// The heap of the helpers that start on every memory sample. musl's own
// allocator gives each buffer of a few kilobytes a mapping of its own and
// unmaps it when the buffer is freed: a dozen system calls and as many page
// faults on the sample's path, a fifth of the helper's run. These processes
// live for milliseconds, so memory comes from a static arena and goes back at
// exit; only the latest block is given back or grown in place. A block the
// arena cannot hold gets a mapping of its own.
#include <errno.h>
#include <stdalign.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { ArenaBytes = 256 * 1024, Alignment = 16 };

// Sits just before the block; its size keeps the block aligned.
typedef struct BlockHeader {
    size_t capacity;
    // The length of the block's own mapping, 0 for a block in the arena.
    size_t mappedLength;
} BlockHeader;

_Static_assert(sizeof(BlockHeader) % Alignment == 0, "blocks stay aligned");

static alignas(Alignment) unsigned char arena[ArenaBytes];
static size_t arenaUsed;
static void* latestBlock;

static BlockHeader* HeaderOf(void* block)
{
    return (BlockHeader*)block - 1;
}

// False when the rounding would overflow.
static bool RoundUp(size_t size, size_t unit, size_t* rounded)
{
    if (size > SIZE_MAX - (unit - 1))
        return false;
    *rounded = (size + unit - 1) / unit * unit;
    return true;
}

static size_t PageSize(void)
{
    static size_t pageSize;
    if (!pageSize)
        pageSize = (size_t)sysconf(_SC_PAGESIZE);
    return pageSize;
}

static bool MappingLength(size_t size, size_t* length)
{
    return size <= SIZE_MAX - sizeof(BlockHeader) && RoundUp(size + sizeof(BlockHeader), PageSize(), length);
}

static void* MapBlock(size_t size)
{
    size_t length;
    if (!MappingLength(size, &length)) {
        errno = ENOMEM;
        return NULL;
    }
    void* mapping = mmap(NULL, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return NULL;
    BlockHeader* header = mapping;
    header->capacity = length - sizeof(BlockHeader);
    header->mappedLength = length;
    return header + 1;
}

// Room for size bytes after the arena's blocks, or NULL.
static void* TakeFromArena(size_t size)
{
    size_t rounded;
    if (!RoundUp(size, Alignment, &rounded) || rounded > ArenaBytes - arenaUsed - sizeof(BlockHeader))
        return NULL;
    BlockHeader* header = (BlockHeader*)(arena + arenaUsed);
    header->capacity = rounded;
    header->mappedLength = 0;
    arenaUsed += sizeof(BlockHeader) + rounded;
    latestBlock = header + 1;
    return latestBlock;
}

// The latest block of the arena grows into the arena's free end.
static bool GrowInPlace(void* block, size_t size)
{
    if (block != latestBlock)
        return false;
    BlockHeader* header = HeaderOf(block);
    const size_t start = (size_t)((unsigned char*)block - arena);
    size_t rounded;
    if (!RoundUp(size, Alignment, &rounded) || rounded > ArenaBytes - start)
        return false;
    header->capacity = rounded;
    arenaUsed = start + rounded;
    return true;
}

static void* Allocate(size_t size)
{
    void* block = TakeFromArena(size);
    return block ? block : MapBlock(size);
}

static void Release(void* block)
{
    if (!block)
        return;
    BlockHeader* header = HeaderOf(block);
    if (header->mappedLength) {
        munmap(header, header->mappedLength);
    } else if (block == latestBlock) {
        arenaUsed = (size_t)((unsigned char*)header - arena);
        latestBlock = NULL;
    }
}

void* malloc(size_t size)
{
    return Allocate(size);
}

void free(void* block)
{
    Release(block);
}

void* calloc(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return NULL;
    }
    void* block = Allocate(count * size);
    // Arena memory may have been used by a block already given back.
    if (block && !HeaderOf(block)->mappedLength)
        memset(block, 0, count * size);
    return block;
}

void* realloc(void* block, size_t size)
{
    if (!block)
        return Allocate(size);
    BlockHeader* header = HeaderOf(block);
    if (size <= header->capacity || GrowInPlace(block, size))
        return block;
    if (header->mappedLength) {
        size_t length;
        if (!MappingLength(size, &length)) {
            errno = ENOMEM;
            return NULL;
        }
        void* moved = mremap(header, header->mappedLength, length, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return NULL;
        header = moved;
        header->capacity = length - sizeof(BlockHeader);
        header->mappedLength = length;
        return header + 1;
    }
    void* grown = Allocate(size);
    if (!grown)
        return NULL;
    memcpy(grown, block, header->capacity);
    Release(block);
    return grown;
}
