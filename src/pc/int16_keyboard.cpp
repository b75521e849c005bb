// BIOS interrupt 16h over the keyboard buffer in the BIOS data area.
#include "pc/bios_services.h"
#include "pc/keyboard_codes.h"
#include "pc/machine.h"

namespace pc {

namespace {
// Our BIOS's beep for a keystroke that finds the buffer full: timer divisor
// 533h, about 896 Hz. Only the tone is reported; the timer's channel 2 is
// left as the program programmed it.
constexpr double buffer_full_tone_hz = pit_clock_hz / double{0x533};

// The buffer is a ring of 16 words; head == tail means empty, so one slot
// always stays free and 15 keystrokes fit.
std::uint16_t next_slot(std::uint16_t offset) {
  offset = static_cast<std::uint16_t>(offset + 2);
  return offset == bda::kbd_buffer_end ? bda::kbd_buffer : offset;
}
}  // namespace

inline bool Machine::keyboard_empty() const {
  return read_word(bda::segment, bda::kbd_head) == read_word(bda::segment, bda::kbd_tail);
}

inline std::uint16_t Machine::keyboard_front() const {
  return read_word(bda::segment, read_word(bda::segment, bda::kbd_head));
}

inline void Machine::keyboard_pop() {
  write_word(bda::segment, bda::kbd_head, next_slot(read_word(bda::segment, bda::kbd_head)));
}

// Functions 00h and 01h never return what only the enhanced keyboard reports:
// such keystrokes at the front of the buffer are taken out and dropped.
inline void Machine::discard_enhanced_keys() {
  while (!keyboard_empty() && key::enhanced_only(keyboard_front())) keyboard_pop();
}

bool Machine::push_key(std::uint16_t key_code) {
  return push_keys({&key_code, 1}) == 0;
}

std::size_t Machine::push_keys(std::span<const std::uint16_t> key_codes) {
  std::size_t dropped = 0;
  for (const std::uint16_t key_code : key_codes) {
    const std::uint16_t tail = read_word(bda::segment, bda::kbd_tail);
    const std::uint16_t next = next_slot(tail);
    if (next == read_word(bda::segment, bda::kbd_head)) {
      ++dropped;
      continue;
    }
    write_word(bda::segment, tail, key_code);
    write_word(bda::segment, bda::kbd_tail, next);
  }
  if (dropped > 0) {
    ++beep_count_;
    if (host_) host_->speaker_started(*this, buffer_full_tone_hz);
  }
  return dropped;
}

int Machine::pending_keys() const {
  const int head = read_word(bda::segment, bda::kbd_head);
  const int tail = read_word(bda::segment, bda::kbd_tail);
  const int ring = bda::kbd_buffer_end - bda::kbd_buffer;
  return ((tail - head + ring) % ring) / 2;
}

bool Machine::deliver_input() {
  if (keyboard_wait_.input_ended() || !host_) {
    keyboard_wait_.end_input();
    return false;
  }
  const bool more = host_->wait_for_input(*this);
  refresh_ticks();
  if (!more) keyboard_wait_.end_input();
  return more;
}

// Only at a keyboard wait (KeyboardWait says when) does the host deliver
// keystrokes of its own choosing. Every call first lets the host put in
// what has arrived meanwhile, as the keyboard interrupt would have. When
// input has ended, each wait unwinds the program with InputEnded.
void Machine::int16_keyboard(RegisterBlock& regs) {
  if (host_) host_->keyboard_polled(*this);
  switch (regs.ah()) {
    case bios::keyboard::read_key:
      keyboard_wait_.read();
      discard_enhanced_keys();
      while (keyboard_empty()) {
        if (!deliver_input()) throw InputEnded{};
        discard_enhanced_keys();
      }
      regs.ax = keyboard_front();
      keyboard_pop();
      break;
    case bios::keyboard::key_status:
      discard_enhanced_keys();
      if (keyboard_wait_.poll_waits(keyboard_empty())) {
        if (!deliver_input()) {
          keyboard_wait_.polled(false);
          throw InputEnded{};
        }
        discard_enhanced_keys();
      }
      keyboard_wait_.polled(keyboard_empty());
      regs.zero = keyboard_empty();
      regs.ax = regs.zero ? 0 : keyboard_front();
      break;
    default:
      break;  // not provided
  }
}

}  // namespace pc
