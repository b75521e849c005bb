// The PC in software: 1 MiB of real-mode memory, the BIOS video (10h),
// keyboard (16h) and time-of-day (1Ah) services, the CRT status port, the
// speaker timer and the interrupt flag.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "pc/bios_data_area.h"
#include "pc/crt_status.h"
#include "pc/host.h"
#include "pc/keyboard_wait.h"
#include "pc/speaker_timer.h"
#include "pc/zeroed_memory.h"

namespace pc {

enum class Adapter { color, mono };

// The register block of a software-interrupt call. Only the word registers
// are stored; the byte registers are views of AX..DX as on the 8086. Besides
// the carry flag the block returns the zero flag, in which int 16h function
// 01h reports whether a keystroke is pending (set: none).
struct RegisterBlock {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;
  bool zero = false;

  std::uint8_t al() const { return lo(ax); }
  std::uint8_t ah() const { return hi(ax); }
  std::uint8_t bl() const { return lo(bx); }
  std::uint8_t bh() const { return hi(bx); }
  std::uint8_t cl() const { return lo(cx); }
  std::uint8_t ch() const { return hi(cx); }
  std::uint8_t dl() const { return lo(dx); }
  std::uint8_t dh() const { return hi(dx); }
  void set_al(std::uint8_t v) { set_lo(ax, v); }
  void set_ah(std::uint8_t v) { set_hi(ax, v); }
  void set_bl(std::uint8_t v) { set_lo(bx, v); }
  void set_bh(std::uint8_t v) { set_hi(bx, v); }
  void set_cl(std::uint8_t v) { set_lo(cx, v); }
  void set_ch(std::uint8_t v) { set_hi(cx, v); }
  void set_dl(std::uint8_t v) { set_lo(dx, v); }
  void set_dh(std::uint8_t v) { set_hi(dx, v); }

 private:
  static std::uint8_t lo(std::uint16_t w) { return static_cast<std::uint8_t>(w & 0xFF); }
  static std::uint8_t hi(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
  static void set_lo(std::uint16_t& w, std::uint8_t v) {
    w = static_cast<std::uint16_t>((w & 0xFF00) | v);
  }
  static void set_hi(std::uint16_t& w, std::uint8_t v) {
    w = static_cast<std::uint16_t>((w & 0x00FF) | (v << 8));
  }
};

class Machine {
 public:
  static constexpr std::size_t memory_size = std::size_t{1} << 20;
  static constexpr int keyboard_capacity = 15;

  // Host may be null: keyboard waits then end input at once. The memory
  // costs only the pages written; std::bad_alloc when there is none.
  explicit Machine(Adapter adapter = Adapter::color, Host* host = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  // Off and on again: every part as on a Machine newly built for `adapter`
  // (the host kept); of the memory only the pages written are cleared.
  void reset(Adapter adapter);

  Adapter adapter() const { return adapter_; }
  void set_host(Host* host) { host_ = host; }

  // --- real-mode memory: linear address segment x 16 + offset, wrapping at
  // 1 MiB. A word's second byte is at offset + 1 in the same segment, as the
  // 8086 takes it. Nothing faults.
  static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return ((std::uint32_t{segment} << 4) + offset) & (memory_size - 1);
  }
  std::uint8_t read_byte(std::uint16_t segment, std::uint16_t offset) const {
    return memory_.data()[linear(segment, offset)];
  }
  void write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    memory_.data()[linear(segment, offset)] = value;
  }
  // A word at an even address is one of the memory's 16-bit words (the
  // hosts are little-endian, as the 8086 is); an odd one, or one whose
  // offset wraps, is its two bytes. Stores of 16-bit words leave the
  // compiler free to keep the Machine's other state in registers.
  std::uint16_t read_word(std::uint16_t segment, std::uint16_t offset) const {
    const std::uint32_t at = linear(segment, offset);
    if ((at & 1) == 0) return memory_.words()[at / 2];
    return static_cast<std::uint16_t>(read_byte(segment, offset) |
                                      read_byte(segment, static_cast<std::uint16_t>(offset + 1))
                                          << 8);
  }
  void write_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    const std::uint32_t at = linear(segment, offset);
    if ((at & 1) == 0) {
      memory_.words()[at / 2] = value;
      return;
    }
    write_byte(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
    write_byte(segment, static_cast<std::uint16_t>(offset + 1),
               static_cast<std::uint8_t>(value >> 8));
  }
  // Gives `store` the `count` words from segment:offset on as one stretch
  // of the memory, for a run of stores with its bounds checked once, and
  // returns true; false, and no call, when they are not one (an odd
  // address, an offset or an address that wraps), where write_word takes
  // each.
  template <typename Store>
  bool store_word_run(std::uint16_t segment, std::uint16_t offset, std::size_t count,
                      Store&& store) {
    const std::uint32_t at = linear(segment, offset);
    if ((at & 1) != 0 || offset + 2 * count > 0x10000 || at + 2 * count > memory_size) {
      return false;
    }
    store(memory_.words() + at / 2);
    return true;
  }
  std::span<const std::uint8_t> memory() const { return {memory_.data(), memory_size}; }

  // --- software interrupts: 10h, 16h and 1Ah; any other vector does nothing.
  void software_interrupt(std::uint8_t vector, RegisterBlock& regs);

  // --- ports, routed to the devices. Port 3DAh is read before every cell
  // stored on a colour adapter, so its read is inline.
  std::uint8_t in_byte(std::uint16_t port) {
    if (port == port::crt_status) return crt_status_.read();
    return in_other_port(port);
  }
  // A polling loop (IN, TEST, a jump back): reads `port` until (value &
  // mask) == want and returns the value that ended it, every read counted.
  // The CRT status register answers at once, however many reads the loop
  // takes. The other ports change only when the program writes them, so a
  // value that does not end the loop after one read never would.
  std::uint8_t poll_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
    if (port == port::crt_status) return crt_status_.read_until(mask, want);
    return in_other_port(port);
  }
  // `count` rounds of the wait for the start of a retrace: polling port
  // 3DAh until bit 0 reads 0, then until it reads 1, each as poll_until
  // makes it, in constant time. Returns the last value read.
  std::uint8_t poll_retrace_starts(std::size_t count) {
    return crt_status_.read_retrace_starts(count);
  }
  void out_byte(std::uint16_t port, std::uint8_t value);
  // Reads of port 3DAh since the Machine was built (for tests of the
  // synchronised paths).
  std::uint64_t crt_status_reads() const { return crt_status_.reads(); }

  // --- interrupt flag
  void disable_interrupts() { interrupts_enabled_ = false; }
  void enable_interrupts() { interrupts_enabled_ = true; }
  bool interrupts_enabled() const { return interrupts_enabled_; }

  // --- program start and normal exit: runs the program's main and reports
  // its exit to the host. Returns the exit status.
  int run_program(const std::function<int()>& program_main);
  bool exited() const { return exited_; }

  // --- the host's side of the keyboard: what the keyboard interrupt does.
  // Returns false when the buffer is full: the keystroke is dropped and the
  // speaker beeps, as a PC BIOS does.
  bool push_key(std::uint16_t key_code);
  // Keystrokes that arrive together (type-ahead, a burst from a terminal):
  // each goes in as push_key puts it, and those that find the buffer full
  // are dropped with one beep for them all, so that a burst sounds once
  // however much of it is lost. Returns how many were dropped.
  std::size_t push_keys(std::span<const std::uint16_t> key_codes);
  int pending_keys() const;
  bool input_ended() const { return keyboard_wait_.input_ended(); }

  // --- what the hosts show
  std::uint8_t video_mode() const { return read_byte(bda::segment, bda::video_mode); }
  std::uint8_t active_page() const { return read_byte(bda::segment, bda::active_page); }
  // Segment of the page on display: B000h in mode 7, else B800h + page x 100h.
  std::uint16_t displayed_segment() const;
  // The 80 x 25 cells of the displayed page, character byte first.
  std::span<const std::uint8_t> displayed_page() const;
  struct Cursor {
    int row, col, start, end;
    bool visible;  // bit 5 of the shape's start clear
  };
  Cursor cursor() const;  // of the displayed page
  std::uint64_t beep_count() const { return beep_count_; }
  std::uint16_t timer_divisor() const { return speaker_timer_.divisor(); }
  std::uint64_t emulated_us() const { return emulated_us_; }

  // --- for tests: select the mode and active page directly.
  void select_mode(std::uint8_t mode);
  void select_active_page(std::uint8_t page);

 private:
  // With memory of memory_size bytes, all zero.
  Machine(Adapter adapter, Host* host, ZeroedMemory memory);
  Machine& operator=(Machine&&) = default;
  void reset_bios();
  std::uint8_t in_other_port(std::uint16_t port);
  void int10_video(RegisterBlock& regs);
  void int16_keyboard(RegisterBlock& regs);
  void int1a_time_of_day(RegisterBlock& regs);
  void set_mode(std::uint8_t mode);
  void set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t col);
  void write_char_attr(std::uint8_t page, std::uint8_t ch, std::uint8_t attr, std::uint16_t count);
  std::uint16_t page_segment(std::uint8_t page) const;
  // The keyboard buffer's small helpers, inline in int16_keyboard.cpp, the
  // one file that calls them. A function defined inline must be declared
  // inline wherever it is declared, so here too.
  inline bool keyboard_empty() const;
  inline std::uint16_t keyboard_front() const;
  inline void keyboard_pop();
  inline void discard_enhanced_keys();
  bool deliver_input();  // asks the host; false when input has ended
  void refresh_ticks();

  Adapter adapter_;
  Host* host_;
  ZeroedMemory memory_;

  bool interrupts_enabled_ = true;

  CrtStatus crt_status_;
  SpeakerTimer speaker_timer_;
  KeyboardWait keyboard_wait_;
  // Tones started: by port 61h, and by the BIOS for a full keyboard buffer.
  std::uint64_t beep_count_ = 0;

  std::uint64_t emulated_us_ = 0;
  // What interrupt 1Ah function 01h set the clock to, as ticks ahead of the
  // host's clock (modulo a day).
  std::uint32_t tick_offset_ = 0;

  bool exited_ = false;
};

}  // namespace pc
