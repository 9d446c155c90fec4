// make_manpage <file> <date> <data dir>: writes the manual page ombrast(6) from
// the program's own --help, so that the page lists exactly the options the
// program takes; <date> (YYYY-MM-DD) is the release's, <data dir> the absolute
// path of the installed game data.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace {

// Text for roff: backslashes and minus signs escaped, no line taken for a request.
std::string roff(const std::string& text) {
    // Built in a new string, so the backslashes added here are not escaped again: "--seed" becomes
    // "\-\-seed".
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // roff reads a line starting with '.' or ''' as a request; "\&" prints nothing but moves that
    // character off the start. Only the start of the text is guarded, so callers pass texts
    // without line breaks.
    if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
    return out;
}

std::string trim(const std::string& s) {
    // Only spaces are cut, not tabs. In "  --seed N " the first kept character is at 2 and the
    // last at 9, giving 9 - 2 + 1 = 8 characters.
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct Option {
    std::string usage;        // "--seed N", with CLI11's "Excludes: ..." note cut off
    std::string excludes;     // "--replay" or empty
    std::string description;
};

// The texts are plain, as --help prints them. They are escaped only when the page is written, so
// nothing is escaped twice.
struct Help {
    std::string usage;
    std::vector<Option> options;
    std::vector<std::string> paragraphs;  // the footer, one text per paragraph
};

// CLI11 lists an option as "  USAGE   DESCRIPTION", or "  USAGE" with the
// description on the next, deeper indented line; the footer follows a blank line.
Help parse_help(const std::string& text) {
    // Goes line by line through three stages: before the options, in them, and in the footer. The
    // order of the tests below matters, since the first that fits takes the line.
    Help help;
    std::istringstream in(text);
    std::string line;
    bool in_options = false;
    bool in_footer = false;
    std::string paragraph;
    while (std::getline(in, line)) {
        if (line.rfind("Usage: ", 0) == 0) {
            help.usage = line.substr(7);
        } else if (line == "Options:") {
            in_options = true;
        } else if (in_options && line.rfind("  -", 0) == 0) {
            Option option;
            const std::string body = line.substr(2);
            // The first double space parts usage from description: in "-h,--help   Print" it is at
            // 9. Without one the whole line is usage, and the description stays empty until the
            // next line fills it.
            const auto gap = body.find("  ");
            option.usage = trim(body.substr(0, gap));
            if (gap != std::string::npos) option.description = trim(body.substr(gap));
            const auto note = option.usage.find(" Excludes: ");
            if (note != std::string::npos) {
                // 11 is the length of " Excludes: ". The excluded option must be copied out before
                // resize cuts the note off: "--seed N Excludes: --replay" leaves "--seed N" and
                // "--replay".
                option.excludes = option.usage.substr(note + 11);
                option.usage.resize(note);
            }
            help.options.push_back(option);
        } else if (in_options && !line.empty() && line.rfind("    ", 0) == 0 && !help.options.empty()) {
            // Also takes the further lines of a wrapped description, joined by single spaces.
            std::string& d = help.options.back().description;
            d += (d.empty() ? "" : " ") + trim(line);
        } else if (in_options && line.empty()) {
            // From here on a line starting with "  -" is footer text and no longer an option.
            in_options = false;
            in_footer = true;
        } else if (in_footer) {
            if (line.empty()) {
                // Several blank lines in a row add no empty paragraph.
                if (!paragraph.empty()) help.paragraphs.push_back(paragraph);
                paragraph.clear();
            } else {
                paragraph += (paragraph.empty() ? "" : " ") + line;
            }
        }
    }
    // The last paragraph has no blank line after it to close it, so it is added here.
    if (!paragraph.empty()) help.paragraphs.push_back(paragraph);
    return help;
}

// "--seed N" as bold option and italic argument.
std::string option_heading(const std::string& usage) {
    // Works on the raw usage and escapes each name itself, so the font marks stay intact: "--seed
    // N" gives "\fB\-\-seed\fR \fIN\fR", and "-h,--help" gives two bold names with ", " between
    // them.
    std::string out;
    std::istringstream words(usage);
    std::string word;
    while (words >> word) {
        if (!out.empty()) out += " ";
        if (word.front() == '-') {
            // "-h,--help": both names bold, the comma plain.
            std::string names;
            std::istringstream parts(word);
            std::string name;
            while (std::getline(parts, name, ',')) names += (names.empty() ? "" : ", ") + ("\\fB" + roff(name) + "\\fR");
            out += names;
        } else {
            out += "\\fI" + roff(word) + "\\fR";
        }
    }
    return out;
}

struct Release {
    std::string date;      // YYYY-MM-DD
    std::string data_dir;  // absolute, without a trailing '/'
};

// Only the synopsis, options and notes come from --help. Keys, files and environment are written
// out here and must be changed by hand along with the program. The fixed text already holds its
// roff escapes and must not pass through roff(), while text from outside must. Requests such as
// .SH and .TP count only at the start of a line, so each piece has to end with a newline.
std::string manual(const Help& help, const Release& release) {
    std::ostringstream m;
    m << ".TH OMBRAST 6 \"" << release.date << "\" \"ombrast " << OMBRAST_VERSION << "\" \"Games\"\n"
      << ".SH NAME\nombrast \\- a 2D arena shooter\n"
      << ".SH SYNOPSIS\n" << roff(help.usage) << "\n"
      << ".SH DESCRIPTION\n"
      << "Ombrast is a 2D arena shooter. Your figure sits at the mouse. Hold the left button to make an "
         "energy ball that swings around you; let go and it flies off and strikes every enemy it touches. "
         "Thirty waves end with a five\\-phase boss; tile \"00\" starts the endless game.\n"
      << ".SH KEYS\n"
      << ".TP\n.B P\nPauses a game; P again goes on.\n"
      << ".TP\n.B M\nSwitches the sound off and on (in the menu and while playing; while you type your name it is "
         "just a letter).\n"
      << ".TP\n.B Esc\nLeaves a game (the score is dropped), and quits from the menu.\n"
      << ".TP\n.B F11\nSwitches between full screen and a window.\n"
      << ".TP\n.B F12\nSaves a screenshot among the player's files and prints its path on standard output.\n"
      << ".SH OPTIONS\n";
    for (const Option& o : help.options) {
        // .TP takes the next line as the tag and what follows as its indented text, so the heading
        // needs a line of its own.
        m << ".TP\n" << option_heading(o.usage) << "\n" << roff(o.description);
        if (!o.excludes.empty()) {
            // Adds a full stop only where one is lacking: "Sets the seed" with "--replay" excluded
            // reads "Sets the seed. Not together with --replay."
            if (!o.description.empty() && o.description.back() != '.') m << ".";
            m << " Not together with \\fB" << roff(o.excludes) << "\\fR.";
        }
        m << "\n";
    }
    m << ".SH NOTES\n";
    // .PP goes only between paragraphs, since .SH already begins the first.
    for (std::size_t i = 0; i < help.paragraphs.size(); ++i) m << (i == 0 ? "" : ".PP\n") << roff(help.paragraphs[i]) << "\n";
    // Escaped once here for its use below. The path starts with '/', so it never gets the "\&"
    // prefix; the fixed path after it has no backslash or minus and needs no escaping.
    const std::string data = roff(release.data_dir);
    const std::string own = "~/.local/share/ombrast";
    m << ".SH FILES\n"
      << ".TP\n.I " << data << "/\nThe installed game data: images, sounds, level previews and key maps.\n"
      << ".TP\n.I " << own << "/Highscore.txt\nThe highscore table of an installed game "
         "(in \\fI$XDG_DATA_HOME/ombrast/\\fR when XDG_DATA_HOME is set).\n"
      << ".TP\n.I " << own << "/Screens/Screen_N.png\nScreenshots saved with F12.\n"
      << ".TP\n.IR " << own << "/Key.txt \" and \" " << own << "/KeyS.txt\n"
      << "Your own key maps (scan code = text, without and with Shift), read instead of the installed "
         "ones.\n"
      << ".TP\n.I " << own << "/Settings.txt\nWhat the options screen set (key=value): volumes, full "
         "screen or window, language, keyboard for names, controller pointer speed and dead zone, fewer flashes.\n"
      << ".TP\n.I " << own << "/gamecontrollerdb.txt\nExtra game controller mappings in SDL's format.\n"
      << ".PP\nA portable copy (the program beside its own \\fIData/\\fR) keeps the player's files in that "
         "\\fIData/\\fR when it is writable. Without HOME the home directory comes from the user database.\n"
      << ".SH ENVIRONMENT\n"
      << ".TP\n.B XDG_DATA_HOME\nWhere the player's files of an installed game go; default ~/.local/share.\n"
      << ".TP\n.B HOME\nThe home directory; when it is unset, the user database's is used.\n"
      << ".TP\n.B LANGUAGE, LC_ALL, LC_MESSAGES, LANG\nThe first that is set chooses German or English, "
         "unless --lang or the setting does.\n"
      << ".TP\n.B SDL_VIDEODRIVER\nThe video driver, used as named. Without it and without a display "
         "(neither DISPLAY nor WAYLAND_DISPLAY set) the game ends at once unless \\fB\\-\\-headless\\fR is given; "
         "dummy runs without a display.\n";
    return m.str();
}

}  // namespace

int main(int argc, char** argv) {
    // argc is tested first, so the arguments exist when they are read. An empty data directory is
    // refused too, as its first character is the closing zero. Of the date only the length is
    // checked.
    if (argc != 4 || std::string(argv[2]).size() != 10 || argv[3][0] != '/') {
        std::fprintf(stderr, "usage: make_manpage <file> <YYYY-MM-DD> <absolute data dir>\n");
        return 2;
    }
    const Release release{argv[2], argv[3]};
    // Asks the program's own parser for the help text instead of running the program; the list
    // holds just the option, without a program name.
    const ombrast::ParsedCommandLine parsed = ombrast::parse_command_line(std::vector<std::string>{"--help"});
    const Help help = parse_help(parsed.out);
    // Catches a help layout that parse_help no longer recognises. This comes before the output is
    // opened, so a page already there is not emptied.
    if (help.usage.empty() || help.options.empty()) {
        std::fprintf(stderr, "make_manpage: the help text has no usage or no options\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << manual(help, release);
    // Closing writes out what is still buffered, so the test after it also sees a full disk, as
    // well as a file that could not be opened.
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
