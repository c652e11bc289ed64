#include "plotlib/axes/large_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

// Under AddressSanitizer the blocks come from the allocator it watches, so
// that a store written past its room is still caught there.
#if defined(__SANITIZE_ADDRESS__)
#define KAVRO_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRO_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace plotlib {

namespace {

constexpr std::size_t kPiece = std::size_t{2} << 20;
// The head keeps the mapped length; 64 bytes keep the block aligned for
// any element type.
constexpr std::size_t kHead = 64;

// The mapped length for `bytes` bytes of room; 0 when that does not fit a
// size_t.
std::size_t mappedLength(std::size_t bytes) {
    if (bytes > SIZE_MAX - kHead - kPiece) return 0;
    return (bytes + kHead + kPiece - 1) / kPiece * kPiece;
}

}  // namespace

std::size_t largeBlockRoom(std::size_t bytes) {
    const std::size_t length = mappedLength(bytes);
    return length == 0 ? 0 : length - kHead;
}

void* takeLargeBlock(std::size_t bytes) {
    const std::size_t length = mappedLength(bytes);
    if (length == 0) return nullptr;
#ifdef KAVRO_BLOCKS_FROM_HEAP
    void* p = std::calloc(length, 1);
    if (p == nullptr) return nullptr;
#else
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Only advice: without large pages the block works as well, in small
    // pages.
    madvise(p, length, MADV_HUGEPAGE);
#endif
    *static_cast<std::size_t*>(p) = length;
    return static_cast<unsigned char*>(p) + kHead;
}

void giveLargeBlock(void* block) {
    if (block == nullptr) return;
    void* p = static_cast<unsigned char*>(block) - kHead;
#ifdef KAVRO_BLOCKS_FROM_HEAP
    std::free(p);
#else
    munmap(p, *static_cast<std::size_t*>(p));
#endif
}

}  // namespace plotlib
