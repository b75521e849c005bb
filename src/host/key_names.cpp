#include "host/key_names.h"

#include <array>
#include <charconv>

namespace host {

namespace {

// Scan codes of the US PC keyboard for the printable ASCII characters 20h-7Eh:
// a character and its shifted twin share the key ('1' and '!' are both 02h).
constexpr std::array<std::uint8_t, 0x5F> us_scan_codes = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

constexpr std::uint16_t make_key(std::uint8_t scan, std::uint8_t ascii) {
  return static_cast<std::uint16_t>((scan << 8) | ascii);
}

struct NamedKey {
  std::string_view name;
  std::uint16_t code;
};

// Keys with a name of their own. Space is here so that its name is never a
// blank, which a key script could not hold as a token.
constexpr std::array<NamedKey, 5> named_keys = {{
    {"Enter", 0x1C0D},
    {"Backspace", 0x0E08},
    {"Esc", 0x011B},
    {"Tab", 0x0F09},
    {"Space", 0x3920},
}};

// F1-F10 alone and with a modifier: the scan code of F1 in each row, the rest
// follow one by one.
struct FunctionKeyRow {
  std::string_view prefix;
  std::uint8_t f1_scan;
};
constexpr std::array<FunctionKeyRow, 4> function_key_rows = {{
    {"", 0x3B},
    {"S-", 0x54},
    {"C-", 0x5E},
    {"A-", 0x68},
}};
constexpr int function_keys = 10;

constexpr std::string_view hex_prefix = "key:";
constexpr int hex_digits = 4;

// Characters that a key script reads as its own syntax (comment, text,
// brackets). Their keys are named key:XXXX so that every name key_name gives
// is also a script token.
constexpr bool is_script_syntax(char ch) {
  return ch == '#' || ch == '"' || ch == '[' || ch == ']';
}

bool is_printable(unsigned char ch) {
  return ch >= 0x20 && ch <= 0x7E;
}

std::optional<std::uint16_t> parse_function_key(std::string_view name) {
  for (const FunctionKeyRow& row : function_key_rows) {
    if (!name.starts_with(row.prefix)) continue;
    std::string_view rest = name.substr(row.prefix.size());
    if (rest.size() < 2 || rest[0] != 'F' || rest[1] == '0') continue;
    int number = 0;
    const char* end = rest.data() + rest.size();
    auto [ptr, ec] = std::from_chars(rest.data() + 1, end, number);
    if (ec != std::errc{} || ptr != end || number < 1 || number > function_keys) continue;
    return make_key(static_cast<std::uint8_t>(row.f1_scan + number - 1), 0);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> parse_hex_code(std::string_view digits) {
  if (digits.empty() || digits.size() > hex_digits) return std::nullopt;
  std::uint16_t code = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, code, 16);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return code;
}

}  // namespace

std::optional<std::uint16_t> parse_key_name(std::string_view name) {
  if (name.size() == 1) {
    // A blank cannot be a token: the space bar is "Space".
    const auto ch = static_cast<unsigned char>(name[0]);
    if (ch == ' ' || !is_printable(ch)) return std::nullopt;
    return key_for_ascii(ch);
  }
  for (const NamedKey& key : named_keys) {
    if (name == key.name) return key.code;
  }
  if (name.starts_with(hex_prefix)) return parse_hex_code(name.substr(hex_prefix.size()));
  return parse_function_key(name);
}

std::string key_name(std::uint16_t key_code) {
  for (const NamedKey& key : named_keys) {
    if (key_code == key.code) return std::string(key.name);
  }
  const std::uint8_t scan = key_code >> 8;
  const std::uint8_t ascii = key_code & 0xFF;
  if (ascii == 0) {
    for (const FunctionKeyRow& row : function_key_rows) {
      if (scan >= row.f1_scan && scan < row.f1_scan + function_keys) {
        return std::string(row.prefix) + 'F' + std::to_string(scan - row.f1_scan + 1);
      }
    }
  }
  const char ch = static_cast<char>(ascii);
  if (ascii > 0x20 && ascii <= 0x7E && !is_script_syntax(ch) && key_for_ascii(ascii) == key_code) {
    return std::string(1, ch);
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string name(hex_prefix);
  for (int shift = 12; shift >= 0; shift -= 4) name += digits[(key_code >> shift) & 0xF];
  return name;
}

std::optional<std::uint16_t> key_for_ascii(unsigned char ch) {
  switch (ch) {
    case '\r':
      return 0x1C0D;
    case '\b':
      return 0x0E08;
    case '\t':
      return 0x0F09;
    case 0x1B:
      return 0x011B;
    default:
      break;
  }
  if (is_printable(ch)) return make_key(us_scan_codes[ch - 0x20], ch);
  // Ctrl with a letter gives the letter's place in the alphabet, on the
  // letter's own key.
  if (ch >= 0x01 && ch <= 0x1A) return make_key(us_scan_codes['a' - 0x20 + ch - 1], ch);
  return std::nullopt;
}

}  // namespace host
