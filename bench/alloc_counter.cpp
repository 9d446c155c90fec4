// Every heap allocation of the process goes through malloc (operator new, SDL,
// SDL_ttf and FreeType alike), so the benchmark puts its own malloc in front
// of the C library's and counts the calls.

#include "alloc_counter.hpp"

#include <execinfo.h>
#include <unistd.h>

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
// While set, the first allocations print where they come from (stderr).
std::atomic<int> traced_allocations{0};
thread_local bool tracing = false;

void trace() {
    if (traced_allocations.load(std::memory_order_relaxed) <= 0 || tracing) return;
    tracing = true;
    traced_allocations.fetch_sub(1);
    void* frames[16];
    const int n = backtrace(frames, 16);
    backtrace_symbols_fd(frames, n, 2);
    (void)!write(2, "--\n", 3);
    tracing = false;
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    trace();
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
void trace_allocations(int n) { traced_allocations.store(n); }

}  // namespace ombrast::bench
