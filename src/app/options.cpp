/*
 * Reads the command line into a CommandLine and writes the usage and help, all from one table of
 * Option entries built on first use. Reading stores the table's defaults, then takes the arguments
 * in order: each option is looked up, given its value, checked, stored through its entry's own
 * function and noted in `given`. When the arguments run out, checks on combinations of options and
 * on file names look at the finished result. What is refused leaves as a thrown UsageError, while
 * an option of Mode::info returns early, before those last checks. An entry added to the table
 * reaches the parser and the help together.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "app/output_files.h"
#include "host/printable_text.h"
#include "host/terminal/terminal_host.h"
#include "picture/files/gif_file.h"

namespace app {
namespace {

// --help's lines stay within 78 columns; an option's help starts at 24.
constexpr std::size_t help_width = 78;
constexpr std::size_t help_column = 24;
// The first option of the terminal usage starts here too: two spaces, "calbrix" and one space make
// 10, so later lines stand under it.
constexpr std::size_t usage_indent = 10;

// This getter and those below match Option::FileName. They return references into the CommandLine,
// so a result lasts no longer than the line it came from.
const std::optional<std::string>& script_path(const CommandLine& line) {
  return line.script_path;
}
const std::optional<std::string>& png_pattern(const CommandLine& line) {
  return line.pictures.png_pattern;
}
const std::optional<std::string>& gif_path(const CommandLine& line) {
  return line.pictures.gif_path;
}
const std::optional<std::string>& record_path(const CommandLine& line) {
  return line.record_path;
}
const std::optional<std::string>& keylog_path(const CommandLine& line) {
  return line.keylog_path;
}
const std::optional<std::string>& shot_dir(const CommandLine& line) {
  return line.shot_dir;
}

// The number comes from a default TerminalOptions, so the help follows that default. It is a note
// only: nothing is stored for it, and escape_delay_ms stays empty unless --esc-delay is given.
std::string escape_delay_default() {
  return "$ESCDELAY, else " + std::to_string(host::TerminalOptions{}.escape_delay.count());
}

// The order here is the order of the help and of the checks. Names, help and arguments are string
// views, so they must be literals or other text that outlives the table; text made at run time
// goes through by_default or default_said, which keep strings of their own.
std::vector<Option> make_table() {
  using K = ValueKind;
  std::vector<Option> table;
  // Room for the options below at once: growing would copy the table four
  // times, each copy leaving heap behind that the run keeps.
  table.reserve(20);
  table.push_back(Option("--adapter", Mode::any, "the PC's display adapter",
                         [](CommandLine& line, std::string_view v) {
                           // Any word but "mono" means color: check_value lets only the two
                           // choices through, and the default skips that check but is "color".
                           line.adapter = v == "mono" ? pc::Adapter::mono : pc::Adapter::color;
                         })
                      .takes(K::choice, "color|mono")
                      .by_default("color"));
  // With a single choice, check_value has already insisted on "ansi", so the function need not
  // look at its value.
  table.push_back(Option("--palette", Mode::terminal, "the terminal's own colours, not the PC's",
                         [](CommandLine& line, std::string_view) { line.ansi_palette = true; })
                      .takes(K::choice, "ansi"));
  table.push_back(Option("--no-legend", Mode::terminal,
                         "no legend of the window in the rows below the key bar",
                         [](CommandLine& line, std::string_view) { line.no_legend = true; }));
  table.push_back(Option("--turbo", Mode::terminal, "run the title at full speed",
                         [](CommandLine& line, std::string_view) { line.turbo = true; }));
  table.push_back(Option("--no-bell", Mode::terminal, "keep the speaker (the bell) silent",
                         [](CommandLine& line, std::string_view) { line.no_bell = true; }));
  table.push_back(Option("--esc-delay", Mode::terminal,
                         "how long Esc waits for a digit (the F-key fallback) or the rest of a "
                         "sequence, in milliseconds",
                         [](CommandLine& line, std::string_view v) {
                           // check_value has accepted the value by now, so this yields a number.
                           // The call looks its range up in option_table(), so it must not run
                           // while the table is still being built; store functions run only
                           // afterwards.
                           line.escape_delay_ms = parse_escape_delay(v);
                         })
                      .takes(K::number, "MS")
                      .range(0, 10000)
                      .default_said(escape_delay_default()));
  table.push_back(Option("--record", Mode::terminal,
                         "record the session as an asciicast v2 file (asciinema play FILE "
                         "replays it)",
                         [](CommandLine& line, std::string_view v) { line.record_path = v; })
                      .takes(K::text, "FILE")
                      .naming(FileRole::output, record_path));
  table.push_back(Option("--keylog", Mode::terminal,
                         "keep the session's keys as a key script (--headless --script FILE "
                         "types them again)",
                         [](CommandLine& line, std::string_view v) { line.keylog_path = v; })
                      .takes(K::text, "FILE")
                      .naming(FileRole::output, keylog_path));
  table.push_back(Option("--shot-dir", Mode::terminal,
                         "where F12 writes its screenshots, named calbrix-YYYYMMDD-HHMMSS.png",
                         [](CommandLine& line, std::string_view v) { line.shot_dir = v; })
                      .takes(K::text, "DIR")
                      .default_said("the current directory")
                      .naming(FileRole::directory, shot_dir));
  table.push_back(Option("--headless", Mode::any, "run from key scripts, without a terminal",
                         [](CommandLine& line, std::string_view) { line.headless = true; }));
  // Being repeatable, each --keys appends its own copy of the text, and the scripts keep the order
  // of the command line.
  table.push_back(Option("--keys", Mode::headless, "a key script",
                         [](CommandLine& line, std::string_view v) { line.keys.emplace_back(v); })
                      .takes(K::text, "TEXT")
                      .repeating());
  table.push_back(Option("--script", Mode::headless,
                         "a key script file of 16 MiB at most (- reads standard input), read "
                         "after every --keys script",
                         [](CommandLine& line, std::string_view v) { line.script_path = v; })
                      .takes(K::text, "FILE|-")
                      .naming(FileRole::input, script_path));
  table.push_back(Option("--format", Mode::headless, "snapshot format",
                         [](CommandLine& line, std::string_view v) {
                           line.format = v == "json"        ? host::SnapshotFormat::json
                                         : v == "registers" ? host::SnapshotFormat::registers
                                                            : host::SnapshotFormat::text;
                         })
                      .takes(K::choice, "text|json|registers")
                      .by_default("text"));
  table.push_back(Option("--no-final", Mode::headless,
                         "no snapshot after the script ends: only those its snaps take",
                         [](CommandLine& line, std::string_view) { line.final_snapshot = false; }));
  table.push_back(
      Option("--png", Mode::headless,
             "each snapshot a snap takes as a PNG picture, named by PATTERN with %d for the "
             "snap's number from 1 (shot-%02d.png); a plain name when there is one snap",
             [](CommandLine& line, std::string_view v) { line.pictures.png_pattern = v; })
          .takes(K::text, "PATTERN")
          .naming(FileRole::output, png_pattern));
  table.push_back(Option("--gif", Mode::headless, "all those snapshots as one animated GIF",
                         [](CommandLine& line, std::string_view v) { line.pictures.gif_path = v; })
                      .takes(K::text, "FILE")
                      .naming(FileRole::output, gif_path));
  table.push_back(Option("--frame-ms", Mode::headless, "milliseconds a GIF frame is shown",
                         [](CommandLine& line, std::string_view v) {
                           // The result of from_chars can be ignored because check_value has
                           // parsed the same characters in full; the default is written by
                           // std::to_string and is a plain number as well.
                           std::from_chars(v.data(), v.data() + v.size(), line.pictures.frame_ms);
                         })
                      .takes(K::number, "N")
                      .range(picture::GifFile::shortest_frame_ms, 60000)
                      .bounded_because("browsers show a GIF frame of less than 20 ms for 100 ms")
                      .by_default(std::to_string(host::PictureOptions{}.frame_ms))
                      .needing({"--gif"}));
  // Two options can satisfy this one, so the usage lists --scale on its own, unlike --frame-ms,
  // which is nested inside --gif's brackets.
  table.push_back(Option("--scale", Mode::headless, "pictures enlarged N times",
                         [](CommandLine& line, std::string_view v) {
                           std::from_chars(v.data(), v.data() + v.size(), line.pictures.scale);
                         })
                      .takes(K::number, "N")
                      .range(1, 4)
                      .by_default(std::to_string(host::PictureOptions{}.scale))
                      .needing({"--png", "--gif"}));
  table.push_back(Option("--help", Mode::info, "show this help and exit",
                         [](CommandLine& line, std::string_view) { line.help = true; })
                      .or_short("-h"));
  table.push_back(Option("--version", Mode::info, "show the version and exit",
                         [](CommandLine& line, std::string_view) { line.version = true; }));
  return table;
}

// Joins words that --help keeps on one line: "[--record FILE]".
constexpr char glue = '\x1F';

// wrap_into breaks only at real spaces and turns the glue back into spaces, so glued text has to
// pass through it before it is shown.
std::string glued(std::string text) {
  std::replace(text.begin(), text.end(), ' ', glue);
  return text;
}

// Words filled into lines of `help_width`, each line after the first
// starting at `indent`; `text` starts at column `column` of the first.
void wrap_into(std::string& out, std::string_view text, std::size_t column, std::size_t indent) {
  std::size_t at = column;
  // True until a word stands on the current line. It keeps a space from going before the first
  // word, and lets a word too long for any line go out whole instead of breaking again and again.
  bool line_start = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // The 1 is the space before the word. At column 70 a word of 7 ends at 78 and stays; a word of
    // 8 would reach 79 and moves to the next line.
    if (!line_start && at + 1 + word.size() > help_width) {
      out += '\n';
      out.append(indent, ' ');
      at = indent;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++at;
    }
    // Glue and space are one character each, so the word's size is still its width after the
    // exchange.
    for (const char ch : word) out += ch == glue ? ' ' : ch;
    at += word.size();
    line_start = false;
  }
  out += '\n';
}

std::string_view mode_prefix(Mode mode) {
  switch (mode) {
    case Mode::terminal:
      return "terminal: ";
    case Mode::headless:
      return "headless: ";
    default:
      return "";
  }
}

// "--name ARG", as the usage and the list show an option.
std::string with_argument(const Option& option) {
  std::string text(option.name);
  if (!option.argument.empty()) text += " " + std::string(option.argument);
  return text;
}

// The pointer leads into the static table, which does not change once built, so it stays valid
// while the program runs. An unknown name gives null.
const Option* find_option(std::string_view name) {
  for (const Option& option : option_table()) {
    // Most options have an empty short name; without the test for it, an empty argument would
    // match the first of them.
    if (option.name == name || (!option.short_name.empty() && option.short_name == name)) {
      return &option;
    }
  }
  return nullptr;
}

// One option in the usage, with the options that need it alone inside its
// brackets: [--gif FILE [--frame-ms N]].
std::string usage_item(const Option& option) {
  std::string item = "[";
  item += with_argument(option);
  // The call recurses, so options nest as deep as their needs go. Needs must not form a circle, or
  // this would not end.
  for (const Option& other : option_table()) {
    if (other.needs.size() == 1 && other.needs[0] == option.name) item += " " + usage_item(other);
  }
  item += "]";
  // The dots follow the closing bracket, as in "[--keys TEXT]...".
  if (option.repeatable) item += "...";
  return item;
}

// The usage line of one front end: its own options, then the shared ones.
std::string usage_line(Mode mode) {
  std::string words = mode == Mode::headless ? "calbrix --headless" : "calbrix";
  for (const Mode group : {mode, Mode::any}) {
    for (const Option& option : option_table()) {
      // --headless is left out because the headless line opens with it and the terminal line is
      // the one without it. Options with a single need already stand inside the item of the option
      // they need.
      if (option.mode != group || option.name == "--headless" || option.needs.size() == 1) {
        continue;
      }
      words += ' ';
      // The whole item is glued, so a line never breaks between an option and its argument or
      // inside nested brackets.
      words += glued(usage_item(option));
    }
  }
  std::string out = "  ";
  wrap_into(out, words, 2, usage_indent);
  return out;
}

// Builds messages such as: --scale takes a whole number from 1 to 4, not "9". A reason, when there
// is one, follows after a colon.
[[noreturn]] void bad_value(const Option& option, std::string_view value, std::string_view expected,
                            std::string_view why = {}) {
  std::string message =
      std::string(option.name) + " takes " + std::string(expected) + ", not " + quoted(value);
  if (!why.empty()) message += ": " + std::string(why);
  throw UsageError{message};
}

// The value checked against the option's kind and range.
void check_value(const Option& option, std::string_view value) {
  // Flags and text match neither branch and pass unchecked. For a choice, one walk over the words
  // of `argument` both looks for the value and builds the list for the message.
  if (option.kind == ValueKind::choice) {
    std::string_view choices = option.argument;
    std::string expected;
    bool found = false;
    while (!choices.empty()) {
      const std::size_t bar = choices.find('|');
      const std::string_view choice = choices.substr(0, bar);
      choices = bar == std::string_view::npos ? std::string_view{} : choices.substr(bar + 1);
      found = found || choice == value;
      // `choices` has already moved past this word, so it is empty at the last one, which gets "
      // or ". "text|json|registers" becomes "text, json or registers".
      if (!expected.empty()) expected += choices.empty() ? " or " : ", ";
      expected += choice;
    }
    if (!found) bad_value(option, value, expected);
  } else if (option.kind == ValueKind::number) {
    int n = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, error] = std::from_chars(value.data(), end, n);
    // The whole value must be the number: "2x" stops early and leaves ptr short of the end, and
    // digits too many for an int set the error. A leading plus or space is refused too, as
    // from_chars takes neither.
    if (value.empty() || error != std::errc() || ptr != end || n < option.low || n > option.high) {
      const std::string range = std::to_string(option.low) + " to " + std::to_string(option.high);
      // A number in range, only out of it, hears why the range is so.
      const bool number = !value.empty() && error == std::errc() && ptr == end;
      // An argument shown as MS gets the wording in milliseconds. A number that overflows int
      // counts as no number here, so it is told the range but not the reason.
      bad_value(
          option, value,
          option.argument == "MS" ? "milliseconds from " + range : "a whole number from " + range,
          number ? option.range_reason : std::string_view{});
    }
  }
}

// The names in `names` as a message says them: "--png or --gif".
std::string either(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " or ", those before it with commas: three names read "a, b or
    // c".
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Each option given is one that does something with the others given.
void check_modes(const CommandLine& line) {
  // Modes are checked for all options before needs, so --scale alone hears that it needs
  // --headless, not that it lacks a picture. With several mistakes, the first in table order is
  // reported, whatever the order typed.
  for (const Option& option : option_table()) {
    if (!line.has(option.name)) continue;
    if (option.mode == Mode::terminal && line.headless) {
      throw UsageError{std::string(option.name) + " is for the terminal, not --headless"};
    }
    if (option.mode == Mode::headless && !line.headless) {
      throw UsageError{std::string(option.name) + " needs --headless"};
    }
  }
  for (const Option& option : option_table()) {
    if (!line.has(option.name) || option.needs.empty()) continue;
    // One of the needed options is enough. Only options that were typed count, so the defaults
    // stored for --frame-ms and --scale do not trigger this.
    if (std::none_of(option.needs.begin(), option.needs.end(),
                     [&](std::string_view need) { return line.has(need); })) {
      throw UsageError{std::string(option.name) + " does nothing without " + either(option.needs)};
    }
  }
}

// No two options name the same file: one output would overwrite the other,
// or the script it was read from.
void check_files(const CommandLine& line) {
  // check_modes has run before, so the names gathered belong to one front end: script, PNG and
  // GIF, or recording, key log and screenshot directory.
  std::vector<const Option*> named;
  for (const Option& option : option_table()) {
    if (option.file_name && option.file_name(line)) named.push_back(&option);
  }
  // Only --png's text is read as a pattern, and only the script counts as input; a directory is
  // compared as an output is.
  const auto as_target = [](const Option& option, const std::string& name) {
    return OutputName{name, option.name == "--png", option.file == FileRole::input};
  };
  for (std::size_t i = 0; i < named.size(); ++i) {
    const std::string& a = *named[i]->file_name(line);
    // The text snapshots go to standard output: a picture there would mix
    // with them, or take their file's name away.
    if (line.has("--format") && named[i]->file == FileRole::output &&
        names_standard_output(as_target(*named[i], a))) {
      throw UsageError{std::string(named[i]->name) + " " + quoted(a) +
                       " is where standard output goes, which the --format snapshots take; give "
                       "the pictures a file of their own"};
    }
    // Starting after i compares each pair once and no option with itself.
    for (std::size_t j = i + 1; j < named.size(); ++j) {
      const std::string& b = *named[j]->file_name(line);
      if (name_the_same_file(as_target(*named[i], a), as_target(*named[j], b))) {
        throw UsageError{std::string(named[i]->name) + " " + quoted(a) + " and " +
                         std::string(named[j]->name) + " " + quoted(b) +
                         " name the same file; give each a file of its own"};
      }
    }
  }
}

}  // namespace

// `given` holds long names, so asking for "-h" finds nothing even when it was typed. A value that
// came from a default does not count as given.
bool CommandLine::has(std::string_view name) const {
  return std::find(given.begin(), given.end(), name) != given.end();
}

// Built at the first call and kept until the program ends, so spans, Option pointers and the names
// in `given` stay valid.
std::span<const Option> option_table() {
  static const std::vector<Option> table = make_table();
  return table;
}

std::string usage_text() {
  std::string out = "Usage:\n";
  out += usage_line(Mode::terminal);
  out += usage_line(Mode::headless);
  std::string info = "calbrix";
  for (const Option& option : option_table()) {
    if (option.mode != Mode::info) continue;
    // `info` still equal to its opening word means no option has been added yet. The result is
    // "calbrix -h | --help | --version".
    info += info == "calbrix" ? " " : " | ";
    if (!option.short_name.empty()) info += std::string(option.short_name) + " | ";
    info += option.name;
  }
  out += "  " + info + "\n";
  return out;
}

std::string options_help() {
  std::string out = "Options:\n";
  for (const Option& option : option_table()) {
    std::string left = "  ";
    if (!option.short_name.empty()) left += std::string(option.short_name) + ", ";
    left += with_argument(option);
    std::string text = std::string(mode_prefix(option.mode)) + std::string(option.help);
    if (option.repeatable) text += "; may be given several times";
    if (option.kind == ValueKind::number) {
      text += ", " + glued(std::to_string(option.low) + " to " + std::to_string(option.high));
    }
    // The note wins over the stored default, and is the way to describe a default that the parser
    // does not store, such as --shot-dir's current directory.
    const std::string& default_text =
        option.default_note.empty() ? option.default_value : option.default_note;
    if (!default_text.empty()) text += " " + glued("(default " + default_text + ")");
    // At least two spaces must separate the columns. "  --adapter color|mono" is 22 wide and just
    // fits; "  --format text|json|registers" is 30, so its help starts on the next line.
    if (left.size() + 2 > help_column) {
      out += left + "\n" + std::string(help_column, ' ');
    } else {
      out += left + std::string(help_column - left.size(), ' ');
    }
    wrap_into(out, text, help_column, help_column);
  }
  return out;
}

CommandLine read_command_line(std::span<const char* const> args) {
  CommandLine line;
  for (const Option& option : option_table()) {
    // Defaults go straight to `store`, without check_value and without an entry in `given`. They
    // must therefore be valid as written in the table, and a later value from the command line
    // replaces them without counting as a second one.
    if (!option.default_value.empty()) option.store(line, option.default_value);
  }
  // The loop has no step of its own: `next` moves once for the option and once more when its value
  // is a separate argument.
  for (std::size_t next = 0; next < args.size();) {
    std::string_view arg = args[next++];
    std::optional<std::string_view> attached;
    // Only the first "=" splits, so "--png=a=b.png" has the value "a=b.png". An empty value after
    // "=" is still an attached value, and the next argument is not taken for it.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      attached = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const Option* option = find_option(arg);
    if (!option) {
      // A lone "-" is no option name, so it is reported as an unexpected argument.
      if (arg.starts_with("-") && arg != "-") {
        throw UsageError{"unknown option " + quoted(arg) + "; calbrix --help lists the options"};
      }
      throw UsageError{"unexpected argument " + quoted(arg) +
                       "; calbrix takes options only (see calbrix --help)"};
    }
    // Messages name the option in the form that was typed, short or long.
    const std::string name(option->short_name == arg ? option->short_name : option->name);
    std::string_view value;
    if (option->kind == ValueKind::none) {
      if (attached) throw UsageError{name + " takes no value"};
    } else if (attached) {
      value = *attached;
    } else if (next < args.size()) {
      // The next argument is the value even when it starts with a dash, which is what lets
      // "--script -" name standard input.
      value = args[next++];
    } else {
      throw UsageError{name + " needs a value"};
    }
    // A second value would silently replace the first; a flag given twice
    // says the same thing twice.
    if (line.has(option->name) && !option->repeatable && option->kind != ValueKind::none) {
      throw UsageError{name + " may be given once only"};
    }
    // This has to come before `store`, whose functions convert without reporting errors.
    check_value(*option, value);
    option->store(line, value);
    // The long name from the table is noted whichever form was typed, since `has` and the needs
    // compare long names.
    line.given.push_back(option->name);
    // Later arguments are not looked at: "--help --nonsense" shows the help, while "--nonsense
    // --help" is refused, as reading goes from left to right.
    if (option->mode == Mode::info) return line;
  }
  // Modes come first, so an option of the wrong front end is reported as such before any file
  // names are compared.
  check_modes(line);
  check_files(line);
  return line;
}

// Applies the rule of check_value but returns nullopt instead of throwing. "250" gives 250 and "0"
// gives 0; "25ms", "10001" and empty text give nullopt.
std::optional<int> parse_escape_delay(std::string_view text) {
  // The range is read from the table, so it is set in one place. The pointer is used without a
  // test, so the table must keep an entry of exactly this name.
  const Option* option = find_option("--esc-delay");
  int ms = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, ms);
  if (text.empty() || ec != std::errc{} || ptr != end || ms < option->low || ms > option->high) {
    return std::nullopt;
  }
  return ms;
}

// Messages repeat what was typed, and control characters in it would otherwise reach the terminal.
// The quotes also make an empty value visible.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += host::escape_for_terminal(text);
  out += '"';
  return out;
}

}  // namespace app
