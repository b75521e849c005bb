// The command line: the terminal front end by default, or headless with a
// key script. Script errors and bad options are reported on one line and exit
// with status 2 before anything runs.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_registers.h"
#include "console/platform.h"
#include "host/headless/headless_host.h"
#include "host/headless/key_script.h"
#include "host/headless/pictures/snapshot_pictures.h"
#include "host/printable_text.h"
#include "host/terminal/keys_help.h"
#include "host/terminal/terminal_host.h"
#include "pc/machine.h"
#include "ui/calculator.h"

#ifndef CALBRIX_VERSION
#define CALBRIX_VERSION "0.0.0"
#endif

namespace {

constexpr int exit_usage = 2;
constexpr int exit_out_of_memory = 2;

constexpr std::string_view usage_text = R"(Usage:
  calbrix [--adapter color|mono] [--palette ansi] [--turbo] [--no-bell]
          [--esc-delay MS] [--record FILE] [--shot-dir DIR]
  calbrix --headless [--keys TEXT]... [--script FILE|-] [--format text|json]
          [--png PATTERN] [--gif FILE [--frame-ms N]] [--scale N]
          [--adapter color|mono]
  calbrix -h | --help | --version
)";

constexpr std::string_view help_text = R"(
A programmer's calculator from the days of DOS, on a PC of its own in
software. Without --headless it runs in the terminal; with it, a key script
types and snapshots of the screen are written to standard output.

Options:
  --adapter color|mono  the PC's display adapter (default color)
  --palette ansi        terminal: the terminal's own colours, not the PC's
  --turbo               terminal: run the title at full speed
  --no-bell             terminal: keep the speaker (the bell) silent
  --esc-delay MS        terminal: how long Esc waits for a digit (the F-key
                        fallback) or the rest of a sequence, in milliseconds
                        (default: $ESCDELAY, else 1500)
  --record FILE         terminal: record the session as an asciicast v2 file
                        (asciinema play FILE replays it)
  --shot-dir DIR        terminal: where F12 writes its screenshots
                        (calbrix-YYYYMMDD-HHMMSS.png; default the current
                        directory)
  --headless            run from key scripts, without a terminal
  --keys TEXT           headless: a key script; may be given several times
  --script FILE|-       headless: a key script file (- reads standard input),
                        read after every --keys script
  --format text|json    headless: snapshot format (default text)
  --png PATTERN         headless: each snapshot a snap takes as a PNG picture,
                        named by PATTERN with %d for the snap's number from 1
                        (shot-%02d.png); a plain name when there is one snap
  --gif FILE            headless: all those snapshots as one animated GIF
  --frame-ms N          headless: milliseconds a GIF frame is shown, 10 to
                        60000 (default 600)
  --scale N             headless: pictures enlarged N times, 1 to 4
  -h, --help            show this help and exit
  --version             show the version and exit

Key names (in key scripts):
  F1 ... F10            function keys; with a prefix S- (Shift), C- (Ctrl)
                        or A- (Alt): S-F1, C-F2, A-F10
  Enter Backspace Esc Tab Space
  Up Down Left Right Home End PgUp PgDn Ins Del
                        the grey keys; any of these with S-, C- or A- where
                        the PC gives it a code: S-Tab, C-Left, C-Enter
  a A 1 - % ...         one printable ASCII character: that key of a US
                        keyboard (a is key:1E61); not # " [ ], which the
                        script syntax takes: type those inside "text"
  C-a A-x A-1 A-!       a character's key with Ctrl or Alt (A-1 and A-! are
                        both Alt-1, key:7800)
  key:XXXX              any BIOS key code in hexadecimal, scan code then
                        character (key:0000, key:4A2D, key:00B1)
  Names longer than one character are read in any case: f1, s-f1, enter.

Key scripts:
  Tokens are separated by white space. Besides key names:
  "text"                each character typed in turn (\" and \\ inside)
  [ ... ]               the keystrokes inside arrive together, as type-ahead
                        (the brackets need no white space around them)
  snap                  write a snapshot
  #                     at the start of a token: a comment to the end of
                        the line (the key # is "#" or key:0423)
  The next keystroke (or group) arrives only when the program waits for a
  key, and a snap is taken at such a wait, before it. When the script is used
  up the program shuts down as on quitting, a final snapshot is written and
  calbrix exits with status 0. Keystrokes still in the script when the
  program quits are a warning on standard error, the status still 0. A
  script error exits with status 2 and runs nothing.

Snapshots:
  text                  the screen as 25 lines of 80 code page 437 glyphs in
                        UTF-8, then: @ cursor ROW,COL visible|hidden
                        shape START,END beeps N
  json                  one object a line: {"screen":[25 strings],"attr":[25
                        strings of 160 hex digits],"cursor":{"row":R,"col":C,
                        "start":S,"end":E,"visible":B},"beeps":N,"registers":
                        [R1,R2,R3],"base":"16","word":"1","func":"ADD",
                        "ended":B}; registers 1-3 unsigned, BASE, WORD and
                        FUNC as shown; ended is true for the final snapshot
                        only
  pictures              the screen as a VGA monitor shows it (720x400 dots),
                        or an MDA monitor with --adapter mono (720x350); with
                        --png or --gif and no --format, standard output gets
                        no text snapshots

)";

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::vector<std::string> keys;
  std::optional<std::string> script_path;
  std::optional<host::SnapshotFormat> format;
  host::PictureOptions pictures;
  bool frame_ms_given = false;
  bool scale_given = false;
  pc::Adapter adapter = pc::Adapter::color;
  std::optional<std::string> palette;
  bool turbo = false;
  bool no_bell = false;
  std::optional<int> escape_delay_ms;
  std::optional<std::string> record_path;
  std::optional<std::string> shot_dir;
};

struct UsageError {
  std::string message;
};

std::string quoted(std::string_view text) {
  return "\"" + host::escape_for_terminal(text) + "\"";
}

// An escape delay in milliseconds, as --esc-delay and ESCDELAY give it.
constexpr int max_escape_delay_ms = 10000;
std::optional<int> parse_escape_delay(std::string_view text) {
  int ms = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, ms);
  if (text.empty() || ec != std::errc{} || ptr != end || ms < 0 || ms > max_escape_delay_ms) {
    return std::nullopt;
  }
  return ms;
}

// Reads the options in order; --help and --version end the reading.
class OptionReader {
 public:
  OptionReader(int argc, char** argv) : args_(argv + 1, argv + argc) {}

  CommandLine read() {
    CommandLine line;
    while (next_ < args_.size()) {
      std::string_view arg = args_[next_++];
      std::optional<std::string_view> attached;
      if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
        attached = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
      if (arg == "-h" || arg == "--help" || arg == "--version") {
        no_value(arg, attached);
        (arg == "--version" ? line.version : line.help) = true;
        return line;
      }
      if (arg == "--headless") {
        no_value(arg, attached);
        line.headless = true;
      } else if (arg == "--turbo") {
        no_value(arg, attached);
        line.turbo = true;
      } else if (arg == "--no-bell") {
        no_value(arg, attached);
        line.no_bell = true;
      } else if (arg == "--esc-delay") {
        const std::string_view v = value(arg, attached);
        line.escape_delay_ms = parse_escape_delay(v);
        if (!line.escape_delay_ms) bad_value(arg, v, "milliseconds from 0 to 10000");
      } else if (arg == "--record") {
        line.record_path = value(arg, attached);
      } else if (arg == "--shot-dir") {
        line.shot_dir = value(arg, attached);
      } else if (arg == "--keys") {
        line.keys.emplace_back(value(arg, attached));
      } else if (arg == "--script") {
        if (line.script_path) throw UsageError{"--script may be given once only"};
        line.script_path = value(arg, attached);
      } else if (arg == "--format") {
        const std::string_view v = value(arg, attached);
        if (v != "text" && v != "json") bad_value(arg, v, "text or json");
        line.format = v == "json" ? host::SnapshotFormat::json : host::SnapshotFormat::text;
      } else if (arg == "--png") {
        line.pictures.png_pattern = value(arg, attached);
      } else if (arg == "--gif") {
        line.pictures.gif_path = value(arg, attached);
      } else if (arg == "--frame-ms") {
        line.pictures.frame_ms = number(arg, value(arg, attached), 10, 60000);
        line.frame_ms_given = true;
      } else if (arg == "--scale") {
        line.pictures.scale = number(arg, value(arg, attached), 1, 4);
        line.scale_given = true;
      } else if (arg == "--adapter") {
        const std::string_view v = value(arg, attached);
        if (v != "color" && v != "mono") bad_value(arg, v, "color or mono");
        line.adapter = v == "mono" ? pc::Adapter::mono : pc::Adapter::color;
      } else if (arg == "--palette") {
        const std::string_view v = value(arg, attached);
        if (v != "ansi") bad_value(arg, v, "ansi");
        line.palette = v;
      } else if (arg.starts_with("-") && arg != "-") {
        throw UsageError{"unknown option " + quoted(arg) + "; calbrix --help lists the options"};
      } else {
        throw UsageError{"unexpected argument " + quoted(arg) +
                         "; calbrix takes options only (see calbrix --help)"};
      }
    }
    check_mode(line);
    return line;
  }

 private:
  static void no_value(std::string_view option, std::optional<std::string_view> attached) {
    if (attached) throw UsageError{std::string(option) + " takes no value"};
  }

  std::string_view value(std::string_view option, std::optional<std::string_view> attached) {
    if (attached) return *attached;
    if (next_ >= args_.size()) throw UsageError{std::string(option) + " needs a value"};
    return args_[next_++];
  }

  [[noreturn]] static void bad_value(std::string_view option, std::string_view value,
                                     std::string_view expected) {
    throw UsageError{std::string(option) + " takes " + std::string(expected) + ", not " +
                     quoted(value)};
  }

  static int number(std::string_view option, std::string_view text, int low, int high) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < low || n > high) {
      bad_value(option, text,
                "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return n;
  }

  // Options of one front end make no sense with the other.
  static void check_mode(const CommandLine& line) {
    if (line.headless) {
      if (line.palette) throw UsageError{"--palette is for the terminal, not --headless"};
      if (line.turbo) throw UsageError{"--turbo is for the terminal, not --headless"};
      if (line.no_bell) throw UsageError{"--no-bell is for the terminal, not --headless"};
      if (line.escape_delay_ms) {
        throw UsageError{"--esc-delay is for the terminal, not --headless"};
      }
      if (line.record_path) throw UsageError{"--record is for the terminal, not --headless"};
      if (line.shot_dir) throw UsageError{"--shot-dir is for the terminal, not --headless"};
      return;
    }
    const char* headless_only = !line.keys.empty()          ? "--keys"
                                : line.script_path          ? "--script"
                                : line.format               ? "--format"
                                : line.pictures.png_pattern ? "--png"
                                : line.pictures.gif_path    ? "--gif"
                                : line.frame_ms_given       ? "--frame-ms"
                                : line.scale_given          ? "--scale"
                                                            : nullptr;
    if (headless_only) throw UsageError{std::string(headless_only) + " needs --headless"};
  }

  std::vector<std::string_view> args_;
  std::size_t next_ = 0;
};

// Far more than any script needs (200,000 keystrokes take about a
// megabyte of text); it keeps a mistaken --script /dev/zero from running on.
constexpr std::size_t max_script_bytes = std::size_t{16} << 20;

// A script file parsed as it is read, 64 KiB at a time: the text is never
// held whole. An error in reading it is said in `read_error`.
std::optional<host::ScriptError> read_script_file(const std::string& path, host::KeyScript& script,
                                                  std::string& read_error) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    read_error = std::strerror(errno);
    return std::nullopt;
  }
  host::KeyScriptParser parser(script);
  std::optional<host::ScriptError> error;
  std::vector<char> buffer(std::size_t{1} << 16);
  std::size_t total = 0, n = 0;
  while (!error && (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    total += n;
    if (total > max_script_bytes) {
      read_error = "larger than 16 MiB";
      break;
    }
    error = parser.feed({buffer.data(), n});
  }
  // A directory opens, but its read fails: no script is taken for empty.
  if (!error && read_error.empty() && std::ferror(file)) read_error = std::strerror(errno);
  if (file != stdin) std::fclose(file);
  if (!error && read_error.empty()) error = parser.finish();
  return error;
}

// The scripts' names in messages, in the order they are read.
std::vector<std::string> script_names(const CommandLine& line) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < line.keys.size(); ++i) {
    names.push_back(line.keys.size() == 1 ? "--keys" : "--keys script " + std::to_string(i + 1));
  }
  if (line.script_path) {
    const std::string& path = *line.script_path;
    names.push_back(path == "-" ? "script on standard input" : "script " + quoted(path));
  }
  return names;
}

// Every script, in order, into one; the first error ends the run.
std::optional<host::KeyScript> read_scripts(const CommandLine& line) {
  host::KeyScript script;
  auto fail = [](const std::string& message) {
    std::fprintf(stderr, "calbrix: %s\n", message.c_str());
    return std::nullopt;
  };
  const std::vector<std::string> names = script_names(line);
  for (std::size_t i = 0; i < line.keys.size(); ++i) {
    if (const auto error = host::parse_key_script(line.keys[i], script)) {
      return fail(host::describe_script_error(*error, names[i]));
    }
  }
  if (line.script_path) {
    const std::string& path = *line.script_path;
    const std::string& source = names.back();
    std::string read_error;
    const auto error = read_script_file(path, script, read_error);
    if (!read_error.empty()) return fail("cannot read " + source + ": " + read_error);
    if (error) return fail(host::describe_script_error(*error, source));
  }
  return script;
}

// The calculator, started afresh on the Machine it is given.
int run_calculator(pc::Machine& machine) {
  const auto attached = console::attach_machine(machine);
  ui::reset_program_state();
  return ui::main();
}

// The whole run; main adds what ends it when memory runs out.
int run(int argc, char** argv) {
  CommandLine line;
  try {
    line = OptionReader(argc, argv).read();
  } catch (const UsageError& error) {
    std::fprintf(stderr, "calbrix: %s\n", error.message.c_str());
    return exit_usage;
  }
  if (line.help) {
    std::fwrite(usage_text.data(), 1, usage_text.size(), stdout);
    std::fwrite(help_text.data(), 1, help_text.size(), stdout);
    std::fputs(host::terminal_keys_help().c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (line.version) {
    std::puts("calbrix " CALBRIX_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (line.headless) {
    const auto script = read_scripts(line);
    if (!script) return exit_usage;
    host::HeadlessOptions options;
    options.adapter = line.adapter;
    options.format = line.format.value_or(host::SnapshotFormat::text);
    options.script_names = script_names(line);
    options.registers = app::program_registers;
    const bool pictures = line.pictures.png_pattern || line.pictures.gif_path;
    if (!pictures) return host::run_headless(options, *script, run_calculator, stdout);

    const int snaps = static_cast<int>(script->snap_count());
    if (line.pictures.gif_path && line.pictures.gif_path->empty()) {
      std::fprintf(stderr, "calbrix: --gif \"\": names no file\n");
      return exit_usage;
    }
    std::optional<host::PngPattern> pattern;
    if (line.pictures.png_pattern) {
      const auto parsed = host::parse_png_pattern(*line.pictures.png_pattern, snaps);
      if (!parsed.pattern) {
        std::fprintf(stderr, "calbrix: --png %s: %s\n", quoted(*line.pictures.png_pattern).c_str(),
                     parsed.error.c_str());
        return exit_usage;
      }
      pattern = parsed.pattern;
    } else if (snaps == 0) {
      std::fprintf(stderr, "calbrix: --gif: the script takes no snap\n");
      return exit_usage;
    }
    host::SnapshotPictures writer(line.pictures, pattern);
    options.text_snapshots = line.format.has_value();
    options.on_snap = [&writer](const pc::Machine& machine) { writer.take(machine); };
    const int status = host::run_headless(options, *script, run_calculator, stdout);
    if (const auto failure = writer.finish()) {
      std::fprintf(stderr, "calbrix: %s\n", host::escape_for_terminal(*failure, 1024).c_str());
      return 1;
    }
    return status;
  }
  host::TerminalOptions options;
  options.adapter = line.adapter;
  options.ansi_palette = line.palette.has_value();
  options.turbo = line.turbo;
  options.bell = !line.no_bell;
  options.record_path = line.record_path;
  if (line.shot_dir) options.shot_dir = *line.shot_dir;
  // ESCDELAY as ncurses reads it: a value that is no number is passed over.
  const char* escdelay = std::getenv("ESCDELAY");
  if (auto ms = line.escape_delay_ms ? line.escape_delay_ms
                                     : parse_escape_delay(escdelay ? escdelay : "")) {
    options.escape_delay = std::chrono::milliseconds(*ms);
  }
  // https://no-color.org: any value but the empty one.
  const char* no_color = std::getenv("NO_COLOR");
  options.no_color = no_color && *no_color;
  return host::run_terminal(options, run_calculator);
}

}  // namespace

// Out of memory anywhere, calbrix ends in order: the terminal has been given
// back on the way here, so the message is on the normal screen.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("calbrix: out of memory\n", stderr);
    return exit_out_of_memory;
  }
}
