#include "platform/drawing/large_buffer.hpp"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ombrast::platform {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t cache_line = 64;

// Smaller blocks are not worth a huge page's room.
std::size_t alignment_for(std::size_t bytes) { return bytes >= huge_page / 2 ? huge_page : cache_line; }

std::size_t rounded(std::size_t bytes) {
    const std::size_t align = alignment_for(bytes);
    return (std::max<std::size_t>(bytes, 1) + align - 1) / align * align;
}

}  // namespace

void* allocate_large(std::size_t bytes) {
    const std::size_t align = alignment_for(bytes);
    void* p = ::operator new(rounded(bytes), std::align_val_t{align});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A wish: refused, the pages stay small and everything works the same.
    if (align == huge_page) madvise(p, rounded(bytes), MADV_HUGEPAGE);
#endif
    return p;
}

void free_large(void* p, std::size_t bytes) { ::operator delete(p, rounded(bytes), std::align_val_t{alignment_for(bytes)}); }

}  // namespace ombrast::platform
