#include "host/snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"

namespace {

// Code page 437 from 80h to FFh, as the PC's character generator draws it.
const std::string upper_half_80h =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧";
const std::string upper_half_d0h = "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// Each of the PC's bytes from 80h is the character code page 437 shows for
// it, in the screen's strings and in the program's texts alike.
TEST(JsonSnapshot, BytesFrom80hAreTheirCodePage437Characters) {
  pc::Machine machine;
  const std::uint16_t seg = machine.displayed_segment();
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    machine.write_byte(seg, static_cast<std::uint16_t>(2 * (byte - 0x80)),
                       static_cast<std::uint8_t>(byte));
  }
  host::ProgramRegisters registers;
  registers.base = "16";
  registers.word = "\xE0";
  registers.func = "\xE4\xFB\x22";
  std::string json;
  host::append_snapshot(machine, host::SnapshotFormat::json, false, &registers, json);

  const std::string rows =
      "{\"screen\":[\"" + upper_half_80h + "\",\"" + upper_half_d0h + std::string(32, ' ') + "\",";
  EXPECT_TRUE(json.starts_with(rows)) << json.substr(0, rows.size());
  EXPECT_NE(
      json.find(R"(,"base":"16","word":"α","func":"Σ√\"","divisions_by_zero":0,"ended":false})"),
      std::string::npos)
      << json;
}

}  // namespace
