/*
 * Writes a finished game as header, script and end mark, and reads such a text back with checks.
 * The header and end mark are '#' lines, which the script parser skips, so parse_kept_run can hand
 * it the whole text. Reading goes from the header's fields and digest to the simulation version,
 * then to the end mark and the script, and the first check that fails decides the fault. Renaming
 * works on the raw text and replaces one line.
 */
#include "app/kept_run.hpp"

#include <map>

#include "platform/base/decimal.hpp"
#include "platform/files/files.hpp"

namespace ombrast {
namespace {

constexpr std::string_view first_line = "# Ombrast replay";
constexpr std::string_view end_line = "# end";
constexpr std::string_view name_key = "# name";

// The generator's constants: its state after a seed is (inc + seed) * mul + inc.
constexpr std::uint64_t pcg_multiplier = 6364136223846793005ULL;
constexpr std::uint64_t pcg_increment = 1442695040888963407ULL;

// The inverse of an odd number modulo 2^64 (Newton's iteration doubles the good bits).
constexpr std::uint64_t inverse_of(std::uint64_t odd) {
    // The square of an odd number is 1 modulo 8, so it is its own inverse in 3 bits. Five rounds
    // bring that to 6, 12, 24, 48 and 96 bits, past the 64 needed.
    std::uint64_t x = odd;  // right in the lowest 3 bits
    for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
    return x;
}
static_assert(inverse_of(pcg_multiplier) * pcg_multiplier == 1);

// Splits "# key value" into key and value; the value may be empty or hold blanks.
bool header_field(std::string_view line, std::string_view& key, std::string_view& value) {
    // "# window 0 99 ab" gives the key "window" and the value "0 99 ab"; "# whole" gives an empty
    // value. A second blank right after "# " leaves the key empty, and the line is no field.
    if (line.size() < 3 || line.substr(0, 2) != "# ") return false;
    const std::string_view rest = line.substr(2);
    const std::size_t blank = rest.find(' ');
    key = rest.substr(0, blank);
    value = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    return !key.empty();
}

KeptRunLoad fault(KeptRunFault kind, const std::string& file_name, const std::string& why) {
    KeptRunLoad load;
    load.fault = kind;
    load.error = file_name + ": " + why;
    return load;
}

// The header's fields by key, in the file's order; "window" may repeat.
struct HeaderFields {
    std::map<std::string, std::string, std::less<>> single;
    std::string digest_text;  // "frames", "window" and "whole" lines in the digest's own form
    std::size_t lines = 0;    // header lines read, the first one included
};

HeaderFields read_header(const std::vector<std::string>& lines) {
    HeaderFields fields;
    fields.lines = 1;
    // Starts after the first line, which the caller has checked. The header ends at the first line
    // that is no field or after "whole", so comments inside the script are not taken for fields.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view key, value;
        if (!header_field(lines[i], key, value)) break;
        ++fields.lines;
        if (key == "frames" || key == "window" || key == "whole") fields.digest_text += lines[i].substr(2) + "\n";
        // emplace keeps the value already there, so of two lines with the same key the first one
        // counts.
        if (key != "window") fields.single.emplace(std::string(key), std::string(value));
        if (key == "whole") break;  // the script follows
    }
    return fields;
}

}  // namespace

std::string tile_text(int tile) { return (tile < 10 ? "0" : "") + std::to_string(tile); }

// Solves state = (inc + seed) * mul + inc for the seed, undoing the steps from the last to the
// first. Unsigned arithmetic wraps modulo 2^64 and the multiplier is odd, so each state has
// exactly one seed.
std::uint64_t seed_for_state(std::uint64_t state) {
    return (state - pcg_increment) * inverse_of(pcg_multiplier) - pcg_increment;
}

bool has_kept_run_header(std::string_view text) {
    // The first line is 16 bytes long, so 64 are enough to judge it without splitting a long
    // script into lines.
    const std::vector<std::string> lines = platform::split_lines(text.substr(0, 64));
    return !lines.empty() && lines.front() == first_line;
}

std::string format_kept_run(const KeptRunHeader& h, std::string_view script_text) {
    std::string out(first_line);
    out += "\n# version " + h.version + "\n";
    out += "# simulation " + std::to_string(h.simulation) + "\n";
    out += "# tile " + tile_text(h.tile) + "\n";
    out += "# frames " + std::to_string(h.frames) + "\n";
    out += "# score " + std::to_string(h.score) + "\n";
    out += std::string("# result ") + (h.won ? "won" : "lost") + "\n";
    // The name is written as it is and must hold no line break, or its rest would be read as a
    // line of its own.
    out += std::string(name_key) + " " + h.name + "\n";
    out += "# seed " + std::to_string(h.seed) + "\n";
    // The digest's own text form, every line made a comment.
    for (const std::string& line : platform::split_lines(format_digest(h.digest, ""))) {
        // The digest's frames line is left out because "# frames" already stands above, and
        // read_header would collect both.
        if (line.empty() || line.front() == '#' || line.rfind("frames ", 0) == 0) continue;
        out += "# " + line + "\n";
    }
    out += script_text;
    out += std::string(end_line) + "\n";
    return out;
}

KeptRunLoad parse_kept_run(std::string_view text, const std::string& file_name) {
    const std::vector<std::string> lines = platform::split_lines(text);
    if (lines.empty() || lines.front() != first_line) {
        return fault(KeptRunFault::NotAReplay, file_name, "not a replay (it does not start with '# Ombrast replay')");
    }
    const HeaderFields fields = read_header(lines);
    const auto field = [&](std::string_view key) -> const std::string* {
        const auto it = fields.single.find(key);
        return it == fields.single.end() ? nullptr : &it->second;
    };
    KeptRunHeader h;
    const std::string* simulation = field("simulation");
    const auto simulation_number = simulation ? parse_decimal<int>(*simulation) : std::nullopt;
    if (!simulation_number) return fault(KeptRunFault::NotAReplay, file_name, "not a replay (no simulation version)");
    h.simulation = *simulation_number;

    const std::string* version = field("version");
    const std::string* tile = field("tile");
    const std::string* score = field("score");
    const std::string* result = field("result");
    const std::string* name = field("name");
    const std::string* seed = field("seed");
    // A missing tile and one that is no number both become -1, so the range check below catches
    // them together with numbers over 30.
    const int tile_number = tile ? parse_decimal<int>(*tile).value_or(-1) : -1;
    const auto score_number = score ? parse_decimal<std::int64_t>(*score, true) : std::nullopt;
    const auto seed_number = seed ? parse_decimal<std::uint64_t>(*seed) : std::nullopt;
    if (!version || tile_number < 0 || tile_number > 30 || !score_number || !result ||
        (*result != "won" && *result != "lost") || !name || !seed_number) {
        return fault(KeptRunFault::NotAReplay, file_name, "not a replay (its header is incomplete)");
    }
    h.version = *version;
    h.tile = tile_number;
    h.score = *score_number;
    h.won = *result == "won";
    h.name = *name;
    h.seed = *seed_number;

    std::string error;
    const auto digest = parse_digest(fields.digest_text, error);
    if (!digest) return fault(KeptRunFault::NotAReplay, file_name, "not a replay (its digests: " + error + ")");
    h.digest = *digest;
    // The frame count comes from the digest, whose text includes the "# frames" line, so the two
    // counts agree after reading.
    h.frames = digest->frames;

    // Tested once the header is known to be complete, so its claims can be handed back, but before
    // the end mark and script, which another version's file is not judged by.
    if (h.simulation != simulation_version) {
        KeptRunLoad load = fault(KeptRunFault::OtherSimulation, file_name,
                                 "this replay comes from another simulation version (" +
                                     std::to_string(h.simulation) + "; this game plays version " +
                                     std::to_string(simulation_version) + ")");
        load.header = h;
        return load;
    }
    // Empty lines after the end mark are allowed; other text after it makes the file count as cut
    // short.
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].empty()) --last;
    if (last == 0 || lines[last - 1] != end_line) {
        return fault(KeptRunFault::NotAReplay, file_name, "not a whole replay (it is cut short: no '# end' line)");
    }
    // Given the text from its very start, the parser names faults by their line in the file.
    ScriptLoad script = parse_input_script(text, file_name);
    if (!script.script) return fault(KeptRunFault::NotAReplay, file_name, "not a replay (" + script.error + ")");
    // An absent seed compares unequal to every number, so a script without a seed line is refused
    // here as well.
    if (script.script->seed != h.seed) {
        return fault(KeptRunFault::NotAReplay, file_name, "not a replay (its seed line differs from its header)");
    }
    KeptRunLoad load;
    load.header = h;
    load.script = std::move(script.script);
    return load;
}

KeptRunLoad load_kept_run(const std::string& path) {
    std::string error;
    const auto text = platform::read_regular_file(path, max_script_bytes, error);
    // A file that cannot be read has no fault kind of its own; the error text alone tells it from
    // a broken replay.
    if (!text) return fault(KeptRunFault::NotAReplay, path, error);
    return parse_kept_run(*text, path);
}

std::optional<std::string> rename_kept_run(std::string_view text, const std::string& name) {
    if (!has_kept_run_header(text)) return std::nullopt;
    // The name line is one of the first few; everything else stays byte for byte.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
        // The bare key is accepted too, so a name line that lost its trailing blank is still
        // found, while a longer key such as "# names" does not match.
        if (line == name_key || line.rfind(std::string(name_key) + " ", 0) == 0) {
            std::string out(text.substr(0, at));
            out += std::string(name_key) + " " + name;
            // The old line is measured without its '\n', so the copied rest begins with that line
            // end and the new name may have another length.
            out += text.substr(at + line.size());
            return out;
        }
        // The search gives up where the comment lines end, so it does not reach into the script's
        // steps.
        if (line.empty() || line.front() != '#' || end == std::string_view::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace ombrast
