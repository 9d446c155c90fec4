#pragma once
// Heap allocations made by this process, counted by the benchmark's own
// replacement of the global operator new.

#include <cstdint>

namespace ombrast::bench {

std::uint64_t allocations();

}  // namespace ombrast::bench
