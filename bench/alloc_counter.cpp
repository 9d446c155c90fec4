// Every heap allocation of the process goes through malloc (operator new, SDL,
// SDL_ttf and FreeType alike), so the benchmark puts its own malloc in front
// of the C library's and counts the calls.

#include "alloc_counter.hpp"

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<std::uint64_t> allocation_count{0};

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}

namespace ombrast::bench {

std::uint64_t allocations() { return allocation_count.load(std::memory_order_relaxed); }

}  // namespace ombrast::bench
