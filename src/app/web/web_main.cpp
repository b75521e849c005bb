// calbrix in a web page: the functions the page's script calls, and the
// page's side of the host, in the page's script (EM_JS). The page runs the
// program with calbrix_run, which returns when the program has ended; while
// it runs, its waits give control back to the browser (ASYNCIFY), and the
// page's keys come in through the other functions meanwhile.
#include <emscripten.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_registers.h"
#include "host/core/companion.h"
#include "host/core/pasted_numbers.h"
#include "host/core/pasted_text.h"
#include "host/json_string.h"
#include "host/key_notation/key_names.h"
#include "host/key_notation/key_script.h"
#include "host/key_notation/key_script_parser.h"
#include "host/key_notation/session_script.h"
#include "host/printable_text.h"
#include "host/snapshot.h"
#include "host/web/browser_keys.h"
#include "host/web/web_host.h"
#include "pc/bios_data_area.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"
#include "ui/calculator.h"
#include "ui/panel_layout.h"

// The page's script keeps its side in Module.calbrixPage (see web/page.js).
EM_JS(void, page_present,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
        Module.calbrixPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                                   x, y, w, h);
      });
EM_JS(void, page_show_cursor, (const std::uint8_t* rgba, int x, int y, int w, int h), {
  Module.calbrixPage.showCursor(rgba ? HEAPU8.subarray(rgba, rgba + w * h * 4) : null, x, y, w, h);
});
EM_ASYNC_JS(void, page_wait, (double timeout_ms),
            { await Module.calbrixPage.wait(timeout_ms < 0 ? null : timeout_ms); });
EM_JS(void, page_tone, (double frequency_hz, double duration_ms),
      { Module.calbrixPage.tone(frequency_hz, duration_ms); });
EM_JS(void, page_state, (int state), {
  Module.calbrixPage.state([ "running", "waiting", "ended" ][state]);
});
EM_JS(double, page_ms_since_midnight, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});

namespace {

class ScriptPage final : public host::BrowserPage {
 public:
  double now_ms() override { return emscripten_get_now(); }
  std::uint32_t clock_ticks() override {
    // The PC's timer ticks 1,193,182 / 65,536 times a second.
    return static_cast<std::uint32_t>(page_ms_since_midnight() * pc::pit_clock_hz /
                                      pc::pit_steps_per_tick / 1000.0);
  }
  void present(const std::uint8_t* rgba, int width, int height, host::PixelRect rect) override {
    page_present(rgba, width, height, rect.x, rect.y, rect.width, rect.height);
  }
  void show_cursor(const std::uint8_t* rgba, host::PixelRect cell) override {
    page_show_cursor(rgba, cell.x, cell.y, cell.width, cell.height);
  }
  void wait(std::optional<double> timeout_ms) override { page_wait(timeout_ms.value_or(-1)); }
  void tone(double frequency_hz, double duration_ms) override {
    page_tone(frequency_hz, duration_ms);
  }
  void show_state(host::PageState state) override { page_state(static_cast<int>(state)); }
};

ScriptPage page;
std::unique_ptr<host::WebHost> web_host;
// The last run's Machine stays until the next run: after the end the page
// still shows (and its tests read) the restored screen.
std::unique_ptr<pc::Machine> machine;
std::string snapshot;
std::string entry_text;
std::string session;
std::string replay_message;
std::string paste_notice;
std::string companion_text;
std::string registers_text;
host::Companion companion;
std::string text_buffer;
// The steps of a "#keys=" link, for the next run.
std::deque<std::vector<std::uint16_t>> pending_replay;

// What is typed on the prompt line while the entry cursor is on it, or
// nothing.
std::optional<std::string> entry_line(const pc::Machine& pc) {
  namespace layout = ui::layout;
  const pc::Machine::Cursor cursor = pc.cursor();
  const int row = layout::window_row + layout::prompt_row;
  if (!cursor.visible || cursor.row != row) return std::nullopt;
  const auto cells = pc.displayed_page();
  std::string line;
  for (int col = layout::window_col + 1; col < layout::window_col + layout::window_width - 1;
       ++col) {
    const auto ch = cells[static_cast<std::size_t>(row * pc::video::columns + col) * 2];
    line += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : ' ';
  }
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return std::string{};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// What is wrong with a link's keys, as the page says it: a sentence, with
// none of the hints for writing scripts (a link's reader did not write it).
std::string link_error(const host::ScriptError& error) {
  std::string sentence = "The link's keys cannot be read (" + error.problem + " \"" +
                         host::escape_for_terminal(error.token) + "\"";
  if (error.line > 1) sentence += " on line " + std::to_string(error.line);
  return sentence + ").";
}

}  // namespace

extern "C" {

// Where the page puts a text argument for the calls below: room for at
// least `bytes` bytes and a NUL.
EMSCRIPTEN_KEEPALIVE char* calbrix_text_buffer(int bytes) {
  text_buffer.assign(static_cast<std::size_t>(bytes > 0 ? bytes : 0) + 1, '\0');
  return text_buffer.data();
}

// Runs calbrix afresh on a new PC; returns its exit status when it has ended.
EMSCRIPTEN_KEEPALIVE int calbrix_run(int mono, int turbo) {
  host::WebOptions options;
  options.adapter = mono ? pc::Adapter::mono : pc::Adapter::color;
  options.turbo = turbo != 0;
  web_host = std::make_unique<host::WebHost>(page, options);
  companion = host::Companion{};
  machine = std::make_unique<pc::Machine>(options.adapter, web_host.get());
  web_host->attach(machine.get());
  web_host->replay(std::move(pending_replay));
  pending_replay.clear();
  const int status = machine->run_program([] { return ui::start_program(*machine); });
  web_host->attach(nullptr);
  return status;
}

// A keydown: KeyboardEvent.code and KeyboardEvent.key (NUL-separated), the
// modifiers held (bits 0-5: Shift, Ctrl, Alt, Caps Lock, Num Lock, AltGr)
// and the key bar's latch (1 Shift, 2 Ctrl, 4 Alt, or 0). Returns 1 when
// the PC has taken the key (the page then prevents the browser's default),
// 0 when the browser may have it.
EMSCRIPTEN_KEEPALIVE int calbrix_keydown(const char* code_and_key, int modifiers, int latch) {
  host::BrowserKey key;
  key.code = code_and_key;
  key.key = code_and_key + key.code.size() + 1;
  key.shift = modifiers & 1;
  key.ctrl = modifiers & 2;
  key.alt = modifiers & 4;
  key.caps_lock = modifiers & 8;
  key.num_lock = modifiers & 16;
  key.alt_graph = modifiers & 32;
  key.latched = pc::key::ranked(latch & 1, latch & 2, latch & 4);
  if (host::browser_keeps(key)) return 0;
  const auto key_code = host::key_code_for(key);
  if (!key_code || !web_host) return 0;
  return web_host->key_pressed(*key_code) ? 1 : 0;
}

// A key in the key notation of scripts (the key bar: F1, S-F1, C-F4, A-F4).
EMSCRIPTEN_KEEPALIVE int calbrix_press(const char* name) {
  const auto key_code = host::parse_key_name(name);
  if (!key_code || !web_host) return 0;
  return web_host->key_pressed(*key_code) ? 1 : 0;
}

// A character from the on-screen keyboard of a phone, as the US keyboard
// types it (Enter 0Dh, Backspace 08h included), with the key bar's latch
// (1 Shift, 2 Ctrl, 4 Alt, or 0).
EMSCRIPTEN_KEEPALIVE int calbrix_type(int character, int latch) {
  const auto key_code = host::key_code_for_char(static_cast<unsigned char>(character),
                                                pc::key::ranked(latch & 1, latch & 2, latch & 4));
  if (!key_code || !web_host) return 0;
  return web_host->key_pressed(*key_code) ? 1 : 0;
}

// Pasted text (`bytes` bytes of UTF-8, NULs among them), typed key by key
// as the program takes them. Returns 1 when the program runs to type it.
EMSCRIPTEN_KEEPALIVE int calbrix_paste(const char* text, int bytes) {
  if (!web_host) return 0;
  // Numbers as people write them are typed in the calculator's base.
  host::PastedNumbers numbers(app::current_base);
  std::vector<std::uint16_t> keys;
  numbers.add(host::paste_keys(std::string_view(text, static_cast<std::size_t>(bytes))), keys);
  numbers.end(keys);
  paste_notice.clear();
  // Each as a sentence of the page's.
  for (const std::string& notice : numbers.take_notices())
    paste_notice += (paste_notice.empty() ? "" : " ") + notice + ".";
  return web_host->stuff(keys) ? 1 : 0;
}

// What the last paste's numbers need the user to know ("0x1F" pasted as
// 31, or why one was not pasted), as sentences; "" when nothing.
EMSCRIPTEN_KEEPALIVE const char* calbrix_paste_notice() {
  return paste_notice.c_str();
}

// A key script (the headless notation, `bytes` bytes of UTF-8: a NUL in a
// link is read as the wrong character it is, not as the script's end) that
// the next run replays. Returns "" when it is one, else a sentence for the
// page that says what is wrong with it; the next run then replays nothing
// new.
EMSCRIPTEN_KEEPALIVE const char* calbrix_replay(const char* text, int bytes) {
  host::KeyScript script;
  replay_message.clear();
  if (const auto error =
          host::parse_key_script(std::string_view(text, static_cast<std::size_t>(bytes)), script)) {
    replay_message = link_error(*error);
    return replay_message.c_str();
  }
  pending_replay.clear();
  host::KeyScript::Cursor cursor;
  while (const auto step = script.next_step(cursor)) {
    if (step->kind != host::ScriptStep::Kind::keys) continue;  // snapshots: none here
    script.append_keys(*step, pending_replay.emplace_back());
  }
  return replay_message.c_str();
}

// The keys typed since the program started, as a key script; "" when
// there were none, or more than a link holds.
EMSCRIPTEN_KEEPALIVE const char* calbrix_session() {
  session.clear();
  if (web_host && !web_host->session().cut())
    session = host::session_script(web_host->session().keys(), web_host->session().together());
  return session.c_str();
}

// The entry line as the prompt line shows it while the entry cursor is on
// it, in JSON: a string, or null when no entry is open.
EMSCRIPTEN_KEEPALIVE const char* calbrix_entry_line() {
  entry_text = "null";
  if (machine) {
    if (const auto entry = entry_line(*machine)) {
      entry_text.clear();
      host::append_json_string(*entry, host::TextEncoding::cp437, entry_text);
    }
  }
  return entry_text.c_str();
}

// The registers as the Copy button puts them on the clipboard, the same
// text as the terminal's copy key.
EMSCRIPTEN_KEEPALIVE const char* calbrix_registers_text() {
  registers_text = machine ? host::registers_to_copy(app::program_registers()) : "";
  return registers_text.c_str();
}

// What the companion says now (host/core/companion.h): what is true now on
// the first line, what has just happened on the second (each may be empty).
EMSCRIPTEN_KEEPALIVE const char* calbrix_companion() {
  companion_text.clear();
  if (machine && !machine->exited()) {
    const host::Companion::Said said = companion.look(app::program_activity());
    companion_text = std::string(said.context) + "\n" + said.message;
  }
  return companion_text.c_str();
}

// How many times what the canvas shows has changed: the page reads the
// screen as text (the snapshot) only when this has moved.
EMSCRIPTEN_KEEPALIVE unsigned calbrix_screen_changes() {
  return web_host ? web_host->screen_changes() : 0;
}

// The snapshot of the headless front end's JSON format, of the PC as it is.
EMSCRIPTEN_KEEPALIVE const char* calbrix_snapshot() {
  snapshot.clear();
  if (machine) {
    const host::ProgramRegisters registers = app::program_registers();
    host::append_snapshot(*machine, host::SnapshotFormat::json, machine->exited(), &registers,
                          snapshot);
  }
  return snapshot.c_str();
}

}  // extern "C"
