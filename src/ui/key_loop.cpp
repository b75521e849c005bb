// The control loop: look at the oldest keystroke, run its procedure from the
// key table, open number entry when its character asks for it, then discard
// the type-ahead and redraw the panel.
#include "ui/key_loop.h"

#include <cstdint>
#include <cstring>

#include "console/bios_text.h"
#include "console/direct_screen.h"
#include "console/keyboard.h"
#include "console/runtime.h"
#include "core/operations.h"
#include "core/register_file.h"
#include "ui/help_page.h"
#include "ui/number_entry.h"
#include "ui/panel.h"
#include "ui/panel_layout.h"
#include "ui/program_activity.h"

namespace ui {

namespace {

using console::KeyCode;
namespace key = console::key;

constexpr KeyCode quit_key = key::shift_f(1);

using namespace layout;

constexpr int capture_prompt_attribute = 0x0C;  // light red

std::int32_t& current_word() {
  return core::register_file.registers[core::register_file.cur_word];
}

// Ctrl-F1: the next keystroke, whatever it is, becomes the current word.
void capture_key_code() {
  console::flush_keys();
  console::text_row = prompt_row;
  console::text_col = prompt_col;
  console::put_text("Hit any key combination:", capture_prompt_attribute, text_limit);
  activity.doing = Doing::capturing;
  const KeyCode key = console::read_key();
  activity.doing = Doing::calculating;
  current_word() = static_cast<std::int32_t>(std::uint32_t{key});
  std::memcpy(core::register_file.func_label, "SCD", sizeof "SCD");
  core::format_register(core::register_file.cur_word);
}

// Ctrl-F2: the current word read as segment (high half) and offset (low half).
void peek_at_current_word() {
  const auto address = static_cast<std::uint32_t>(current_word());
  core::op_peek(static_cast<std::uint16_t>(address >> 16),
                static_cast<std::uint16_t>(address & 0xFFFF));
}

struct KeyBinding {
  KeyCode key;
  const char* name;  // as the help page's key chart names what the key does
  void (*run)();
};

constexpr char quit_name[] = "Quit";

// Every key with a procedure; the quit key is handled before the table.
constexpr KeyBinding key_table[] = {
    {key::f(1), "Help", show_help},
    {key::f(2), "Base", core::cycle_base},
    {key::f(3), "Add", core::op_add},
    {key::f(4), "Neg", core::op_neg},
    {key::f(5), "Inc", [] { core::op_inc_dec(+1); }},
    {key::f(6), "Shr", core::op_shr},
    {key::f(7), "Or", core::op_or},
    {key::f(8), "And", core::op_and},
    {key::f(9), "Mul", core::op_mul},
    {key::f(10), "1-3", [] { core::exchange_registers(1, 3); }},
    {key::shift_f(2), "Seg", core::op_seg},
    {key::shift_f(3), "Sub", core::op_sub},
    {key::shift_f(4), "Not", core::op_not},
    {key::shift_f(5), "Dec", [] { core::op_inc_dec(-1); }},
    {key::shift_f(6), "Shl", core::op_shl},
    {key::shift_f(7), "Xor", core::op_xor},
    {key::shift_f(8), "1-2", [] { core::exchange_registers(1, 2); }},
    {key::shift_f(9), "Div", core::op_div},
    {key::shift_f(10), "2-3", [] { core::exchange_registers(2, 3); }},
    {key::ctrl_f(1), "SCod", capture_key_code},
    {key::ctrl_f(2), "Peek", peek_at_current_word},
    {key::alt_f(1), "Mod", core::op_mod},
    {key::alt_f(2), "RolB", [] { core::op_rol(1); }},
    {key::alt_f(3), "RolW", [] { core::op_rol(2); }},
    {key::alt_f(4), "RolL", [] { core::op_rol(3); }},
    {key::alt_f(5), "RorB", [] { core::op_ror(1); }},
    {key::alt_f(6), "RorW", [] { core::op_ror(2); }},
    {key::alt_f(7), "RorL", [] { core::op_ror(3); }},
    {key::alt_f(8), "SexB", [] { core::op_sign_extend(0); }},
    {key::alt_f(9), "SexW", [] { core::op_sign_extend(1); }},
    {key::alt_f(10), "Sum", core::op_sum},
    {key::enter, "Wrd", core::toggle_word},
};

void run_key(KeyCode key) {
  for (const KeyBinding& binding : key_table) {
    if (binding.key == key) {
      binding.run();
      return;
    }
  }
}

// The characters that open number entry, tested in this order; the first
// that applies wins. In all but the binary rule the keystroke is still
// pending and becomes the first character typed.
struct EntryRule {
  bool (*applies)(int base, std::uint8_t ch);
  std::uint32_t (*enter)();
};

constexpr EntryRule entry_rules[] = {
    {[](int base, std::uint8_t ch) { return base == 16 && is_digit_of_base(ch, 16); },
     [] { return enter_number("(HEX)Number:", 16, 8); }},
    {[](int base, std::uint8_t ch) { return base == 10 && ch == '-'; },
     [] { return static_cast<std::uint32_t>(enter_signed_number("(DEC)NUMBER:")); }},
    {[](int base, std::uint8_t ch) { return base == 10 && is_digit_of_base(ch, 10); },
     [] { return enter_number("(DEC)NUMBER:", 10, 10); }},
    {[](int base, std::uint8_t ch) { return base == 8 && is_digit_of_base(ch, 8); },
     [] { return enter_number("(OCT)Number:", 8, 11); }},
    {[](int, std::uint8_t ch) { return ch == '%'; },
     [] {
       console::flush_keys();  // the percent sign is not a digit
       return enter_number("BIN:", 2, 32);
     }},
};

const EntryRule* entry_rule_for(std::uint8_t ch) {
  for (const EntryRule& rule : entry_rules) {
    if (rule.applies(core::register_file.base, ch)) return &rule;
  }
  return nullptr;
}

}  // namespace

const char* key_chart_name(KeyCode key) {
  if (key == quit_key) return quit_name;
  for (const KeyBinding& binding : key_table) {
    if (binding.key == key) return binding.name;
  }
  return nullptr;
}

std::int16_t key_loop() {
  activity.doing = Doing::calculating;
  for (;;) {
    // Look at the oldest keystroke without taking it. peek_key gives 0 both
    // for an empty buffer and for a pending 0000h; key_ready tells them apart.
    const int ready = console::key_ready();
    const KeyCode key = console::peek_key();
    if (key == 0 && ready == 0) continue;

    if (key == quit_key) return -1;
    run_key(key);

    const auto ch = static_cast<std::uint8_t>(key & 0xFF);
    console::set_cursor_shape(entry_cursor_start, cursor_end);
    console::text_row = prompt_row;
    console::text_col = prompt_col;
    console::set_text_position(prompt_row, prompt_col);
    if (const EntryRule* rule = entry_rule_for(ch)) {
      const std::uint32_t value = rule->enter();
      current_word() = static_cast<std::int32_t>(value);
      core::format_register(core::register_file.cur_word);
      core::toggle_word();
    }

    // Whatever was typed meanwhile is not handled.
    console::flush_keys();
    console::set_cursor_shape(hidden_cursor_start, cursor_end);
    draw_panel();
  }
}

}  // namespace ui
