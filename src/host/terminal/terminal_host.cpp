#include "host/terminal/terminal_host.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/legend.h"
#include "host/core/pacing.h"
#include "host/key_notation/key_names.h"
#include "host/terminal/key_bar.h"
#include "host/terminal/key_log.h"
#include "host/terminal/link_pace.h"
#include "host/terminal/local_clock.h"
#include "host/terminal/screenshot.h"
#include "host/terminal/session_recording.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_screen.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminfo.h"
#include "host/terminal/user_locale.h"
#include "pc/bios_data_area.h"
#include "pc/keyboard_codes.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// The host core counts time in milliseconds of the steady clock.
double ms_of(Clock::time_point t) {
  return TerminalInput::ms_of(t);
}

// Bytes taken from the terminal at a time.
constexpr std::size_t read_chunk = 4096;
const std::uint16_t repaint_key = key_for_ascii('\x0C').value_or(0);  // Ctrl-L
const std::uint16_t screenshot_key = pc::key::f(12);

// Stands where the PC's keyboard, display, speaker and clock are: the
// terminal's input decoded into keystrokes, the displayed page drawn, the
// bell for the speaker, the local time for the tick count.
class TerminalHost final : public pc::Host {
 public:
  TerminalHost(TerminalScreen& screen, const TerminalOptions& options, TerminalFamily family,
               std::vector<KeySequence> terminfo_keys)
      : screen_(screen),
        options_(options),
        input_(family, std::move(terminfo_keys), options.escape_delay),
        companion_(screen.utf8()) {
    // Keys that leave other programs still go to the PC, as they would on
    // it; the key bar (or the title) also says how calbrix is left. Ctrl-L
    // repaints, as in every full-screen program, and is still the PC's key.
    input_.on_typed([this](std::uint16_t key) {
      ++typed_in_read_;
      if (is_leave_attempt(key)) screen_.say(leave_hint(screen_.utf8()));
      if (key == repaint_key) screen_.repaint();
    });
    input_.read_pasted_numbers(options.current_base,
                               [this](const std::string& notice) { screen_.say(notice); });
    // F12 is the host's screenshot key, which the PC never sees (its BIOS
    // would drop the key anyway).
    // F11 (Esc y) copies the registers to the clipboard, for the same reason.
    input_.arrival().on_key([this](std::uint16_t key) {
      if (key == screenshot_key && machine_) {
        screen_.say(take_screenshot(*machine_, options_.shot_dir, std::time(nullptr)));
        return false;
      }
      if (key == pc::key::f(11) && options_.registers) {
        screen_.copy_to_clipboard(registers_to_copy(options_.registers()));
        screen_.say("R1 R2 R3 sent to the clipboard (where the terminal takes OSC 52)");
        return false;
      }
      keys_since_render_ = true;
      return true;
    });
  }

  bool wait_for_input(pc::Machine& machine) override;
  void keyboard_polled(pc::Machine& machine) override;
  // Every beep rings the bell; keys dropped together from a full buffer
  // are one beep.
  void speaker_started(pc::Machine& /*machine*/, double /*frequency_hz*/) override {
    if (options_.bell) screen_.bell();
  }
  void time_passed(pc::Machine& machine, std::uint64_t emulated_us) override;
  std::uint32_t clock_ticks() override;

  // Real and emulated time start together now: the program runs at a period
  // PC's pace from here.
  void attach(pc::Machine* machine) { machine_ = machine; }
  // Where the session's keys are kept as they reach the PC; null: nowhere.
  // Setting it anew writes what the old one still lacks.
  void keep_keys(KeyLog* log) {
    if (key_log_) key_log_->write_new(input_.arrival().log());
    key_log_ = log;
  }
  void reset_pace(const pc::Machine& machine) { pacer_.start(ms_of(now_), machine.emulated_us()); }
  int stop_signal() const { return terminal_signals::terminating_signal(); }
  bool hung_up() const { return hung_up_ || screen_.gone(); }

 private:
  bool stopping() const { return stop_signal() != 0 || hung_up(); }
  // A paste is being typed, or keys came several at once a moment ago.
  bool keys_keep_coming() const {
    return input_.in_paste() || !input_.arrival().queue_empty() || now_ < burst_until_;
  }
  // Whether a frame goes out now: while keys keep coming, only as fast as
  // a slow link takes frames.
  bool frame_may_go() const { return !keys_keep_coming() || link_pace_.allows(ms_of(now_)); }
  void render(const pc::Machine& machine);
  void update_legend();
  void wait_events(pc::Machine& machine, std::optional<Clock::time_point> until);
  void read_input(pc::Machine& machine);
  void handle_signals(const pc::Machine& machine);
  void end_input(pc::Machine& machine);
  std::optional<Clock::time_point> next_deadline() const;

  TerminalScreen& screen_;
  TerminalOptions options_;
  TerminalInput input_;
  Companion companion_;
  pc::Machine* machine_ = nullptr;
  KeyLog* key_log_ = nullptr;
  // The moment of this pass of the event loop: the clock is read once a
  // pass, when its wait ends, and everything the pass does counts from it.
  Clock::time_point now_ = Clock::now();
  // Whether the terminal has been looked at since the program last waited.
  bool looked_ = false;
  LocalClock local_clock_;
  bool hung_up_ = false;  // end of input: the terminal is gone
  Clock::time_point last_render_{};
  bool keys_since_render_ = false;  // a key has gone to the PC since the last frame
  bool frame_shown_ = false;        // the first frame has been shown
  int typed_in_read_ = 0;           // keys the read being handled has typed
  Clock::time_point burst_until_{};
  LinkPace link_pace_;
  Pacer pacer_;
  // The registers the legend given to the screen was made from; none: no
  // legend made yet.
  std::optional<ProgramRegisters> legend_registers_;
};

// Typed keys go into the BIOS buffer as soon as the host looks at the
// terminal (each wait, or a keyboard call that finds the buffer empty; see
// keyboard_polled), as the keyboard interrupt puts them there: keys that
// arrive together are pending together and the program's flushes discard
// them, as on the PC. Queued keys (a paste, the keys of a fallback) are
// typed one at a wait with the buffer empty (KeyArrival).
bool TerminalHost::wait_for_input(pc::Machine& machine) {
  looked_ = false;
  for (;;) {
    if (stop_signal()) return false;
    if (machine.pending_keys() > 0) break;
    if (!input_.arrival().queue_empty()) {
      // While keys are typed from the queue the screen still follows, once
      // a frame at most, as fast as the link takes it. The first key after
      // a pause finds the screen shown already.
      if (keys_since_render_ &&
          now_ - last_render_ >= std::chrono::duration<double, std::milli>(frame_ms) &&
          frame_may_go()) {
        render(machine);
      }
      if (input_.arrival().deliver_queued(machine)) break;
      continue;  // the host took them for itself
    }
    if (hung_up()) return false;
    if (keys_since_render_ && !frame_may_go()) {
      // More keys are on their way: the frame waits for them, for the link,
      // or for the keys to stop, whichever comes first.
      std::optional<Clock::time_point> until = next_deadline();
      Clock::time_point then = TerminalInput::time_of(link_pace_.ready_ms());
      if (!input_.in_paste() && input_.arrival().queue_empty()) then = std::min(then, burst_until_);
      until = until ? std::min(*until, then) : then;
      wait_events(machine, until);
      continue;
    }
    // Nothing pending, nothing queued: no key to come joins those typed.
    if (key_log_) key_log_->write_new(input_.arrival().log());
    render(machine);
    wait_events(machine, next_deadline());
  }
  reset_pace(machine);
  return true;
}

// The terminal is looked at once a pass of the event loop: at the wait
// that ends it, or, where the program goes on without waiting (keys typed
// from the queue, the start), at the first keyboard call that finds the
// buffer empty. Keyboard calls while the buffer holds keys look at nothing:
// the program has keys to take. A key that comes during the pass (a few
// microseconds) is read at the next wait.
void TerminalHost::keyboard_polled(pc::Machine& machine) {
  if (looked_ || stopping() || machine.pending_keys() > 0) return;
  wait_events(machine, now_);
}

// A BIOS call has let emulated time pass. When the program runs ahead of a
// period PC by more than a frame since the last keyboard wait (the title
// animation), the screen is shown and the difference slept, so that its
// frames are seen; keystrokes never wait for this, the pace starts anew at
// every keyboard wait.
void TerminalHost::time_passed(pc::Machine& machine, std::uint64_t emulated_us) {
  if (options_.turbo || stopping()) return;
  const std::optional<double> target_ms = pacer_.ahead(ms_of(now_), emulated_us);
  if (!target_ms) return;
  const Clock::time_point target = TerminalInput::time_of(*target_ms);
  render(machine);
  while (!stopping() && now_ < target) {
    std::optional<Clock::time_point> until = target;
    if (auto deadline = next_deadline()) until = std::min(target, *deadline);
    wait_events(machine, until);
  }
}

// The wall clock and the time zone's offset are read at most once a minute
// (LocalClock), not at every keyboard call.
std::uint32_t TerminalHost::clock_ticks() {
  return local_clock_.ticks(now_);
}

void TerminalHost::render(const pc::Machine& machine) {
  if (options_.activity) {
    const Companion::Said said = companion_.look(options_.activity());
    screen_.set_context(said.context);
    if (!said.message.empty()) screen_.say(said.message);
  }
  update_legend();
  const std::size_t bytes = screen_.show(machine.displayed_page(), machine.cursor(), now_);
  link_pace_.sent(ms_of(now_), bytes);
  last_render_ = now_;
  // Every string calbrix writes was made before the first frame: libtinfo
  // is let go once that frame is out, so that the frame does not wait for
  // its pages to be unmapped.
  if (!frame_shown_) {
    frame_shown_ = true;
    terminfo_let_go();
  }
  keys_since_render_ = false;
}

// The legend is made only where the terminal has the rows to show it, and
// again only when the registers it is made from have changed: most frames
// (and every frame on a terminal of 25 rows) build no text for it.
void TerminalHost::update_legend() {
  if (!options_.legend || !options_.registers ||
      !screen_.legend_fits(static_cast<std::size_t>(legend_rows))) {
    return;
  }
  ProgramRegisters now = options_.registers();
  if (legend_registers_ == now) return;
  screen_.set_legend(legend_lines(now, screen_.utf8()));
  legend_registers_ = std::move(now);
}

// Sleeps in the kernel until input, a signal, room for owed output or
// `until` (forever without), then handles what came. The time left is
// counted from the pass's moment, a few microseconds old at most.
void TerminalHost::wait_events(pc::Machine& machine, std::optional<Clock::time_point> until) {
  int timeout_ms = -1;
  if (until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now_);
    timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
  }
  // A long paste waiting to be typed leaves the rest of the input in the
  // terminal until the stuffer has room for a read.
  const int input = input_.arrival().queue_room() >= read_chunk ? STDIN_FILENO : -1;
  std::array<pollfd, 3> fds = {{{input, POLLIN, 0},
                                {terminal_signals::wake_fd(), POLLIN, 0},
                                {screen_.output_fd(), POLLOUT, 0}}};
  const nfds_t count = screen_.owes_output() ? 3 : 2;
  const int ready = poll(fds.data(), count, timeout_ms);
  now_ = Clock::now();
  looked_ = true;
  if (ready < 0 && errno != EINTR) {
    end_input(machine);  // nothing left to wait on
    return;
  }
  if (fds[1].revents & POLLIN) handle_signals(machine);
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) read_input(machine);
  if (fds[2].revents) {
    // The terminal takes output again: what is owed, then what has changed
    // meanwhile.
    screen_.write_owed();
    if (!screen_.owes_output() && frame_may_go()) render(machine);
  }
  input_.tick(machine, now_);
}

void TerminalHost::read_input(pc::Machine& machine) {
  std::array<char, read_chunk> buffer;  // only what read() fills is used
  const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
  if (n > 0) {
    typed_in_read_ = 0;
    input_.read(machine, {buffer.data(), static_cast<std::size_t>(n)}, now_);
    // Keys that come several in one read are no person's typing: more may
    // follow, and the frames wait for the link while they do.
    if (typed_in_read_ > 1) {
      burst_until_ = now_ + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double, std::milli>(frame_ms));
    }
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    end_input(machine);
  }
}

// The terminal is gone: what is pending is decided now, and still typed.
void TerminalHost::end_input(pc::Machine& machine) {
  hung_up_ = true;
  input_.end(machine);
}

void TerminalHost::handle_signals(const pc::Machine& machine) {
  const terminal_signals::Noted noted = terminal_signals::take();
  if (stop_signal()) return;  // the run ends; nothing else matters now
  // A stop, a resume or a resize may come with a clock set meanwhile.
  local_clock_.refresh();
  if (noted.stop) {
    screen_.suspend();
    terminal_signals::stop_process();
    screen_.resume();
    render(machine);
  } else if (noted.continued && !screen_.modes_kept()) {
    // Stopped from outside (SIGSTOP), and a shell took the terminal back
    // meanwhile (its own line modes are in force): it is taken again from
    // scratch. A SIGCONT that finds calbrix's own modes followed no stop
    // that anyone acted on, and changes nothing.
    screen_.suspend();
    screen_.resume();
    render(machine);
  }
  if (noted.resize) {
    screen_.follow_resize();
    render(machine);
  }
}

// The next moment something is due without input: the decision on an Esc,
// the end of a message on the key bar or in the title.
std::optional<Clock::time_point> TerminalHost::next_deadline() const {
  std::optional<Clock::time_point> first = input_.deadline();
  if (auto message = screen_.message_deadline())
    first = first ? std::min(*first, *message) : *message;
  return first;
}

// Signal handling and the crash handler, in place from before the terminal is
// taken until after it has been given back.
struct SignalsInstalled {
  bool ok = terminal_signals::install();
  ~SignalsInstalled() {
    disarm_crash_restore();
    terminal_signals::uninstall();
  }
};

}  // namespace

int run_terminal(const TerminalOptions& options,
                 const std::function<int(pc::Machine&)>& program_main) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("calbrix: standard input and output must be a terminal (--headless runs without)\n",
               stderr);
    return 2;
  }
  const std::optional<std::string> locale_warning = take_user_locale();
  if (locale_warning) std::fprintf(stderr, "%s\n", locale_warning->c_str());
  std::unique_ptr<SessionRecording> recording;
  if (options.record_path) {
    std::string error;
    recording = SessionRecording::open(*options.record_path, error);
    if (!recording) {
      std::fprintf(stderr, "calbrix: %s\n", error.c_str());
      return 2;
    }
  }
  std::unique_ptr<KeyLog> key_log;
  if (options.keylog_path) {
    std::string error;
    key_log = KeyLog::open(*options.keylog_path, error);
    if (!key_log) {
      std::fprintf(stderr, "calbrix: %s\n", error.c_str());
      return 2;
    }
  }
  SignalsInstalled signals;
  if (!signals.ok) {
    std::perror("calbrix: cannot set up signal handling");
    return 2;
  }
  std::string error;
  std::unique_ptr<TerminalScreen> screen = TerminalScreen::open(
      {options.adapter, options.ansi_palette, options.no_color, recording.get()}, error);
  if (!screen) {
    std::fprintf(stderr, "calbrix: %s\n", error.c_str());
    return 2;
  }

  const char* term = std::getenv("TERM");
  TerminalHost host(*screen, options, family_for_term(term ? term : ""),
                    screen->terminfo_key_sequences());

  pc::Machine machine(options.adapter, &host);
  host.attach(&machine);
  host.keep_keys(key_log.get());
  host.reset_pace(machine);
  const int status = machine.run_program([&] { return program_main(machine); });
  host.keep_keys(nullptr);

  screen->close();
  if (!host.hung_up()) {
    screen->leave_picture(machine.displayed_page(), machine.cursor());
    // What was typed but not read never reaches the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  // Where the picture left is drawn over the normal screen (no alternate
  // screen), it has covered the warning given before the screen opened: it
  // is given again below the picture, where it is read.
  if (locale_warning && !host.hung_up() && screen->picture_covers_shell() &&
      isatty(STDERR_FILENO)) {
    std::fprintf(stderr, "%s\n", locale_warning->c_str());
  }
  int exit_status = status;
  if (host.hung_up()) exit_status = 128 + SIGHUP;
  if (host.stop_signal()) exit_status = 128 + host.stop_signal();
  if (key_log) {
    key_log->finish();
    if (!key_log->error().empty()) {
      std::fprintf(stderr, "calbrix: %s\n", key_log->error().c_str());
      if (exit_status == 0) exit_status = 1;
    }
  }
  if (recording) {
    recording->finish();
    if (!recording->error().empty()) {
      std::fprintf(stderr, "calbrix: %s\n", recording->error().c_str());
      if (exit_status == 0) exit_status = 1;
    }
  }
  return exit_status;
}

}  // namespace host
