// calbrix in a web page: the functions the page's script calls, and the
// page's side of the host, in the page's script (EM_JS). The page runs the
// program with calbrix_run, which returns when the program has ended; while
// it runs, its waits give control back to the browser (ASYNCIFY), and the
// page's keys come in through the other functions meanwhile.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/program_registers.h"
#include "host/key_names.h"
#include "host/snapshot.h"
#include "host/web/browser_keys.h"
#include "host/web/web_host.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"
#include "ui/calculator.h"

// The page's script keeps its side in Module.calbrixPage (see web/page.js).
EM_JS(void, page_present, (const std::uint8_t* rgba, int width, int height), {
  Module.calbrixPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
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
    return static_cast<std::uint32_t>(page_ms_since_midnight() * pc::pit_clock_hz / 65536.0 /
                                      1000.0);
  }
  void present(const std::uint8_t* rgba, int width, int height) override {
    page_present(rgba, width, height);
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
char text_buffer[64];

}  // namespace

extern "C" {

// Where the page puts a text argument (at most 63 bytes and a NUL) for the
// calls below.
EMSCRIPTEN_KEEPALIVE char* calbrix_text_buffer() {
  return text_buffer;
}

// Runs calbrix afresh on a new PC; returns its exit status when it has ended.
EMSCRIPTEN_KEEPALIVE int calbrix_run(int mono, int turbo) {
  host::WebOptions options;
  options.adapter = mono ? pc::Adapter::mono : pc::Adapter::color;
  options.turbo = turbo != 0;
  web_host = std::make_unique<host::WebHost>(page, options);
  machine = std::make_unique<pc::Machine>(options.adapter, web_host.get());
  web_host->attach(machine.get());
  const int status = machine->run_program([] { return ui::start_program(*machine); });
  web_host->attach(nullptr);
  return status;
}

// A keydown: KeyboardEvent.code and the modifiers (bits 0-4: Shift, Ctrl,
// Alt, Caps Lock, Num Lock). Returns 1 when the PC has taken the key (the
// page then prevents the browser's default), 0 when the browser may have it.
EMSCRIPTEN_KEEPALIVE int calbrix_keydown(const char* code, int modifiers) {
  host::BrowserKey key;
  key.code = code;
  key.shift = modifiers & 1;
  key.ctrl = modifiers & 2;
  key.alt = modifiers & 4;
  key.caps_lock = modifiers & 8;
  key.num_lock = modifiers & 16;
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
