// Input scripts as anyone may write them: a script that parses is written back
// line by line the way the recorder writes it, and must parse to the same
// script; a script that does not parse is refused with its file and line named.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/input_script.hpp"
#include "fuzz_check.hpp"

using namespace ombrast;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScriptLoad first = parse_input_script(text, "in.txt");
    if (!first.script) {
        fuzz::check(first.error.rfind("in.txt:", 0) == 0, "a refusal names the file and line");
        fuzz::check(first.error.find('\n') == std::string::npos, "a refusal is one line");
        return 0;
    }
    std::string written;
    if (first.script->seed) written += "seed " + std::to_string(*first.script->seed) + "\n";
    for (std::size_t i = 0; i < first.script->steps.size(); ++i) {
        const ScriptStep step = first.script->steps[i];
        append_script_line(written, step.frame, step.input);
        written += '\n';
    }
    const ScriptLoad second = parse_input_script(written, "out.txt");
    fuzz::check(second.script.has_value(), "a written script parses");
    fuzz::check(second.script->seed == first.script->seed, "the seed survives");
    fuzz::check(second.script->steps.size() == first.script->steps.size(), "every line survives");
    for (std::size_t i = 0; i < first.script->steps.size(); ++i) {
        const ScriptStep a = first.script->steps[i];
        const ScriptStep b = second.script->steps[i];
        fuzz::check(a.frame == b.frame && a.input == b.input, "every step reads back the same");
        platform::InputFrame normalised = a.input;
        normalise_input(normalised);
        fuzz::check(normalised == a.input, "a parsed step is already within what a script can express");
    }
    return 0;
}
