// Snapshots of the PC's screen, as the headless front end writes them.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace host {

enum class SnapshotFormat { text, json, registers };

// What the program shows of its registers, as it reports its own state (the
// snapshot never reads it off the screen): registers 1, 2 and 3 as 32-bit
// patterns, and the texts after BASE:, WORD # and FUNC: as shown.
struct ProgramRegisters {
  std::uint32_t registers[3] = {};
  std::string base, word, func;
  // Divisions refused for a zero divisor since the program started, which
  // the screen shows only as " /0" in FUNC while nothing else has run.
  std::uint32_t divisions_by_zero = 0;
  bool operator==(const ProgramRegisters&) const = default;
};

// The registers as they are copied to the clipboard (the terminal's copy
// key, the page's Copy): `R1 DEADBEEF`, a line each, in hexadecimal.
std::string registers_to_copy(const ProgramRegisters& registers);

// Appends one snapshot of the displayed page, cursor and beep count to `out`.
//
// text: 25 lines of 80 code page 437 glyphs in UTF-8, then
//   `@ cursor R,C visible|hidden shape S,E beeps N`.
// json: one line, {"screen":[25 strings],"attr":[25 strings of 160 hex
//   digits],"cursor":{"row":R,"col":C,"start":S,"end":E,"visible":B},
//   "beeps":N,"registers":[R1,R2,R3],"base":"16","word":"1","func":"ADD",
//   "divisions_by_zero":N,"ended":B}; `ended` marks the snapshot after
//   input has ended. The registers (unsigned, 0 to 4294967295), the three
//   texts and the count of divisions by zero are there when
//   `registers` is given; the text format never carries them. The strings
//   are the PC's bytes as code page 437 text (host/json_string.h).
// registers: for the shell, one line each: `R1 HEX BINARY SDEC UDEC OCTAL`
//   for registers 1 to 3 (hexadecimal 8 digits, binary 32 and octal 11, all
//   zero-filled; the decimals plain, the signed one with its minus), then
//   `BASE 16`, `WORD 1` and `FUNC ADD` (FUNC alone where it is blank).
//   Without `registers` nothing is written.
void append_snapshot(const pc::Machine& machine, SnapshotFormat format, bool ended,
                     const ProgramRegisters* registers, std::string& out);

}  // namespace host
