#pragma once
// `ombrast --verify FILE`: a kept run replayed headless as fast as it goes,
// its result and every frame-trace digest held against its header. A file of
// the replay corpus (an input script with NAME.digest beside it) is held
// against that digest instead, replayed as the corpus test replays it.

#include <filesystem>
#include <string>

namespace ombrast {

struct Verdict {
    int exit_code = 0;  // 0 all match, 1 they do not (or another simulation version), 2 not a replay
    std::string line;   // one line for stdout, without its end
};

Verdict verify_replay(const std::string& path, const std::filesystem::path& data_dir);

}  // namespace ombrast
