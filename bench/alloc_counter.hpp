#pragma once
// Heap allocations made by this process, counted by the benchmark's own
// replacement of the global operator new.

#include <cstdint>

namespace ombrast::bench {

std::uint64_t allocations();
// The next n allocations print their call stacks (to find a stray one).
void trace_allocations(int n);

}  // namespace ombrast::bench
