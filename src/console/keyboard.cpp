#include "console/keyboard.h"

#include "console/platform.h"
#include "pc/bios_data_area.h"
#include "pc/bios_services.h"

namespace console {

namespace {

using pc::bios::keyboard_vector;
constexpr std::uint8_t read_keystroke = pc::bios::keyboard::read_key;
constexpr std::uint8_t keystroke_status = pc::bios::keyboard::key_status;

// Timer channel 2, low byte then high byte, mode 3 (square wave), binary.
constexpr std::uint8_t timer2_square_wave = 0xB6;
// 1,193,182 Hz / 398: about 2998 Hz.
constexpr std::uint16_t beep_divisor = 398;
constexpr std::uint8_t speaker_bits = pc::port::speaker_bits;
// The tone lasts as long as this countdown of busy-loop steps.
constexpr std::int16_t beep_countdown = 6000;

pc::RegisterBlock keyboard_call(std::uint8_t function) {
  pc::RegisterBlock regs;
  regs.set_ah(function);
  machine().software_interrupt(keyboard_vector, regs);
  return regs;
}

}  // namespace

void flush_keys() {
  while (!keyboard_call(keystroke_status).zero) keyboard_call(read_keystroke);
}

int key_ready() {
  return keyboard_call(keystroke_status).zero ? 0 : 1;
}

KeyCode peek_key() {
  const pc::RegisterBlock regs = keyboard_call(keystroke_status);
  return regs.zero ? 0 : regs.ax;
}

KeyCode read_key() {
  return keyboard_call(read_keystroke).ax;
}

void beep() {
  pc::Machine& pc = machine();
  pc.out_byte(pc::port::timer_command, timer2_square_wave);
  pc.out_byte(pc::port::timer_channel2, static_cast<std::uint8_t>(beep_divisor & 0xFF));
  pc.out_byte(pc::port::timer_channel2, static_cast<std::uint8_t>(beep_divisor >> 8));
  pc.out_byte(pc::port::system_control_b,
              static_cast<std::uint8_t>(pc.in_byte(pc::port::system_control_b) | speaker_bits));

  // Volatile, so that the compiler keeps every step of the wait.
  volatile std::int16_t countdown = beep_countdown;
  while (countdown > 0) countdown = static_cast<std::int16_t>(countdown - 1);

  pc.out_byte(pc::port::system_control_b,
              static_cast<std::uint8_t>(pc.in_byte(pc::port::system_control_b) & ~speaker_bits));
}

}  // namespace console
