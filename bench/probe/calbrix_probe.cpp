// Times a program through a real pseudo-terminal, as a user at a terminal
// meets it: start-up to the first frame, the delay from a key to the first
// and the last byte of the answer, the bytes each key costs, CPU while idle,
// peak memory. scripts/bench runs it on calbrix and on cat, the raw echo
// baseline, and builds its table from the lines printed here.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty/pty_session.h"

// exec_runs hands this to posix_spawn, so the programs it times get this process's environment
// unchanged.
extern char** environ;

namespace {

using pty::Clock;
using std::chrono::milliseconds;

constexpr std::string_view usage = R"(Usage:
  calbrix_probe [--raw] [--size ROWS COLUMNS] [--quiet MS] STEP... -- PROGRAM [ARGS...]
  calbrix_probe --exec RUNS -- PROGRAM [ARGS...]

Runs PROGRAM on a pseudo-terminal of 80 x 25 with TERM=xterm-256color and
carries out the steps in order, printing one "NAME VALUE" line per figure.
A burst of output ends after MS milliseconds (default 30) without a byte.

  --raw                    the terminal in raw mode from the start (cat)
  --size ROWS COLUMNS      the terminal's size (default 25 80)
  --startup                time from starting PROGRAM to the last byte of its
                           first burst, and the bytes of that burst
  --frame-out FILE         with --startup: the first burst's bytes into FILE
                           (for cat to print the same bytes)
  --settle                 read until the output is quiet
  --first-frame            wait (up to a minute) for the first burst and read
                           it to its end: a program slowed down (valgrind)
  --idle SECONDS           CPU time PROGRAM uses while nothing is typed
  --type COUNT KEY...      types the KEYs in turn, COUNT rounds; each KEY is
                           NAME=BYTES (escapes \e \r \n \t \\ \xHH); per NAME:
                           delay to the first and last byte of the answer
                           (median, p99) and its bytes
  --slow-paste FILE RATE BUFFER
                           pastes FILE (bracketed) through a link of RATE
                           bytes a second each way, 1/100 of it every 10 ms;
                           the output is read as fast as the link carries it
                           (BUFFER 0: the pty holds the rest) or taken into
                           a relay's buffer of BUFFER bytes and carried from
                           there (ssh). Until 2 s pass without a byte: the
                           bytes the program wrote, and how long after the
                           paste's last byte its last byte reached the end
                           of the link
  --rss                    peak and current resident memory (VmHWM, VmRSS)
  --quit BYTES             types BYTES and waits for PROGRAM to exit

--exec runs PROGRAM RUNS times with standard output to /dev/null and prints
the wall time (minimum, median) and the peak resident memory of the runs.
)";

// The message goes to standard error, because standard output carries the figures as "NAME VALUE"
// lines. Bad arguments and failed measurements both end with status 2.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "calbrix_probe: %s\n", message.c_str());
  std::exit(2);
}

// Turns the typed form of a key into the bytes sent to the terminal: \e[15~ becomes the five bytes
// ESC [ 1 5 ~. A backslash at the very end has nothing to escape and is kept as it is.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    static constexpr std::pair<char, char> simple[] = {
        {'e', '\x1b'}, {'r', '\r'}, {'n', '\n'}, {'t', '\t'}};
    const auto* plain = std::find_if(std::begin(simple), std::end(simple),
                                     [c](const auto& e) { return e.first == c; });
    if (plain != std::end(simple)) {
      out.push_back(plain->second);
    } else if (c == 'x') {
      // i stands on the x here, so both digits exist only if i + 2 is still inside the text. With
      // \x7f as the whole text, i is 1 and the size 4, and 3 >= 4 lets it pass; \x7 has size 3 and
      // is refused.
      if (i + 2 >= text.size()) fail("short \\x escape");
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(c);  // \\ and any other character stand for themselves
    }
  }
  return out;
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. An even
// count averages the two middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3. No samples give 0, which
// happens for a key that never got an answer.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest rank: the smallest value that at least `p` percent lie at or under.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // With 50 samples and p = 99 the rank is ceil(49.5) = 50, the largest value: below 100 samples
  // the p99 is simply the maximum. The clamp keeps p = 0 from giving rank 0, which would index
  // before the first element.
  auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Six significant digits: 1234567 comes out as 1.23457e+06, so whatever reads these lines has to
// accept exponents.
void print(const std::string& name, double value) {
  std::printf("%s %.6g\n", name.c_str(), value);
}

// The samples of one key name. A press without an answer adds a 0 to bytes and counts in silent
// but adds no delay, so bytes can be longer than first_us and last_us, which stay equal in length.
struct KeyFigures {
  std::vector<double> first_us, last_us, bytes;
  int silent = 0;
};

// Carries out the measuring steps on one running program. It only refers to the session, which
// must outlive it. The steps share that session and its pending output, so idle, type and
// slow_paste settle first; otherwise bytes left over from an earlier step would be counted as
// theirs.
class Probe {
 public:
  Probe(pty::PtySession& session, milliseconds quiet) : session_(session), quiet_(quiet) {}

  // The limit of five seconds ends the wait even for a program that never stops writing.
  void settle() { session_.read_until_quiet(quiet_, milliseconds(5000)); }

  void idle(double seconds) {
    settle();
    const pid_t pid = session_.pid();
    // Two measures of the same CPU use: nanoseconds from the scheduler, and the coarser clock
    // ticks. Each is printed only if it could be read both before and after, so a system without
    // one of them still gives the other.
    const auto ns_before = pty::cpu_time_ns(pid);
    const auto ticks_before = pty::cpu_ticks(pid);
    const auto start = Clock::now();
    const auto span =
        std::chrono::duration_cast<milliseconds>(std::chrono::duration<double>(seconds));
    // Quiet time and limit are both the whole span, so output in between does not cut the
    // measurement short: the wait lasts the full span unless the terminal ends. The pty is also
    // kept drained, so the program cannot block on a full buffer and look idle for that reason.
    const pty::Burst burst = session_.read_until_quiet(span, span);
    const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const auto ns_after = pty::cpu_time_ns(pid);
    const auto ticks_after = pty::cpu_ticks(pid);
    if (ns_before && ns_after) {
      // Divides by the time that really passed, not by the seconds asked for. 5 ms of CPU in 2 s
      // is 100 * 5e6 / 2e9 = 0.25 percent.
      print("idle.cpu_percent", 100.0 * static_cast<double>(*ns_after - *ns_before) / wall_ns);
    }
    if (ticks_before && ticks_after) {
      print("idle.cpu_ticks", static_cast<double>(*ticks_after - *ticks_before));
      // Printed with the ticks because they mean nothing without their rate: at 100 Hz one tick is
      // 10 ms.
      print("idle.tick_hz", static_cast<double>(sysconf(_SC_CLK_TCK)));
    }
    print("idle.seconds", wall_ns / 1e9);
    print("idle.bytes", static_cast<double>(burst.bytes.size()));
  }

  void type(int rounds, const std::vector<std::pair<std::string, std::string>>& keys) {
    settle();
    std::map<std::string, KeyFigures> figures;
    // The map sorts by name, so this list keeps the order of the command line for printing. A name
    // given twice is listed once, and the samples of both entries go into the same figures.
    std::vector<std::string> order;
    for (const auto& [name, bytes] : keys) {
      if (!figures.count(name)) order.push_back(name);
      figures[name];
    }
    for (int round = 0; round < rounds; ++round) {
      for (const auto& [name, bytes] : keys) {
        KeyFigures& f = figures[name];
        // Taken before the write, so the delay includes handing the key to the terminal. The end
        // of the answer is burst.last, the time of the last read that brought bytes, so the quiet
        // time spent waiting to be sure of the end is not part of any delay.
        const auto sent = Clock::now();
        if (!session_.write(bytes)) fail("cannot write to the terminal");
        const pty::Burst burst = session_.read_until_quiet(quiet_, milliseconds(2000));
        if (burst.bytes.empty()) {
          ++f.silent;
          f.bytes.push_back(0);
          // Without a byte, burst.first and burst.last hold no time to subtract from, so the
          // delays are skipped.
          continue;
        }
        f.first_us.push_back(micros(burst.first - sent));
        f.last_us.push_back(micros(burst.last - sent));
        f.bytes.push_back(static_cast<double>(burst.bytes.size()));
      }
    }
    for (const std::string& name : order) {
      const KeyFigures& f = figures[name];
      // Counts every press, the silent ones too, since each of them left a 0 in bytes. The mean
      // below is therefore per press, not per answer.
      print(name + ".count", static_cast<double>(f.bytes.size()));
      print(name + ".silent", f.silent);
      print(name + ".first_us.median", median(f.first_us));
      print(name + ".first_us.p99", percentile(f.first_us, 99));
      print(name + ".last_us.median", median(f.last_us));
      print(name + ".last_us.p99", percentile(f.last_us, 99));
      double total = 0;
      for (double b : f.bytes) total += b;
      print(name + ".bytes.mean",
            f.bytes.empty() ? 0 : total / static_cast<double>(f.bytes.size()));
      print(name + ".bytes.max",
            f.bytes.empty() ? 0 : *std::max_element(f.bytes.begin(), f.bytes.end()));
    }
  }

  // Simulates the link in ticks of 10 ms. Each tick first sends a slice of the paste, then takes
  // program output into held, then lets one slice of held leave over the link. It reads the master
  // directly, not through the session, so this output does not join what the session collects.
  void slow_paste(const std::string& text, double rate, std::size_t buffer_limit) {
    settle();
    const std::string paste = "\x1b[200~" + text + "\x1b[201~";
    constexpr auto tick = milliseconds(10);
    // The link's share of one tick: a RATE of 11520 gives 115 bytes, the fraction dropped. The
    // minimum of one byte keeps a rate under 100 from carrying nothing at all.
    const auto per_tick = static_cast<std::size_t>(std::max(1.0, rate / 100));
    const int fd = session_.master_fd();
    std::string held;  // read from the program, not yet carried
    std::size_t pasted = 0, written_out = 0;
    Clock::time_point last_in{}, last_carried{}, last_read = Clock::now();
    std::vector<char> chunk(65536);
    // next advances by whole ticks from the start, not from the time a tick ran. A late tick is
    // followed by others without a wait until the schedule is met again, so the average rate
    // holds.
    for (auto next = Clock::now();; next += tick) {
      const auto now = Clock::now();
      if (next > now) {
        pollfd none{-1, 0, 0};
        // A poll on no descriptors is used purely as a sleep.
        poll(&none, 0, static_cast<int>(std::chrono::ceil<milliseconds>(next - now).count()));
      }
      if (pasted < paste.size()) {
        const std::size_t n = std::min(per_tick, paste.size() - pasted);
        const ssize_t done = ::write(fd, paste.data() + pasted, n);
        // The master does not block, so a full pty accepts part of the slice or gives an error.
        // pasted moves only by what was accepted, and the rest is offered again in the next tick.
        if (done > 0) pasted += static_cast<std::size_t>(done);
        // Reached only while paste bytes are still left, so this is set once, by the write that
        // takes the last of them.
        if (pasted == paste.size()) last_in = Clock::now();
      }
      // What the link's far end takes this tick: from the relay's buffer,
      // or straight from the pty.
      const std::size_t room = buffer_limit == 0 ? per_tick : buffer_limit - held.size();
      for (std::size_t left = room; left > 0;) {
        const ssize_t n = ::read(fd, chunk.data(), std::min(left, chunk.size()));
        if (n <= 0) break;
        held.append(chunk.data(), static_cast<std::size_t>(n));
        written_out += static_cast<std::size_t>(n);
        left -= static_cast<std::size_t>(n);
        last_read = Clock::now();
      }
      if (!held.empty()) {
        held.erase(0, std::min(per_tick, held.size()));
        last_carried = Clock::now();
      }
      // Two seconds without a read are needed because the program may still be working through the
      // paste with nothing pending. They do not enter the figures, which use last_carried.
      if (pasted == paste.size() && held.empty() && Clock::now() - last_read > milliseconds(2000))
        break;
    }
    print("paste.keys_bytes", static_cast<double>(text.size()));
    print("paste.bytes_out", static_cast<double>(written_out));
    // Negative when the last output left before the paste was all in, or when there was no output
    // and last_carried still has its initial value; both are printed as 0.
    print("paste.final_after_ms", std::max(0.0, micros(last_carried - last_in) / 1000));
  }

  void rss() {
    if (auto kb = pty::status_kb(session_.pid(), "VmHWM"))
      print("rss.peak_kb", static_cast<double>(*kb));
    if (auto kb = pty::status_kb(session_.pid(), "VmRSS"))
      print("rss.now_kb", static_cast<double>(*kb));
  }

  void quit(const std::string& bytes) {
    if (!session_.write(bytes)) fail("cannot write to the terminal");
    const auto status = session_.wait_exit(milliseconds(5000));
    if (!status) fail("the program did not exit after the quit key");
    // A death by signal is shown the way shells do it: signal 9 gives 137.
    print("exit.code", status->exited ? status->code : 128 + status->signal);
  }

 private:
  pty::PtySession& session_;
  milliseconds quiet_;
};

// --exec: wall time and peak memory of whole runs.
int exec_runs(int runs, const std::vector<std::string>& command) {
  std::vector<double> wall_us;
  long peak_kb = 0;
  std::vector<char*> argv;
  // posix_spawn wants pointers to non-const char but does not write to the strings. The pointers
  // lead into command, which has to stay unchanged during all runs.
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (int run = 0; run < runs; ++run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so creating the process and loading the program are part
    // of each run's time.
    const auto start = Clock::now();
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the program must be given as a path.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      fail("cannot run " + command[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // wait4 reaps this one child and also gives its resource usage, so each run has its own peak.
    // A wait interrupted by a signal is repeated.
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    wall_us.push_back(micros(Clock::now() - start));
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
    // One failed run ends the whole measurement, so a program that stops early with an error
    // cannot pass for a fast one.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(command[0] + " failed");
  }
  print("exec.runs", runs);
  print("exec.wall_us.min", *std::min_element(wall_us.begin(), wall_us.end()));
  print("exec.wall_us.median", median(wall_us));
  print("exec.peak_rss_kb", static_cast<double>(peak_kb));
  return 0;
}

// One step of the command line, with its values still as text. All options are parsed before the
// program starts, so an unknown option is reported without starting it.
struct Step {
  std::string kind;
  std::vector<std::string> args;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The first "--" divides the probe's own options from the command; a later one belongs to the
  // program's arguments.
  const auto dashes = std::find(args.begin(), args.end(), "--");
  if (dashes == args.end() || dashes + 1 == args.end()) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  const std::vector<std::string> command(dashes + 1, args.end());
  args.erase(dashes, args.end());

  pty::PtyOptions options;
  milliseconds quiet(30);
  std::vector<Step> steps;
  std::string frame_out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value it returns, so the loop does not take that value for an option. Each
    // call yields the next argument, which is why options with several values call it in their
    // order.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) fail(a + " needs a value");
      return args[++i];
    };
    // Returns at once: steps given before are dropped, options after it are not looked at, and no
    // terminal is opened.
    if (a == "--exec") return exec_runs(std::stoi(value()), command);
    if (a == "--raw") {
      options.raw = true;
    } else if (a == "--size") {
      options.rows = std::stoi(value());
      options.columns = std::stoi(value());
    } else if (a == "--quiet") {
      quiet = milliseconds(std::stoi(value()));
    } else if (a == "--frame-out") {
      frame_out = value();
    } else if (a == "--startup" || a == "--settle" || a == "--first-frame" || a == "--rss") {
      steps.push_back({a, {}});
    } else if (a == "--idle" || a == "--quit") {
      steps.push_back({a, {value()}});
    } else if (a == "--slow-paste") {
      Step step{a, {value()}};
      step.args.push_back(value());
      step.args.push_back(value());
      steps.push_back(step);
    } else if (a == "--type") {
      Step step{a, {value()}};
      while (i + 1 < args.size() && !args[i + 1].starts_with("--")) step.args.push_back(args[++i]);
      if (step.args.size() < 2) fail("--type needs a count and keys");
      steps.push_back(step);
    } else {
      fail("unknown option " + a);
    }
  }

  std::string error;
  // Taken before spawn, so the start-up figures include opening the terminal and starting the
  // process. It is set only once, so --startup is meaningful just as the first step that reads
  // output.
  const auto started = Clock::now();
  auto session = pty::PtySession::spawn(command, options, error);
  if (!session) fail(error);
  Probe probe(*session, quiet);
  for (const Step& step : steps) {
    if (step.kind == "--startup") {
      // The last argument makes the read wait for a first byte, so silence while the program loads
      // is not taken for the end of the burst.
      const pty::Burst burst = session->read_until_quiet(quiet, milliseconds(5000), true);
      if (burst.bytes.empty()) fail("no output from " + command[0]);
      print("startup.us", micros(burst.last - started));
      print("startup.first_byte_us", micros(burst.first - started));
      print("startup.frame_bytes", static_cast<double>(burst.bytes.size()));
      if (!frame_out.empty()) {
        std::ofstream file(frame_out, std::ios::binary);
        file.write(burst.bytes.data(), static_cast<std::streamsize>(burst.bytes.size()));
        if (!file) fail("cannot write " + frame_out);
      }
    } else if (step.kind == "--settle") {
      probe.settle();
    } else if (step.kind == "--first-frame") {
      if (session->read_until_quiet(quiet, milliseconds(60000), true).bytes.empty()) {
        fail("no output from " + command[0]);
      }
    } else if (step.kind == "--idle") {
      probe.idle(std::stod(step.args[0]));
    } else if (step.kind == "--type") {
      std::vector<std::pair<std::string, std::string>> keys;
      for (std::size_t k = 1; k < step.args.size(); ++k) {
        // Splits at the first equals sign, so the bytes may contain another: plus== names the key
        // plus and types one "=".
        const auto eq = step.args[k].find('=');
        if (eq == std::string::npos || eq == 0) fail("a key is NAME=BYTES: " + step.args[k]);
        keys.emplace_back(step.args[k].substr(0, eq), unescape(step.args[k].substr(eq + 1)));
      }
      probe.type(std::stoi(step.args[0]), keys);
    } else if (step.kind == "--slow-paste") {
      std::ifstream file(step.args[0], std::ios::binary);
      if (!file) fail("cannot read " + step.args[0]);
      const std::string text((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
      probe.slow_paste(text, std::stod(step.args[1]),
                       static_cast<std::size_t>(std::stoul(step.args[2])));
    } else if (step.kind == "--rss") {
      probe.rss();
    } else if (step.kind == "--quit") {
      probe.quit(unescape(step.args[0]));
    }
  }
  return 0;
}
