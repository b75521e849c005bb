// The operations of the function keys. Each names itself in func_label,
// changes one register and reformats it.
#pragma once

#include <cstdint>

namespace core {

// Divisions and remainders refused for a zero divisor since the program
// started: what a front end reports (ui::program_activity), which the
// screen shows only as " /0" in FUNC.
extern std::uint32_t divisions_by_zero;

void op_add();
void op_sub();
void op_mul();
void op_div();  // signed; " /0" and a beep for a zero divisor
void op_mod();  // unsigned; " /0" and a beep for a zero divisor
void op_and();
void op_or();
void op_xor();
void op_shr();
void op_shl();
void op_rol(int size);  // 1 byte, 2 word, 3 long
void op_ror(int size);
void op_seg();
void op_neg();
void op_not();
void op_sum();
void op_peek(std::uint16_t segment, std::uint16_t offset);
void op_inc_dec(int step);      // +1 or -1
void op_sign_extend(int size);  // 0 byte, 1 word

}  // namespace core
