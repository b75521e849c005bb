// calbrix's options: one table says each option's name, argument, help
// line, range, default and mode, and the parser, the usage, the option list
// of --help and the checks are all made from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/headless/pictures/snapshot_pictures.h"
#include "host/snapshot.h"
#include "pc/machine.h"

namespace app {

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::vector<std::string> keys;
  std::optional<std::string> script_path;
  host::SnapshotFormat format = host::SnapshotFormat::text;
  bool final_snapshot = true;  // false with --no-final
  host::PictureOptions pictures;
  pc::Adapter adapter = pc::Adapter::color;
  bool ansi_palette = false;
  bool turbo = false;
  bool no_bell = false;
  bool no_legend = false;
  std::optional<int> escape_delay_ms;
  std::optional<std::string> record_path;
  std::optional<std::string> keylog_path;
  std::optional<std::string> shot_dir;
  // The options that were on the command line, by name.
  std::vector<std::string_view> given;

  bool has(std::string_view name) const;
};

// Where an option does something.
enum class Mode {
  any,       // both front ends
  terminal,  // without --headless
  headless,  // with --headless
  info,      // --help, --version: shows something and ends the reading
};

enum class ValueKind {
  none,    // a flag
  choice,  // one of the words of `argument`, apart by '|'
  number,  // a whole number from `low` to `high`
  text,    // any text: a file name, a pattern, a key script
};

// What a named file is to calbrix: no two options may name the same one.
enum class FileRole { none, input, output, directory };

// One option; the table is written with the setters, which say what
// differs from a flag for both front ends.
struct Option {
  using Store = void (*)(CommandLine&, std::string_view value);
  using FileName = const std::optional<std::string>& (*)(const CommandLine&);

  Option(std::string_view name, Mode mode, std::string_view help, Store store)
      : name(name), mode(mode), help(help), store(store) {}

  Option& takes(ValueKind value_kind, std::string_view shown) {
    kind = value_kind;
    argument = shown;
    return *this;
  }
  Option& range(int from, int to) {
    low = from;
    high = to;
    return *this;
  }
  // Why the range is what it is, said when a value is out of it.
  Option& bounded_because(std::string_view why) {
    range_reason = why;
    return *this;
  }
  Option& by_default(std::string value) {
    default_value = std::move(value);
    return *this;
  }
  Option& default_said(std::string note) {
    default_note = std::move(note);
    return *this;
  }
  Option& needing(std::vector<std::string_view> options) {
    needs = std::move(options);
    return *this;
  }
  Option& repeating() {
    repeatable = true;
    return *this;
  }
  Option& naming(FileRole role, FileName get) {
    file = role;
    file_name = get;
    return *this;
  }
  Option& or_short(std::string_view short_form) {
    short_name = short_form;
    return *this;
  }

  std::string_view name;
  Mode mode;
  std::string_view help;        // one line of --help, before range and default
  Store store;                  // takes the value into the command line
  std::string_view short_name;  // "" or "-h"
  std::string_view argument;    // as --help shows it: "FILE", "color|mono"
  ValueKind kind = ValueKind::none;
  int low = 0, high = 0;  // a number's range
  std::string_view range_reason;
  std::string default_value;  // given to `store` before the command line
  std::string default_note;   // the default as --help says it, if not that
  // Options of which one must be given too, or this one does nothing.
  std::vector<std::string_view> needs;
  bool repeatable = false;
  FileRole file = FileRole::none;
  FileName file_name = nullptr;  // the file it names in a command line
};

// Every option, in the order --help lists them.
std::span<const Option> option_table();

// The usage lines and the list of options, as --help prints them.
std::string usage_text();
std::string options_help();

struct UsageError {
  std::string message;
};

// The command line read and checked against the table; throws UsageError.
CommandLine read_command_line(std::span<const char* const> args);

// An escape delay in milliseconds, as --esc-delay and ESCDELAY give it.
std::optional<int> parse_escape_delay(std::string_view text);

// The text in double quotes, escaped for a terminal.
std::string quoted(std::string_view text);

}  // namespace app
