#pragma once
// A broken property ends the run the way a crash does, so libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

namespace ombrast::fuzz {

inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace ombrast::fuzz
