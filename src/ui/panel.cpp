// The register panel: three registers in five bases, the status line and a
// blank prompt line, rewritten in place after every keystroke.
#include "ui/panel.h"

#include <cstdint>

#include "console/direct_screen.h"
#include "core/register_file.h"
#include "ui/panel_layout.h"

namespace ui {

namespace {

using namespace layout;

constexpr int binary_attribute = 0x0E;  // yellow; bright white for the current word
constexpr int number_attribute = 0x06;  // brown; light grey for the current word
constexpr int label_attribute = 0x06;
constexpr int value_attribute = 0x0C;  // the values of the status line

constexpr std::int16_t binary_rows = 1;   // rows 1-3
constexpr std::int16_t decimal_rows = 5;  // rows 5-7
constexpr std::int16_t status_row = 9;
constexpr std::int16_t after_char_sample_col = 28;

constexpr char attribute_sample[] = "\xFE";  // a filled square in the low byte's colours
constexpr char prompt_blanks[] = "                                     ";  // columns 5-41
static_assert(sizeof prompt_blanks - 1 == 37);

void write(const char* text, int attribute) {
  console::put_text(text, attribute, text_limit);
}

void move_to(std::int16_t row, std::int16_t col) {
  console::text_row = row;
  console::text_col = col;
}

// The current word's texts are one step brighter.
int highlighted(int attribute, int r, int cur_word) {
  return r == cur_word ? attribute + 1 : attribute;
}

void draw_binary_and_hex() {
  const int cur_word = core::register_file.cur_word;
  console::group_size = digit_group;
  for (int r = 1; r <= 3; ++r) {
    const core::RadixStrings& texts = core::radix_strings[r];
    move_to(static_cast<std::int16_t>(binary_rows + r - 1), 1);
    write(texts.bin_text, highlighted(binary_attribute, r, cur_word));
    write("   ", label_attribute);
    write(texts.hex_text, highlighted(number_attribute, r, cur_word));
  }
}

void draw_decimal_and_octal() {
  const int cur_word = core::register_file.cur_word;
  console::group_size = no_groups;
  for (int r = 1; r <= 3; ++r) {
    const core::RadixStrings& texts = core::radix_strings[r];
    move_to(static_cast<std::int16_t>(decimal_rows + r - 1), 1);
    write(texts.dec_text, highlighted(number_attribute, r, cur_word));
    write("     ", label_attribute);
    write(texts.udec_text, highlighted(number_attribute, r, cur_word));
    write("      ", label_attribute);
    write(texts.oct_text, highlighted(number_attribute, r, cur_word));
  }
}

// BASE, WORD #, the current word's low byte as a character and as the
// attribute of a sample glyph, and FUNC.
void draw_status_line() {
  const core::RegisterFile& file = core::register_file;
  const auto low_byte =
      static_cast<std::uint8_t>(static_cast<std::uint32_t>(file.registers[file.cur_word]) & 0xFF);

  move_to(status_row, 1);
  write(" BASE:", label_attribute);
  write(file.base_text, value_attribute);
  write("   WORD #", label_attribute);
  write(file.word_text, value_attribute);
  write("   CHAR[ ", label_attribute);

  // Over the blank that ends "CHAR[ "; a low byte of 0 is an empty text and
  // leaves that blank.
  --console::text_col;
  const char character[2] = {static_cast<char>(low_byte), '\0'};
  console::put_text(character, value_attribute, 1);

  console::text_col = after_char_sample_col;
  write("][ ", label_attribute);
  --console::text_col;
  console::put_text(attribute_sample, low_byte, 1);
  write("]   FUNC:", label_attribute);
  write(file.func_label, value_attribute);
}

}  // namespace

void draw_panel() {
  draw_binary_and_hex();
  draw_decimal_and_octal();
  draw_status_line();
  move_to(prompt_row, prompt_col);
  write(prompt_blanks, label_attribute);
}

}  // namespace ui
