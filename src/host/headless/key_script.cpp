#include "host/headless/key_script.h"

#include <algorithm>

#include "host/key_names.h"

namespace host {

namespace {

constexpr std::string_view snap_token = "snap";
constexpr std::string_view hex_key_prefix = "key:";

bool is_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// One pass over one script text, appending to the script as it goes; the
// caller rolls back on error.
class ScriptParser {
 public:
  ScriptParser(std::string_view text, KeyScript& script) : text_(text), script_(script) {}

  // Every step goes in here, with the line it was written on.
  void add_step(const ScriptStep& step, int line) {
    const ScriptPlace* last = script_.places.empty() ? nullptr : &script_.places.back();
    if (!last || last->source != script_.sources || last->line != line) {
      script_.places.push_back(
          {static_cast<std::uint32_t>(script_.steps.size()), script_.sources, line});
    }
    script_.steps.push_back(step);
  }

  std::optional<ScriptError> parse() {
    while (true) {
      skip_space();
      if (at_end()) break;
      std::optional<ScriptError> error;
      switch (text_[pos_]) {
        case '#':
          skip_comment();
          break;
        case '[':
          error = open_group();
          break;
        case ']':
          error = close_group();
          break;
        case '"':
          error = parse_text();
          break;
        default:
          error = parse_word();
          break;
      }
      if (error) return error;
    }
    if (in_group_) {
      return ScriptError{group_line_, "[", "unbalanced bracket", "it is never closed"};
    }
    return std::nullopt;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }

  void skip_space() {
    while (!at_end() && is_space(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  void skip_comment() {
    while (!at_end() && text_[pos_] != '\n') ++pos_;
  }

  // A word ends at white space or at a closing bracket, so "[F1 F2]" reads
  // as four tokens.
  std::string_view take_word() {
    const std::size_t start = pos_;
    while (!at_end() && !is_space(text_[pos_]) && text_[pos_] != ']') ++pos_;
    return text_.substr(start, pos_ - start);
  }

  ScriptError error_here(std::string_view token, std::string problem, std::string hint) const {
    return ScriptError{line_, std::string(token), std::move(problem), std::move(hint)};
  }

  void add_key(std::uint16_t key_code) {
    script_.keys.push_back(key_code);
    if (!in_group_) {
      add_step({ScriptStep::Kind::keys, static_cast<std::uint32_t>(script_.keys.size() - 1), 1},
               line_);
    }
  }

  std::optional<ScriptError> open_group() {
    if (in_group_) {
      return error_here("[", "unbalanced bracket", "a group is open already; groups do not nest");
    }
    ++pos_;
    in_group_ = true;
    group_line_ = line_;
    group_first_key_ = script_.keys.size();
    return std::nullopt;
  }

  std::optional<ScriptError> close_group() {
    if (!in_group_) return error_here("]", "unbalanced bracket", "no group is open");
    ++pos_;
    in_group_ = false;
    const std::size_t count = script_.keys.size() - group_first_key_;
    // An empty group delivers nothing: no step at all.
    if (count > 0) {
      add_step({ScriptStep::Kind::keys, static_cast<std::uint32_t>(group_first_key_),
                static_cast<std::uint32_t>(count)},
               group_line_);
    }
    return std::nullopt;
  }

  // "text": every character one keystroke, as if each were a token of its own.
  std::optional<ScriptError> parse_text() {
    const std::size_t start = pos_++;
    auto so_far = [&] { return text_.substr(start, pos_ - start); };
    while (true) {
      if (at_end() || text_[pos_] == '\n') {
        return error_here(so_far(), "unterminated text", "close it with \" on the same line");
      }
      char ch = text_[pos_++];
      if (ch == '"') break;
      if (ch == '\\') {
        if (at_end() || (text_[pos_] != '"' && text_[pos_] != '\\')) {
          if (!at_end() && text_[pos_] != '\n') ++pos_;
          return error_here(so_far(), "bad escape in text", "only \\\" and \\\\ are escapes");
        }
        ch = text_[pos_++];
      }
      const auto key = static_cast<unsigned char>(ch) >= 0x20 ? key_for_ascii(ch) : std::nullopt;
      if (!key) {
        return error_here(so_far(), "character in text that is not printable ASCII",
                          "use a key name or key:XXXX");
      }
      add_key(*key);
    }
    if (!at_end() && !is_space(text_[pos_]) && text_[pos_] != ']') {
      take_word();
      return error_here(so_far(), "text not followed by white space", "");
    }
    return std::nullopt;
  }

  std::optional<ScriptError> parse_word() {
    const std::string_view word = take_word();
    if (word == snap_token) {
      if (in_group_) {
        return error_here(word, "snap inside brackets", "a group arrives all at once");
      }
      add_step({ScriptStep::Kind::snap, 0, 0}, line_);
      return std::nullopt;
    }
    if (const auto key = parse_key_name(word)) {
      add_key(*key);
      return std::nullopt;
    }
    if (word.starts_with(hex_key_prefix)) {
      return error_here(word, "bad key code", "key: takes 1 to 4 hexadecimal digits");
    }
    return error_here(word, "unknown token",
                      suggestion(word) + "calbrix --help lists the key names");
  }

  // "did you mean ...? " for a misspelt key name or snap, else nothing.
  static std::string suggestion(std::string_view word) {
    std::optional<std::string> nearest = nearest_key_name(word);
    const std::size_t to_snap = name_distance(word, snap_token);
    if (to_snap <= max_suggestion_distance && to_snap < word.size() &&
        (!nearest || to_snap < name_distance(word, *nearest))) {
      nearest = std::string(snap_token);
    }
    return nearest ? "did you mean \"" + *nearest + "\"? " : "";
  }

  std::string_view text_;
  KeyScript& script_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool in_group_ = false;
  int group_line_ = 0;
  std::size_t group_first_key_ = 0;
};

}  // namespace

std::optional<ScriptError> parse_key_script(std::string_view text, KeyScript& script) {
  const std::size_t steps_before = script.steps.size();
  const std::size_t keys_before = script.keys.size();
  const std::size_t places_before = script.places.size();
  std::optional<ScriptError> error = ScriptParser(text, script).parse();
  if (error) {
    script.steps.resize(steps_before);
    script.keys.resize(keys_before);
    script.places.resize(places_before);
  } else {
    ++script.sources;
  }
  return error;
}

ScriptPlace KeyScript::place_of(std::size_t step) const {
  const auto after = std::upper_bound(
      places.begin(), places.end(), step,
      [](std::size_t s, const ScriptPlace& place) { return s < place.first_step; });
  return after == places.begin() ? ScriptPlace{} : *(after - 1);
}

std::string describe_script_error(const ScriptError& error, std::string_view source) {
  std::string line = std::string(source) + ", line " + std::to_string(error.line) + ": " +
                     error.problem + " \"" + escape_for_terminal(error.token) + "\"";
  if (!error.hint.empty()) line += "; " + error.hint;
  return line;
}

std::string escape_for_terminal(std::string_view bytes, std::size_t max_bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  const bool cut = bytes.size() > max_bytes;
  for (const char ch : bytes.substr(0, max_bytes)) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += ch;
    } else {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  if (cut) out += "...";
  return out;
}

}  // namespace host
