// The ROM BIOS image in segment F000h and the interrupt vector table that
// points into it, as the power-on self test of a PC/AT leaves them.
#pragma once

namespace pc {

class Machine;

// Writes the ROM's code stubs, identification, reset jump, date, model byte
// and checksum, and all 256 interrupt vectors: each service the BIOS
// provides at its entry point, every other one at an IRET.
void load_rom_bios(Machine& machine);

}  // namespace pc
