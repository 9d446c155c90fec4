/*
 * Checks how the game's readers of outside files behave when the path holds something other than a
 * plain file. A table of readers is crossed with a table of set-ups: a set-up places its thing
 * under the reader's file name in a fresh directory, the reader runs on that directory, and its
 * own way of reporting is folded into read, missing or refused. Further tests pin the size limit
 * for several kinds of file and the escaping of text that may reach a terminal.
 */
#include "platform/files/outside_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/input_script.hpp"
#include "platform/files/files.hpp"
#include "platform/files/image.hpp"
#include "platform/files/printable.hpp"
#include "platform/sound/wav_file.hpp"
#include "screens/highscore_store.hpp"
#include "test_support.hpp"
#include "wav_writer.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Missing also covers a link whose target is gone; Refused is for something that exists but was
// turned down.
enum class Outcome { Read, Missing, Refused };

const char* shown(Outcome o) { return o == Outcome::Read ? "read" : o == Outcome::Missing ? "missing" : "refused"; }

// One reader of outside files, as the game calls it: where the file sits, a
// valid file of its kind, and what became of a file read from there.
struct Reader {
    const char* name;
    // The set-up is placed under this name, so it has to equal the name that read opens. The
    // highscore loader takes no name and opens its own.
    const char* file_name;
    // Must be content that read recognises: the key map counts as read only if key 30 gives "a",
    // the table only if its first name is "a".
    std::function<std::string()> valid_bytes;
    std::function<Outcome(const fs::path& dir)> read;
};

std::string png_bytes() {
    const auto png = platform::png_encode(platform::Image(2, 2));
    return std::string(png->begin(), png->end());
}

std::string wav_bytes() {
    const auto wav = testing::wav_file({}, testing::pcm_samples(16, {1, 2, 3, 4}));
    return std::string(wav.begin(), wav.end());
}

// Readers through Files say a refusal on stderr, once; the outcome shows there.
Outcome said_or_read(const std::string& said, bool read) {
    // A file that was read counts as read even if something was printed; silence means missing
    // only when nothing was read.
    if (read) return Outcome::Read;
    return said.empty() ? Outcome::Missing : Outcome::Refused;
}

std::vector<Reader> readers() {
    return {
        {"key map", "Key.txt", [] { return std::string("30=a\r\n"); },
         [](const fs::path& dir) {
             // The catcher has to stand before load, where a refusal is printed. By the time
             // finish is called the load is over, so the order of the two arguments below does not
             // matter.
             testing::StderrCatcher said;
             const auto map = platform::KeyValueFile::load(platform::Files(dir), "Key.txt");
             return said_or_read(said.finish(), map.read_string("30", "") == "a");
         }},
        {"highscore table", "Highscore.txt", [] { return std::string("a|1\r\n"); },
         [](const fs::path& dir) {
             testing::StderrCatcher said;
             const HighscoreLoad load = load_highscore_table(platform::Files(dir));
             const std::string text = said.finish();
             if (!load.readable) return Outcome::Refused;
             // Row 0 is looked at even when no file was there, so the table must have that row
             // after a missing file too.
             return load.rows[0].name == "a" ? Outcome::Read : (text.empty() ? Outcome::Missing : Outcome::Refused);
         }},
        {"image", "Sprite.png", png_bytes,
         [](const fs::path& dir) {
             std::string refusal;
             const auto image = platform::png_load((dir / "Sprite.png").string(), &refusal);
             if (image) return Outcome::Read;
             // Only a filled reason counts as a refusal. A picture that fails to decode leaves it
             // empty and would show up here as missing.
             return refusal.empty() ? Outcome::Missing : Outcome::Refused;
         }},
        {"sound", "laser.wav", wav_bytes,
         [](const fs::path& dir) {
             std::string why;
             const auto samples = platform::load_wav((dir / "laser.wav").string(), &why);
             if (!samples.empty()) return Outcome::Read;
             return why.empty() ? Outcome::Missing : Outcome::Refused;
         }},
        {"input script", "run.rec", [] { return std::string("seed 1\n0 5 5\n"); },
         [](const fs::path& dir) {
             const ScriptLoad load = load_input_script((dir / "run.rec").string());
             if (load.script) return Outcome::Read;
             // The script loader gives one error text for its failures, so a missing file is known
             // by the system's wording for it. Other wording would turn Missing into Refused.
             return load.error.find("No such file") != std::string::npos ? Outcome::Missing : Outcome::Refused;
         }},
    };
}

struct Hostile {
    const char* name;
    // Puts the hostile thing at path; outside is a directory beside the reader's.
    std::function<void(const fs::path& path, const fs::path& outside, const Reader& reader)> make;
    // One expectation for all readers: a new reader has to fit the table as it stands.
    Outcome outcome;
};

std::vector<Hostile> hostile_files() {
    const bool root = ::geteuid() == 0;  // root reads a file of mode 000 all the same
    // Nobody writes to the FIFO, so a plain blocking open would hang the test instead of failing
    // it. Of the device links, /dev/null would read as an empty file, while /dev/zero has no end.
    return {
        {"FIFO", [](const fs::path& p, const fs::path&, const Reader&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         Outcome::Refused},
        {"directory", [](const fs::path& p, const fs::path&, const Reader&) { fs::create_directory(p); },
         Outcome::Refused},
        {"link to a device", [](const fs::path& p, const fs::path&, const Reader&) { fs::create_symlink("/dev/null", p); },
         Outcome::Refused},
        {"link to /dev/zero", [](const fs::path& p, const fs::path&, const Reader&) { fs::create_symlink("/dev/zero", p); },
         Outcome::Refused},
        {"sparse file of 2 GiB",
         [](const fs::path& p, const fs::path&, const Reader& r) {
             write_file(p, r.valid_bytes());
             // The valid start stays and zeros follow. The shift is done in uintmax_t because 2 <<
             // 30 is 2147483648, one more than a 32-bit int holds.
             fs::resize_file(p, std::uintmax_t{2} << 30);
         },
         Outcome::Refused},
        {"dangling link", [](const fs::path& p, const fs::path& o, const Reader&) { fs::create_symlink(o / "gone", p); },
         Outcome::Missing},
        // Reading follows a link anywhere (an installed game's data may be
        // links); only saving never writes through one.
        {"link out of the directory",
         [](const fs::path& p, const fs::path& o, const Reader& r) {
             write_file(o / "elsewhere", r.valid_bytes());
             fs::create_symlink(o / "elsewhere", p);
         },
         Outcome::Read},
        {"mode 000",
         [](const fs::path& p, const fs::path&, const Reader& r) {
             write_file(p, r.valid_bytes());
             // The mode goes last, since without root the file could not be written once its
             // permissions are gone.
             fs::permissions(p, fs::perms::none);
         },
         root ? Outcome::Read : Outcome::Refused},
        {"plain valid file", [](const fs::path& p, const fs::path&, const Reader& r) { write_file(p, r.valid_bytes()); },
         Outcome::Read},
        {"missing file", [](const fs::path&, const fs::path&, const Reader&) {}, Outcome::Missing},
    };
}

// Every reader meets every hostile file: none blocks, none reads a device or
// a gigabyte, each goes on with the outcome of the table.
TEST(OutsideFiles, EveryReaderMeetsEveryHostileFileWithItsOutcome) {
    for (const Reader& reader : readers()) {
        for (const Hostile& hostile : hostile_files()) {
            // A new directory for each pair, so nothing left by one set-up can change the outcome
            // of the next.
            const fs::path dir = testing::make_temp_dir("hostile");
            fs::create_directory(dir / "data");
            fs::create_directory(dir / "outside");
            hostile.make(dir / "data" / reader.file_name, dir / "outside", reader);
            const Outcome got = reader.read(dir / "data");
            // One side is a std::string so that the texts are compared; two const char* would be
            // compared as addresses.
            EXPECT_EQ(shown(got), std::string(shown(hostile.outcome))) << reader.name << ", " << hostile.name;
            // Removing an entry needs rights on the directory that holds it, not on the entry, so
            // the file of mode 000 can go without getting its own mode back.
            fs::permissions(dir / "data", fs::perms::owner_all);
            fs::remove_all(dir);
        }
    }
}

TEST(OutsideFiles, EachKindHasItsLimit) {
    const fs::path dir = testing::make_temp_dir("limits");
    const std::vector<std::pair<platform::FileKind, std::size_t>> kinds{{platform::FileKind::Text, 1u << 20},
                                                                        {platform::FileKind::Sound, 32u << 20},
                                                                        {platform::FileKind::Script, 64u << 20},
                                                                        {platform::FileKind::Image, 128u << 20}};
    for (const auto& [kind, limit] : kinds) {
        EXPECT_EQ(platform::size_limit(kind), limit);
        // The comma creates the file first and then yields its path; resize_file needs an existing
        // file. Growing it this way writes no data.
        fs::resize_file((write_file(dir / "f", ""), dir / "f"), limit);
        EXPECT_TRUE(platform::read_outside_file(dir / "f", kind).read()) << limit;
        // The limit itself is still accepted and one byte more is not: for text 1048576 bytes pass
        // and 1048577 are refused.
        fs::resize_file(dir / "f", limit + 1);
        const auto over = platform::read_outside_file(dir / "f", kind);
        EXPECT_EQ(over.status, platform::OutsideFile::Status::Refused) << limit;
        // Shifting back by 20 gives the number in the message, so 32u << 20 must be reported as
        // "larger than 32 MiB".
        EXPECT_NE(over.reason.find("larger than " + std::to_string(limit >> 20) + " MiB"), std::string::npos)
            << over.reason;
    }
    fs::remove_all(dir);
}

struct PrintableCase {
    std::string text;
    std::string shown;
};

TEST(Printable, QuotesEveryByteATerminalCouldObey) {
    // Some literals are split because a hex escape takes every hex digit that follows: "\x9b31m"
    // in one piece would swallow the 31. On the expected side "\\x1b" is four visible characters.
    // A backslash in the text comes out doubled, so it cannot be mistaken for the start of an
    // escape.
    const std::vector<PrintableCase> cases{
        {"Highscore.txt", "Highscore.txt"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},        // a C0 escape
        {"x\xc2\x9b" "31m", "x\\xc2\\x9b31m"},  // the UTF-8 CSI, a C1 control
        {"\x9b" "31m", "\\x9b31m"},         // a lone 8-bit CSI
        {"J\xc3\xbcrgen", "J\xc3\xbcrgen"},  // an umlaut in UTF-8 stays
        {"caf\xe9", "caf\\xe9"},             // Windows-1252, no UTF-8
        {"\xc0\xaf", "\\xc0\\xaf"},          // an over-long form
        {"\x7f\t\n", "\\x7f\\x09\\x0a"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const PrintableCase& c : cases) EXPECT_EQ(platform::printable(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace ombrast
