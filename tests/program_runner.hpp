#pragma once
// Runs a program to its end in a working directory of the test's choosing,
// with some environment variables set or removed, and keeps what it printed.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ombrast::testing {

struct ProgramRun {
    int exit_code = -1;  // 128 + the signal when one ended it
    std::string out;
    std::string err;
};

// A variable without a value is removed from the environment.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

inline std::string whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// stdout and stderr pass through scratch files beside the working directory.
inline ProgramRun run_program(std::vector<std::string> words, const std::filesystem::path& cwd,
                              const EnvChanges& env) {
    const std::filesystem::path out_path = cwd.parent_path() / (cwd.filename().string() + ".out");
    const std::filesystem::path err_path = cwd.parent_path() / (cwd.filename().string() + ".err");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        for (const auto& [name, value] : env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = whole_file(out_path);
    run.err = whole_file(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return run;
}

}  // namespace ombrast::testing
