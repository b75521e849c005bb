#include "pc/rom_bios.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "pc/bios_services.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr std::uint8_t iret = 0xCF;

// A routine of the ROM: the vectors that point at it (none for the reset
// entry) and its 8086 code. The Machine answers interrupts 10h, 16h and 1Ah
// itself, so their entries need no more than the IRET that a caller of the
// ROM would reach; the others are what a BIOS without that help would run.
struct RomRoutine {
  std::uint16_t offset;
  std::initializer_list<std::uint8_t> vectors;
  std::initializer_list<std::uint8_t> code;
};

const std::array<RomRoutine, 10> routines = {{
    // CLI; HLT; JMP to the HLT: the self test is the Machine's constructor.
    {rom::reset_entry, {}, {0xFA, 0xF4, 0xEB, 0xFD}},
    // Timer tick: PUSH AX; MOV AL,20h; OUT 20h,AL (end of interrupt); POP AX;
    // IRET. The tick count at 0040:006C is kept from the host's clock.
    {rom::int08_timer, {bios::timer_tick_vector}, {0x50, 0xB0, 0x20, 0xE6, 0x20, 0x58, iret}},
    // Keyboard: PUSH AX; IN AL,60h; MOV AL,20h; OUT 20h,AL; POP AX; IRET. The
    // host puts keystrokes into the buffer itself.
    {rom::int09_keyboard,
     {bios::keyboard_irq_vector},
     {0x50, 0xE4, 0x60, 0xB0, 0x20, 0xE6, 0x20, 0x58, iret}},
    {rom::int10_video, {bios::video_vector}, {iret}},
    // PUSH DS; MOV AX,0040h; MOV DS,AX; MOV AX,[0010h]; POP DS; IRET.
    {rom::int11_equipment,
     {bios::equipment_vector},
     {0x1E, 0xB8, 0x40, 0x00, 0x8E, 0xD8, 0xA1, bda::equipment, 0x00, 0x1F, iret}},
    // The same with the memory size at [0013h].
    {rom::int12_memory_size,
     {bios::memory_size_vector},
     {0x1E, 0xB8, 0x40, 0x00, 0x8E, 0xD8, 0xA1, bda::memory_kb, 0x00, 0x1F, iret}},
    // No drive: MOV AH,80h (not ready); STC; RETF 2, keeping the carry.
    {rom::int13_disk, {bios::disk_vector}, {0xB4, 0x80, 0xF9, 0xCA, 0x02, 0x00}},
    {rom::int16_keyboard, {bios::keyboard_vector}, {iret}},
    {rom::int1a_time_of_day, {bios::time_of_day_vector}, {iret}},
    {rom::dummy_iret, {}, {iret}},
}};

// JMP FAR F000:E05B, the first instruction the processor runs.
constexpr std::array<std::uint8_t, 5> reset_jump = {
    0xEA, rom::reset_entry & 0xFF, rom::reset_entry >> 8, rom::segment & 0xFF, rom::segment >> 8};

void write_text(Machine& m, std::uint16_t offset, std::string_view text) {
  for (char c : text) m.write_byte(rom::segment, offset++, static_cast<std::uint8_t>(c));
}

void set_vector(Machine& m, int vector, std::uint16_t offset) {
  const auto at = static_cast<std::uint16_t>(vector * ivt::entry_bytes);
  m.write_word(ivt::segment, at, offset);
  m.write_word(ivt::segment, static_cast<std::uint16_t>(at + 2), rom::segment);
}

}  // namespace

void load_rom_bios(Machine& m) {
  for (int v = 0; v < ivt::vectors; ++v) set_vector(m, v, rom::dummy_iret);
  for (const RomRoutine& r : routines) {
    std::uint16_t at = r.offset;
    for (std::uint8_t byte : r.code) m.write_byte(rom::segment, at++, byte);
    for (std::uint8_t v : r.vectors) set_vector(m, v, r.offset);
  }
  // The text ends in a NUL, as the copyright texts of PC ROMs do.
  write_text(m, rom::identification, {rom::identification_text, sizeof rom::identification_text});
  std::uint16_t at = rom::reset_vector;
  for (std::uint8_t byte : reset_jump) m.write_byte(rom::segment, at++, byte);
  write_text(m, rom::date, {rom::date_text, sizeof rom::date_text - 1});
  m.write_byte(rom::segment, rom::model, rom::model_at);

  // The byte that makes the whole segment sum to 0 modulo 256. Below the
  // first byte written the segment is the fresh memory's zeros, which add
  // nothing: only the part written is read, so that the pages below it stay
  // the kernel's zero page (a read of each would map it, a fault apiece).
  std::uint16_t lowest = rom::identification;
  for (const RomRoutine& r : routines) lowest = std::min(lowest, r.offset);
  const auto segment = m.memory().subspan(Machine::linear(rom::segment, lowest),
                                          static_cast<std::size_t>(rom::checksum - lowest));
  std::uint8_t sum = 0;
  for (std::uint8_t byte : segment) sum = static_cast<std::uint8_t>(sum + byte);
  m.write_byte(rom::segment, rom::checksum, static_cast<std::uint8_t>(0x100 - sum));
}

}  // namespace pc
