// The command line: the terminal front end by default, or headless with a
// key script. Script errors and bad options are reported on one line and exit
// with status 2 before anything runs.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/program_registers.h"
#include "host/headless/headless_host.h"
#include "host/headless/pictures/ending_signals.h"
#include "host/headless/pictures/snapshot_pictures.h"
#include "host/key_notation/key_script.h"
#include "host/key_notation/key_script_parser.h"
#include "host/printable_text.h"
#include "host/signals/process_signals.h"
#include "host/terminal/keys_help.h"
#include "host/terminal/screenshot.h"
#include "host/terminal/terminal_host.h"
#include "pc/machine.h"
#include "picture/files/replacement_file.h"
#include "ui/calculator.h"
#include "ui/key_loop.h"

#ifndef CALBRIX_VERSION
#define CALBRIX_VERSION "0.0.0"
#endif

namespace {

constexpr int exit_usage = 2;
constexpr int exit_out_of_memory = 2;

constexpr std::string_view intro_text = R"(
A programmer's calculator from the days of DOS, on a PC of its own in
software. Without --headless it runs in the terminal; with it, a key script
types and snapshots of the screen are written to standard output.

)";

constexpr std::string_view scripts_help_text = R"(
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
  program quits are a warning on standard error, the status still 0; a
  snap after the quit shows the screen as the program left it. A script
  error exits with status 2 and runs nothing.

Snapshots:
  text                  the screen as 25 lines of 80 code page 437 glyphs in
                        UTF-8, then: @ cursor ROW,COL visible|hidden
                        shape START,END beeps N
  json                  one object a line: {"screen":[25 strings],"attr":[25
                        strings of 160 hex digits],"cursor":{"row":R,"col":C,
                        "start":S,"end":E,"visible":B},"beeps":N,"registers":
                        [R1,R2,R3],"base":"16","word":"1","func":"ADD",
                        "divisions_by_zero":N,"ended":B}; registers 1-3
                        unsigned, BASE, WORD and FUNC as shown; N counts the
                        divisions refused for a zero divisor; ended is true
                        for the final snapshot only
  registers             for the shell, a line each: R1 HEX BINARY SDEC UDEC
                        OCTAL for registers 1 to 3, then BASE 16, WORD 1,
                        FUNC ADD (a blank FUNC: the word alone)
  pictures              the screen as a VGA monitor shows it (720x400 dots),
                        or an MDA monitor with --adapter mono (720x350); with
                        --png or --gif and no --format, standard output gets
                        no text snapshots

)";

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
  if (!error && read_error.empty() && std::ferror(file)) {
    read_error = file == stdin && errno == EBADF ? "standard input is not open for reading"
                                                 : std::strerror(errno);
  }
  if (file != stdin) std::fclose(file);
  if (!error && read_error.empty()) error = parser.finish();
  return error;
}

// The scripts' names in messages, in the order they are read.
std::vector<std::string> script_names(const app::CommandLine& line) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < line.keys.size(); ++i) {
    names.push_back(line.keys.size() == 1 ? "--keys" : "--keys script " + std::to_string(i + 1));
  }
  if (line.script_path) {
    const std::string& path = *line.script_path;
    names.push_back(path == "-" ? "script on standard input" : "script " + app::quoted(path));
  }
  return names;
}

// Every script, in order, into one; the first error ends the run.
std::optional<host::KeyScript> read_scripts(const app::CommandLine& line) {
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

// --help and --version: a write that fails (a full device, a closed
// standard output) is said, with status 1.
int print_info(const std::string& text, const char* what) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return 0;
  }
  std::fprintf(stderr, "calbrix: cannot write %s: %s\n", what,
               host::standard_output_error(errno).c_str());
  return 1;
}

// The whole run; main adds what ends it when memory runs out.
int run(int argc, char** argv) {
  app::CommandLine line;
  try {
    line = app::read_command_line({argv + 1, argv + argc});
  } catch (const app::UsageError& error) {
    std::fprintf(stderr, "calbrix: %s\n", error.message.c_str());
    return exit_usage;
  }
  if (line.help) {
    std::string help = app::usage_text();
    help += intro_text;
    help += app::options_help();
    help += scripts_help_text;
    help += host::terminal_keys_help(ui::key_chart_name);
    return print_info(help, "the help");
  }
  if (line.version) return print_info("calbrix " CALBRIX_VERSION "\n", "the version");
  if (line.headless) {
    const auto script = read_scripts(line);
    if (!script) return exit_usage;
    host::HeadlessOptions options;
    options.adapter = line.adapter;
    options.format = line.format;
    options.final_snapshot = line.final_snapshot;
    options.script_names = script_names(line);
    options.registers = app::program_registers;
    const bool pictures = line.pictures.png_pattern || line.pictures.gif_path;
    if (!pictures) return host::run_headless(options, *script, ui::start_program, stdout);

    const int snaps = static_cast<int>(script->snap_count());
    if (line.pictures.gif_path && line.pictures.gif_path->empty()) {
      std::fprintf(stderr, "calbrix: --gif \"\": names no file\n");
      return exit_usage;
    }
    std::optional<host::PngPattern> pattern;
    if (line.pictures.png_pattern) {
      const auto parsed = host::parse_png_pattern(*line.pictures.png_pattern, snaps);
      if (!parsed.pattern) {
        std::fprintf(stderr, "calbrix: --png %s: %s\n",
                     app::quoted(*line.pictures.png_pattern).c_str(), parsed.error.c_str());
        return exit_usage;
      }
      pattern = parsed.pattern;
    } else if (snaps == 0) {
      std::fprintf(stderr, "calbrix: --gif: the script takes no snap\n");
      return exit_usage;
    }
    host::SnapshotPictures writer(line.pictures, pattern);
    options.text_snapshots = line.has("--format");
    options.on_snap = [&writer](const pc::Machine& machine) { writer.take(machine); };
    const int status = host::run_headless(options, *script, ui::start_program, stdout);
    if (const auto failure = writer.finish()) {
      std::fprintf(stderr, "calbrix: %s\n", host::escape_for_terminal(*failure, 1024).c_str());
      return 1;
    }
    return status;
  }
  host::TerminalOptions options;
  options.adapter = line.adapter;
  options.ansi_palette = line.ansi_palette;
  options.turbo = line.turbo;
  options.bell = !line.no_bell;
  options.record_path = line.record_path;
  options.keylog_path = line.keylog_path;
  if (line.shot_dir) {
    // Checked now, as --record is: not at the first F12, unnamed.
    if (const auto problem = host::screenshot_folder_problem(*line.shot_dir)) {
      std::fprintf(stderr, "calbrix: --shot-dir %s: %s\n", app::quoted(*line.shot_dir).c_str(),
                   host::escape_for_terminal(*problem, 1024).c_str());
      return exit_usage;
    }
    options.shot_dir = *line.shot_dir;
  }
  options.current_base = app::current_base;
  options.activity = app::program_activity;
  options.registers = app::program_registers;
  options.legend = !line.no_legend;
  // ESCDELAY as ncurses reads it: a value that is no number is passed over.
  const char* escdelay = std::getenv("ESCDELAY");
  if (auto ms = line.escape_delay_ms ? line.escape_delay_ms
                                     : app::parse_escape_delay(escdelay ? escdelay : "")) {
    options.escape_delay = std::chrono::milliseconds(*ms);
  }
  // https://no-color.org: any value but the empty one.
  const char* no_color = std::getenv("NO_COLOR");
  options.no_color = no_color && *no_color;
  return host::run_terminal(options, ui::start_program);
}

// Descriptors 0, 1 and 2 that whoever started calbrix left closed are
// opened on /dev/null, before anything else opens a file: otherwise the
// first file calbrix opens (a picture's temporary file) would take the
// number, and the text snapshots or the warnings would go into it. Each is
// opened the other way round (standard input for writing, the outputs for
// reading), so that using it fails as a closed descriptor would, rather
// than going nowhere unsaid. Where /dev/null cannot be opened, the root
// directory holds the place as well.
bool hold_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held < 0) held = ::open("/", O_RDONLY | O_DIRECTORY);
    // The lowest free number is the one closed.
    if (held != fd) return false;
  }
  return true;
}

// An output that is a FIFO waits for its reader: said, not a silent hang.
void say_wait_for_reader(const std::string& name) {
  std::fprintf(stderr, "calbrix: %s is a FIFO that no program reads yet; waiting for a reader\n",
               app::quoted(name).c_str());
}

}  // namespace

// Out of memory anywhere, calbrix ends in order: the terminal has been given
// back on the way here, so the message is on the normal screen.
int main(int argc, char** argv) {
  if (!hold_standard_descriptors()) return exit_usage;
  // From here on, a crash says so and a signal leaves no unfinished file;
  // the terminal puts handlers of its own in their place while it is taken.
  host::process_signals::use_alternate_stack();
  host::remove_unfinished_pictures_on_ending_signals();
  // A write past the file-size limit (ulimit -f) fails with EFBIG, as on a
  // full disk, and is reported as such; it does not end calbrix.
  std::signal(SIGXFSZ, SIG_IGN);
  picture::set_wait_notice(say_wait_for_reader);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("calbrix: out of memory\n", stderr);
    return exit_out_of_memory;
  }
}
