/*
 * Turns a text into a tree of JsonValue in one forward pass of recursive descent. parse_json makes
 * a parser for each call and runs parse_document; parse_value picks a reader by the next byte, and
 * the readers of objects and arrays come back to it through parse_sequence, one level deeper. The
 * readers share one byte position, which is never reset, so a parser serves one document. A reader
 * that fails notes why and returns false, and its callers pass that up at once.
 */
#include "json_reader.h"

#include <cstdint>

namespace e2e {

namespace {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> parse_document() {
    JsonValue value;
    skip_space();
    if (!parse_value(value, 0)) return std::nullopt;
    skip_space();
    // Without this check "true false" would pass as true; it fails here at byte 5.
    if (pos_ != text_.size()) return fail("text after the value");
    return value;
  }

  const std::string& error() const { return error_; }

 private:
  static constexpr int max_depth = 64;

  // Only the first message is kept. The innermost reader fails first, so later messages from its
  // callers do not hide the cause: "[1,]" gives "bad value at byte 3".
  std::nullopt_t fail(const std::string& what) {
    if (error_.empty()) error_ = what + " at byte " + std::to_string(pos_);
    return std::nullopt;
  }
  bool failed(const std::string& what) {
    fail(what);
    return false;
  }

  bool at_end() const { return pos_ >= text_.size(); }
  // The '\0' at the end matches no token, so callers can compare without a bounds check.
  // parse_string, where a real NUL byte could stand, asks at_end() first.
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  void skip_space() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  bool literal(std::string_view word) {
    // Near the end substr gives a shorter piece, which differs from the word. What follows the
    // word is left to the caller, so "truex" fails there.
    if (text_.substr(pos_, word.size()) != word) return failed("bad literal");
    pos_ += word.size();
    return true;
  }

  bool parse_value(JsonValue& value, int depth) {
    // The outermost value has depth 0, so 65 nested arrays pass and a 66th is refused. The limit
    // keeps hostile or broken input from using up the stack.
    if (depth > max_depth) return failed("nesting too deep");
    switch (peek()) {
      case '{':
        value.type = JsonValue::Type::object;
        return parse_object(value, depth);
      case '[':
        value.type = JsonValue::Type::array;
        return parse_array(value, depth);
      case '"':
        value.type = JsonValue::Type::string;
        return parse_string(value.string);
      case 't':
        value.type = JsonValue::Type::boolean;
        value.boolean = true;
        return literal("true");
      case 'f':
        value.type = JsonValue::Type::boolean;
        return literal("false");
      case 'n':
        // The type is not set here, nor is the boolean for false above: both rely on the caller
        // passing a fresh JsonValue with its defaults.
        return literal("null");
      // Every other byte lands here, the end of the text too, so an empty text is reported as "bad
      // value at byte 0".
      default:
        value.type = JsonValue::Type::number;
        return parse_number(value.number);
    }
  }

  // The elements of an array or the members of an object, up to `close`,
  // separated by commas; `element` reads one.
  template <typename ReadElement>
  bool parse_sequence(char close, ReadElement element) {
    ++pos_;  // the opening bracket
    skip_space();
    if (peek() == close) {
      ++pos_;
      return true;
    }
    while (true) {
      skip_space();
      // After a comma an element must follow, so in "[1,]" the reader is given the ']' and refuses
      // it.
      if (!element()) return false;
      skip_space();
      if (peek() == close) {
        ++pos_;
        return true;
      }
      if (peek() != ',') return failed(std::string("expected ',' or '") + close + "'");
      ++pos_;
    }
  }

  bool parse_object(JsonValue& value, int depth) {
    return parse_sequence('}', [&] {
      std::string key;
      // parse_string skips its first byte unseen, so the quote has to be checked before the call.
      if (peek() != '"' || !parse_string(key)) return failed("expected a member name");
      skip_space();
      if (peek() != ':') return failed("expected ':'");
      ++pos_;
      skip_space();
      JsonValue member;
      if (!parse_value(member, depth + 1)) return false;
      // A repeated name is not refused: both members are kept, and find gives the first.
      value.object.emplace_back(std::move(key), std::move(member));
      return true;
    });
  }

  bool parse_array(JsonValue& value, int depth) {
    return parse_sequence(']', [&] {
      JsonValue element;
      if (!parse_value(element, depth + 1)) return false;
      value.array.push_back(std::move(element));
      return true;
    });
  }

  bool digits() {
    const std::size_t start = pos_;
    while (peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  // Checks the grammar but converts nothing, so no digit is lost to rounding: "-1.5e+3" is stored
  // just so.
  bool parse_number(std::string& out) {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    // A leading zero stands alone. Of "01" only the 0 is read, and the 1 is then refused as text
    // after the value.
    if (peek() == '0') {
      ++pos_;
    } else if (!digits()) {
      return failed("bad value");
    }
    if (peek() == '.') {
      ++pos_;
      if (!digits()) return failed("bad fraction");
    }
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!digits()) return failed("bad exponent");
    }
    out = std::string(text_.substr(start, pos_ - start));
    return true;
  }

  // Expects a code point up to 0x10FFFF that is no surrogate, which escape ensures. 0xE9 becomes
  // two bytes: 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool hex4(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char ch = peek();
      ++pos_;
      value <<= 4;
      if (ch >= '0' && ch <= '9') {
        value |= static_cast<std::uint32_t>(ch - '0');
      } else if (ch >= 'a' && ch <= 'f') {
        value |= static_cast<std::uint32_t>(ch - 'a' + 10);
      } else if (ch >= 'A' && ch <= 'F') {
        value |= static_cast<std::uint32_t>(ch - 'A' + 10);
      } else {
        return failed("bad \\u escape");
      }
    }
    return true;
  }

  bool escape(std::string& out) {
    const char ch = peek();
    ++pos_;
    switch (ch) {
      case '"':
      case '\\':
      case '/':
        out += ch;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u': {
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xD800 && cp < 0xDC00) {
          std::uint32_t low = 0;
          if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low >= 0xE000) {
            return failed("lone surrogate");
          }
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp < 0xE000) {
          return failed("lone surrogate");
        }
        append_utf8(out, cp);
        return true;
      }
      default:
        return failed("bad escape");
    }
  }

  // One UTF-8 sequence, well formed and shortest, no surrogate.
  bool utf8_char(std::string& out) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short fails in
    // the loop below.
    const auto byte = [&](std::size_t i) {
      return pos_ + i < text_.size() ? static_cast<unsigned char>(text_[pos_ + i]) : 0u;
    };
    const unsigned lead = byte(0);
    int length = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return failed("invalid UTF-8");
    }
    for (int i = 1; i < length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return failed("invalid UTF-8");
      cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // The lead byte alone cannot rule these out: ED A0 80 has a valid shape but decodes to the
    // surrogate 0xD800.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp < 0xE000)) {
      return failed("invalid UTF-8");
    }
    out.append(text_.substr(pos_, static_cast<std::size_t>(length)));
    pos_ += static_cast<std::size_t>(length);
    return true;
  }

  // Appends to `out`, so callers pass an empty string, and must have seen the opening quote.
  bool parse_string(std::string& out) {
    ++pos_;  // the opening quote
    while (true) {
      if (at_end()) return failed("unterminated string");
      const char ch = peek();
      if (ch == '"') {
        ++pos_;
        return true;
      }
      // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
      // control characters.
      if (static_cast<unsigned char>(ch) < 0x20) return failed("control character in string");
      if (ch == '\\') {
        ++pos_;
        if (!escape(out)) return false;
      } else if (!utf8_char(out)) {
        return false;
      }
    }
  }

  // A view, so the caller's text must outlive the parser; the values hold copies and do not depend
  // on it.
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// A value that is not an object has no members and gives null. The pointer is into this value and
// lasts only as long as its member list is unchanged.
const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& [name, value] : object) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::vector<std::string> JsonValue::keys() const {
  std::vector<std::string> names;
  for (const auto& member : object) names.push_back(member.first);
  return names;
}

std::optional<JsonValue> parse_json(std::string_view text, std::string* error) {
  JsonParser parser(text);
  auto value = parser.parse_document();
  // On success `error` is left as it was, so callers should look at the result first.
  if (!value && error) *error = parser.error();
  return value;
}

}  // namespace e2e
