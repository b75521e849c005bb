#include "core/operations.h"

#include <cstring>

#include "console/keyboard.h"
#include "console/runtime.h"
#include "core/register_file.h"

namespace core {

std::uint32_t divisions_by_zero = 0;

namespace {

constexpr int result_register = 3;

// Registers are computed on as unsigned 32-bit values: every result wraps
// modulo 2^32 and no signed overflow can occur.
std::uint32_t value_of(int r) {
  return static_cast<std::uint32_t>(register_file.registers[r]);
}

void set_label(const char* name) {
  std::strncpy(register_file.func_label, name, sizeof register_file.func_label);
}

// The pattern of every operation: name itself, store one register, and
// rebuild that register's texts.
void finish(const char* name, int r, std::uint32_t result) {
  set_label(name);
  register_file.registers[r] = static_cast<std::int32_t>(result);
  format_register(r);
}

// R3 = compute(R1, R2).
template <typename Compute>
void two_operand(const char* name, Compute compute) {
  finish(name, result_register, compute(value_of(1), value_of(2)));
}

// As two_operand, but a zero divisor only shows " /0" and beeps.
template <typename Compute>
void dividing(const char* name, Compute compute) {
  if (value_of(2) == 0) {
    set_label(" /0");
    console::beep();
    ++divisions_by_zero;
    return;
  }
  two_operand(name, compute);
}

// R3 = compute(W), or W = compute(W) in place.
template <typename Compute>
void on_current_word(const char* name, int target, Compute compute) {
  finish(name, target, compute(value_of(register_file.cur_word)));
}

bool is_negative(std::uint32_t v) {
  return (v >> 31) != 0;
}

// |v| as an unsigned number: |80000000h| is 2^31.
std::uint32_t magnitude(std::uint32_t v) {
  return is_negative(v) ? 0u - v : v;
}

// The widths 8, 16 and 32 of a byte, a word and a long, for width steps 0, 1
// and 2; 0 for a step outside the first `steps`. Rotates number their sizes
// from 1, sign extension from 0.
unsigned width_of(int step, int steps) {
  return step >= 0 && step < steps ? 8u << step : 0;
}

// The low `width` bits of value rotated left by count masked to the width;
// the bits above the width are cleared.
std::uint32_t rotate_left(std::uint32_t value, std::uint32_t count, unsigned width) {
  const std::uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
  const unsigned n = count & (width - 1);
  value &= mask;
  if (n == 0) return value;
  return ((value << n) | (value >> (width - n))) & mask;
}

// A right rotation by n is a left rotation by width - n.
std::uint32_t rotate_right(std::uint32_t value, std::uint32_t count, unsigned width) {
  return rotate_left(value, width - (count & (width - 1)), width);
}

template <typename Rotate>
void rotate(const char* name, int size, Rotate rotate_by) {
  const unsigned width = width_of(size - 1, 3);
  if (width == 0) return;
  two_operand(name, [&](std::uint32_t r1, std::uint32_t r2) { return rotate_by(r1, r2, width); });
}

// The low `width` bits of w with their top bit copied upward: flipping the
// sign bit and subtracting it again borrows through every higher bit exactly
// when the sign bit was set.
std::uint32_t sign_extend(std::uint32_t w, unsigned width) {
  const std::uint32_t sign = 1u << (width - 1);
  const std::uint32_t low = w & ((sign << 1) - 1);
  return (low ^ sign) - sign;
}

}  // namespace

void op_add() {
  two_operand("ADD", [](std::uint32_t r1, std::uint32_t r2) { return r1 + r2; });
}

void op_sub() {
  two_operand("SUB", [](std::uint32_t r1, std::uint32_t r2) { return r1 - r2; });
}

void op_mul() {
  two_operand("MUL", [](std::uint32_t r1, std::uint32_t r2) { return r1 * r2; });
}

void op_div() {
  // Signed, truncated toward zero, on unsigned magnitudes: 80000000h / -1
  // gives 80000000h where a signed division would overflow.
  dividing("DIV", [](std::uint32_t r1, std::uint32_t r2) {
    const std::uint32_t quotient = magnitude(r1) / magnitude(r2);
    return is_negative(r1) != is_negative(r2) ? 0u - quotient : quotient;
  });
}

void op_mod() {
  dividing("MOD", [](std::uint32_t r1, std::uint32_t r2) { return r1 % r2; });
}

void op_and() {
  two_operand("AND", [](std::uint32_t r1, std::uint32_t r2) { return r1 & r2; });
}

void op_or() {
  two_operand(" OR", [](std::uint32_t r1, std::uint32_t r2) { return r1 | r2; });
}

void op_xor() {
  two_operand("XOR", [](std::uint32_t r1, std::uint32_t r2) { return r1 ^ r2; });
}

void op_shr() {
  two_operand("SHR", [](std::uint32_t r1, std::uint32_t r2) { return r1 >> (r2 & 0x1F); });
}

void op_shl() {
  two_operand("SHL", [](std::uint32_t r1, std::uint32_t r2) { return r1 << (r2 & 0x1F); });
}

void op_rol(int size) {
  rotate("ROL", size, rotate_left);
}

void op_ror(int size) {
  rotate("ROR", size, rotate_right);
}

void op_seg() {
  // Segment x 16 + offset, wrapping on 32 bits.
  two_operand("SEG", [](std::uint32_t r1, std::uint32_t r2) { return (r1 << 4) + r2; });
}

void op_neg() {
  on_current_word("NEG", result_register, [](std::uint32_t w) { return 0u - w; });
}

void op_not() {
  on_current_word("NOT", result_register, [](std::uint32_t w) { return ~w; });
}

void op_sum() {
  on_current_word("SUM", result_register,
                  [](std::uint32_t w) { return value_of(result_register) + w; });
}

void op_peek(std::uint16_t segment, std::uint16_t offset) {
  finish("PEK", result_register, console::read_far_dword(segment, offset));
}

void op_inc_dec(int step) {
  // The step converted to 32 bits modulo 2^32: -1 becomes FFFFFFFFh.
  const auto increment = static_cast<std::uint32_t>(step);
  on_current_word(step > 0 ? "INC" : "DEC", register_file.cur_word,
                  [increment](std::uint32_t w) { return w + increment; });
}

void op_sign_extend(int size) {
  const unsigned width = width_of(size, 2);
  if (width == 0) return;
  on_current_word("SEX", register_file.cur_word,
                  [width](std::uint32_t w) { return sign_extend(w, width); });
}

}  // namespace core
