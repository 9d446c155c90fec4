/*
 * Turns input-script text into steps and input back into text. Loading reads the file, then
 * parse_input_script runs a LineReader twice over the same text: a counting pass that reports the
 * first fault, and a storing pass into memory reserved from those counts. ScriptSteps packs each
 * step into a small record plus a shared list of keys, and ScriptPlayer walks the steps forward as
 * frames are asked for. ScriptRecorder goes the other way and writes a line just when the input
 * changes, since the player holds the last input until the next step.
 */
#include "app/input_script.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>

#include "platform/base/decimal.hpp"
#include "platform/files/files.hpp"
#include "platform/files/printable.hpp"
#include "platform/facade/screen.hpp"

namespace ombrast {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The words are views into the line, so they last only as long as the text does. A run of blanks
// counts as one gap and a blank line gives no words. No word is empty, which lets read() look at
// words.front().front().
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A word shown in a message: long words are cut short, and every byte a
// terminal could take for a control (C1 controls and bytes of no character
// included) is shown as \xNN.
std::string quoted(std::string_view word) {
    // Cut to 24 bytes before escaping, so no \xNN is split in the middle; the shown form may be
    // longer than that.
    std::string shown = platform::printable(word.substr(0, 24));
    if (word.size() > 24) shown += "...";
    return "'" + shown + "'";
}

// The letters may come in any order but each at most once: "LR" and "RL" give the same bits, while
// "LL" and "LX" are refused.
std::optional<std::uint8_t> parse_buttons(std::string_view word) {
    if (word == "-") return std::uint8_t{0};
    std::uint8_t buttons = 0;
    for (char c : word) {
        const std::uint8_t bit = c == 'L'   ? platform::button_left
                                 : c == 'R' ? platform::button_right
                                 : c == 'M' ? platform::button_middle
                                            : 0;
        if (bit == 0 || (buttons & bit) != 0) return std::nullopt;
        buttons = static_cast<std::uint8_t>(buttons | bit);
    }
    return buttons;
}

// Reads one script line into the script; returns the fault, empty when none.
// A reader that only counts checks every line as well, and tells how much
// room the steps will take, so that they are stored without growing.
class LineReader {
public:
    // The store flag governs the steps alone: seed and layout go into the script either way,
    // because the checks for a second one look there.
    LineReader(InputScript& script, bool store) : script_(script), store_(store) {}
    std::size_t steps() const { return steps_; }
    std::size_t keys() const { return keys_; }

    std::string read(std::string_view line) {
        const auto words = split_words(line);
        // A '#' counts after leading blanks too, but not further along a line: in "5 10 20 # x" it
        // stands in the buttons' place and is a fault.
        if (words.empty() || words.front().front() == '#') return {};
        if (words.front() == "seed") return read_seed(words);
        if (words.front() == "layout") return read_layout(words);
        return read_step(words);
    }

private:
    std::string read_seed(const std::vector<std::string_view>& words) {
        if (script_.seed) return "the seed is given twice";
        if (steps_ > 0) return "'seed' must come before the first frame line";
        if (words.size() != 2) return "expected 'seed N' with one whole number";
        const std::string_view value = words[1];
        const auto seed = parse_decimal<std::uint64_t>(value);
        if (!seed) return "the seed " + quoted(value) + " is not a whole number from 0 to 18446744073709551615";
        script_.seed = seed;
        return {};
    }

    std::string read_layout(const std::vector<std::string_view>& words) {
        if (script_.layout) return "the keyboard layout is given twice";
        if (steps_ > 0) return "'layout' must come before the first frame line";
        if (words.size() != 2) return "expected 'layout qwertz', 'layout qwerty' or 'layout azerty'";
        script_.layout = layout_from_name(words[1]);
        if (!script_.layout) return "the keyboard layout " + quoted(words[1]) + " is not qwertz, qwerty or azerty";
        return {};
    }

    std::string read_step(const std::vector<std::string_view>& words) {
        const std::string_view frame_word = words[0];
        const auto frame = parse_decimal<std::int64_t>(frame_word);
        if (!frame) return "expected a frame number or 'seed', found " + quoted(frame_word);
        // ScriptPlayer stops at the first step beyond the frame asked for, so the numbers must
        // rise. The first step may have any frame number, hence the test of steps_ before
        // last_frame_ means anything.
        if (steps_ > 0 && *frame <= last_frame_) {
            return "frame " + std::to_string(*frame) + " does not come after frame " + std::to_string(last_frame_);
        }
        if (words.size() < 3) return "expected 'FRAME X Y [BUTTONS [KEY ...]]'";
        const auto x = parse_decimal<std::int64_t>(words[1], true);
        if (!x) return "the x position " + quoted(words[1]) + " is not a whole number";
        const auto y = parse_decimal<std::int64_t>(words[2], true);
        if (!y) return "the y position " + quoted(words[2]) + " is not a whole number";

        ScriptStep step;
        step.frame = *frame;
        // Clamped while still 64 bits wide, so a huge number cannot wrap in the cast to int: -5
        // becomes 0 and 99999 the last column. ScriptSteps relies on it, having 10 bits for each
        // coordinate.
        step.input.mouse_x = static_cast<int>(std::clamp<std::int64_t>(*x, 0, platform::screen_width - 1));
        step.input.mouse_y = static_cast<int>(std::clamp<std::int64_t>(*y, 0, platform::screen_height - 1));
        // Keys are read from the fifth word on, so a line with keys but no buttons needs the '-',
        // as in "0 10 20 - 30".
        if (words.size() > 3) {
            const auto buttons = parse_buttons(words[3]);
            if (!buttons) return "the buttons " + quoted(words[3]) + " are not '-' or some of the letters L, R, M";
            step.input.buttons = *buttons;
        }
        for (std::size_t i = 4; i < words.size(); ++i) {
            const auto key = parse_decimal<int>(words[i]);
            if (!key || *key < 1 || *key >= platform::key_count) {
                return "the key " + quoted(words[i]) + " is not a scan code from 1 to 255";
            }
            // A key named twice is held once and stored once, so "- 30 30" adds one to the count.
            // That keeps the count equal to what push_back will store.
            if (!step.input.keys[static_cast<std::size_t>(*key)]) ++keys_;
            step.input.keys.set(static_cast<std::size_t>(*key));
        }
        // Counted in both passes, with or without storing, so the order checks above give the same
        // answers each time.
        ++steps_;
        last_frame_ = step.frame;
        if (store_) script_.steps.push_back(step);
        return {};
    }

    InputScript& script_;
    bool store_;
    std::size_t steps_ = 0;
    std::size_t keys_ = 0;
    std::int64_t last_frame_ = 0;
};

// One pass of the reader over every line; the fault with its line, or empty.
std::string read_lines(std::string_view text, const std::string& file_name, LineReader& reader) {
    // Line by line over the text, never a copy of its lines: a script of
    // millions of blank lines costs no more than its bytes.
    std::int64_t line_number = 0;
    std::string_view line;
    // The text is this function's own view, used up line by line; the caller's view stays whole
    // for a second pass.
    while (platform::next_line(text, line)) {
        ++line_number;
        const std::string fault = reader.read(line);
        // Blank and comment lines are counted too, from 1, so the number shown is the line's place
        // in the file.
        if (!fault.empty()) return file_name + ":" + std::to_string(line_number) + ": " + fault;
    }
    return {};
}

}  // namespace

ScriptLoad parse_input_script(std::string_view text, const std::string& file_name) {
    // The first pass checks every line and counts; the second stores the
    // steps into room made once.
    InputScript counted;
    // The counting pass fills a script of its own. Were both passes to share one, the seed left by
    // the first would make the second fail with "the seed is given twice".
    LineReader counter(counted, false);
    if (std::string fault = read_lines(text, file_name, counter); !fault.empty()) return {std::nullopt, std::move(fault)};
    InputScript script;
    script.steps.reserve(counter.steps(), counter.keys());
    LineReader reader(script, true);
    // The result can be dropped: the same text has just passed the same checks without a fault.
    read_lines(text, file_name, reader);
    return {std::move(script), {}};
}

ScriptLoad load_input_script(const std::string& path) {
    const platform::OutsideFile file = platform::read_outside_file(path, max_script_bytes);
    // The escaped path serves the messages alone, the file being opened by the path as given. The
    // parser puts the name into its faults unchanged, so it gets the escaped form.
    const std::string shown = platform::printable(path);
    if (file.status == platform::OutsideFile::Status::Missing) return {std::nullopt, shown + ": cannot open: " + std::strerror(ENOENT)};
    if (!file.read()) return {std::nullopt, shown + ": " + file.reason};
    return parse_input_script(file.bytes, shown);
}

void normalise_input(platform::InputFrame& input) {
    input.mouse_x = std::clamp(input.mouse_x, 0, platform::screen_width - 1);
    input.mouse_y = std::clamp(input.mouse_y, 0, platform::screen_height - 1);
    // Other button bits have no letter in a script. Left in, they would make the recorder see a
    // change and write a line that reads the same as the one before.
    input.buttons &= platform::button_left | platform::button_right | platform::button_middle;
    input.keys.reset(0);
}

// Frame 5 with the pointer at (10, 20), the left button and key 30 gives "5 10 20 L 30". The
// buttons word is written even when no button is held, so that a key cannot land in its place.
void append_script_line(std::string& out, std::int64_t frame, const platform::InputFrame& input) {
    // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out
    // of room and ec needs no check.
    char number[24];
    const auto append_number = [&](std::int64_t value) {
        const auto [end, ec] = std::to_chars(std::begin(number), std::end(number), value);
        out.append(number, end);
    };
    append_number(frame);
    out += ' ';
    append_number(input.mouse_x);
    out += ' ';
    append_number(input.mouse_y);
    out += ' ';
    if (input.buttons == 0) out += '-';
    if (input.buttons & platform::button_left) out += 'L';
    if (input.buttons & platform::button_right) out += 'R';
    if (input.buttons & platform::button_middle) out += 'M';
    for (int key = 1; key < platform::key_count; ++key) {
        if (!input.keys[static_cast<std::size_t>(key)]) continue;
        out += ' ';
        append_number(key);
    }
}

void ScriptSteps::reserve(std::size_t steps, std::size_t keys) {
    packed_.reserve(steps);
    keys_.reserve(keys);
}

void ScriptSteps::push_back(const ScriptStep& step) {
    const platform::InputFrame& in = step.input;
    // For x 100 and y 50 the low 20 bits are 100 + 50 * 1024 = 51300, with the buttons above them.
    // A negative coordinate or one over 1023 would spill into the neighbouring fields, hence the
    // need for normalised input.
    const auto pointer_and_buttons = static_cast<std::uint32_t>(in.mouse_x) |
                                     (static_cast<std::uint32_t>(in.mouse_y) << 10) |
                                     (static_cast<std::uint32_t>(in.buttons & 7u) << 20);
    // The size of keys_ is taken before this step's keys are added, so it marks where they begin.
    // A step without keys shares its first_key with the step after it.
    packed_.push_back(Packed{step.frame, pointer_and_buttons, static_cast<std::uint32_t>(keys_.size())});
    for (int key = 1; key < platform::key_count; ++key) {
        if (in.keys[static_cast<std::size_t>(key)]) keys_.push_back(static_cast<std::uint8_t>(key));
    }
}

// The index must be below size(), so back() needs at least one step.
ScriptStep ScriptSteps::operator[](std::size_t i) const {
    const Packed& p = packed_[i];
    ScriptStep step;
    step.frame = p.frame;
    step.input.mouse_x = static_cast<int>(p.pointer_and_buttons & 0x3ffu);
    step.input.mouse_y = static_cast<int>((p.pointer_and_buttons >> 10) & 0x3ffu);
    step.input.buttons = static_cast<std::uint8_t>((p.pointer_and_buttons >> 20) & 7u);
    // With first_key values 0, 2, 2 and three keys in all, the first step holds two keys, the
    // second none and the third one. The last step has no successor, so its keys run to the end of
    // the list.
    const std::size_t end = i + 1 < packed_.size() ? packed_[i + 1].first_key : keys_.size();
    for (std::size_t k = p.first_key; k < end; ++k) step.input.keys.set(keys_[k]);
    return step;
}

// Takes in every step due by this frame and keeps the latest. With steps at frames 0 and 10,
// frames 0 to 9 get the first and later ones the second. The position does not go back, so an
// earlier frame asked for afterwards still gets the newer input. The reference is to current_,
// which a later call may overwrite.
const platform::InputFrame& ScriptPlayer::input_at(std::int64_t frame) {
    while (next_ < steps_->size() && steps_->frame_of(next_) <= frame) {
        current_ = (*steps_)[next_].input;
        ++next_;
    }
    return current_;
}

bool ScriptRecorder::open(const std::string& path, std::uint64_t seed, std::string& error) {
    path_ = path;
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = platform::printable(path) + ": cannot create the record: " + std::strerror(errno);
        return false;
    }
    out_ << "seed " << seed << '\n';
    // A run that starts with the pointer at (0, 0) and nothing held therefore needs no line until
    // something changes.
    previous_ = platform::InputFrame{};
    return true;
}

void ScriptRecorder::record_layout(KeyLayout layout) {
    // Without an open file this does nothing, and neither do record() and close(), so a run that
    // is not recorded can make the same calls. The reader refuses a layout line after the first
    // step.
    if (out_.is_open()) out_ << "layout " << layout_name(layout) << '\n';
}

void ScriptRecorder::record(std::int64_t frame, const platform::InputFrame& input) {
    if (!out_.is_open() || input == previous_) return;
    // The line is a member so that its memory is used again from frame to frame.
    line_.clear();
    append_script_line(line_, frame, input);
    line_ += '\n';
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    previous_ = input;
}

// Calls to record() do not look at the stream's state, so a write that failed during the run is
// reported here. The state is taken after the flush and again after the close, as either can be
// the one to fail.
bool ScriptRecorder::close(std::string& error) {
    if (!out_.is_open()) return true;
    out_.flush();
    const bool ok = static_cast<bool>(out_);
    out_.close();
    if (!ok || out_.fail()) {
        error = platform::printable(path_) + ": writing the record failed";
        return false;
    }
    return true;
}

}  // namespace ombrast
