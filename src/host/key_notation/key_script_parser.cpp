#include "host/key_notation/key_script_parser.h"

#include <cctype>

#include <utility>

#include "host/key_notation/key_names.h"
#include "host/printable_text.h"

namespace host {

namespace {

constexpr std::string_view snap_token = "snap";
constexpr std::string_view hex_key_prefix = "key:";
// No key name is nearly this long: a word that reaches it is reported at
// once, not kept while the rest of it comes.
constexpr std::size_t longest_word = 256;

bool is_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

}  // namespace

// One script text, parsed as it comes; the caller rolls back on error.
class KeyScriptParser::State {
 public:
  explicit State(KeyScript& script) : script_(script) { script_.begin_source(); }

  // Parses what there is; with `more` coming, a token the text cuts off is
  // kept for the next piece.
  std::optional<ScriptError> parse(std::string_view piece, bool more) {
    if (error_) return error_;
    text_.append(piece);
    more_ = more;
    pos_ = 0;
    error_ = parse_tokens();
    if (!error_ && !more && in_group_) {
      error_ = ScriptError{group_line_, "[", "unbalanced bracket", "it is never closed"};
    }
    text_.erase(0, pos_);
    if (error_) script_.drop_source();
    return error_;
  }

 private:
  // Nothing, or an error; a token cut off by the end of the text so far
  // leaves pos_ at its start.
  std::optional<ScriptError> parse_tokens() {
    while (true) {
      if (in_comment_) skip_comment();
      if (in_comment_) return std::nullopt;
      skip_space();
      if (at_end()) return std::nullopt;
      const std::size_t token_start = pos_;
      std::optional<ScriptError> error;
      bool cut_off = false;
      switch (text_[pos_]) {
        case '#':
          in_comment_ = true;
          break;
        case '[':
          error = open_group();
          break;
        case ']':
          error = close_group();
          break;
        case '"':
          error = parse_text(cut_off);
          break;
        default:
          error = parse_word(cut_off);
          break;
      }
      if (error) return error;
      if (cut_off) {
        pos_ = token_start;
        return std::nullopt;
      }
    }
  }

  bool at_end() const { return pos_ >= text_.size(); }

  void skip_space() {
    while (!at_end() && is_space(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  // To the end of the line, which may be in a later piece.
  void skip_comment() {
    while (!at_end() && text_[pos_] != '\n') ++pos_;
    if (!at_end()) in_comment_ = false;
  }

  // A word ends at white space or at a closing bracket, so "[F1 F2]" reads
  // as four tokens.
  std::string_view take_word() {
    const std::size_t start = pos_;
    while (!at_end() && !is_space(text_[pos_]) && text_[pos_] != ']') ++pos_;
    return std::string_view(text_).substr(start, pos_ - start);
  }

  ScriptError error_here(std::string_view token, std::string problem, std::string hint) const {
    return ScriptError{line_, std::string(token), std::move(problem), std::move(hint)};
  }

  std::optional<ScriptError> open_group() {
    if (in_group_) {
      return error_here("[", "unbalanced bracket", "a group is open already; groups do not nest");
    }
    ++pos_;
    in_group_ = true;
    group_line_ = line_;
    script_.begin_group(group_line_);
    return std::nullopt;
  }

  std::optional<ScriptError> close_group() {
    if (!in_group_) return error_here("]", "unbalanced bracket", "no group is open");
    ++pos_;
    in_group_ = false;
    script_.end_group();
    return std::nullopt;
  }

  // Whether the text token at pos_ ends (or fails) before the end of what
  // has come: its line's end, or its closing quote and the end of anything
  // stuck to it, which the error names.
  bool text_is_whole() const {
    std::size_t i = pos_ + 1;
    for (; i < text_.size() && text_[i] != '"'; ++i) {
      if (text_[i] == '\n') return true;
      if (text_[i] == '\\' && ++i < text_.size() && text_[i] == '\n') return true;
    }
    const std::size_t quote = i;
    for (++i; i < text_.size() && i - quote <= longest_word; ++i) {
      if (is_space(text_[i]) || text_[i] == ']') return true;
    }
    return i < text_.size();
  }

  // "text": every character one keystroke, as if each were a token of its own.
  std::optional<ScriptError> parse_text(bool& cut_off) {
    if (more_ && !text_is_whole()) {
      cut_off = true;
      return std::nullopt;
    }
    const std::size_t start = pos_++;
    auto so_far = [&] { return std::string_view(text_).substr(start, pos_ - start); };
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
      script_.add_key(*key, line_);
    }
    if (!at_end() && !is_space(text_[pos_]) && text_[pos_] != ']') {
      take_word();
      return error_here(so_far(), "text not followed by white space", "");
    }
    return std::nullopt;
  }

  std::optional<ScriptError> parse_word(bool& cut_off) {
    const std::string_view word = take_word();
    if (more_ && at_end() && word.size() < longest_word) {
      cut_off = true;
      return std::nullopt;
    }
    if (word == snap_token) {
      if (in_group_) {
        return error_here(word, "snap inside brackets", "a group arrives all at once");
      }
      script_.add_snap();
      return std::nullopt;
    }
    if (const auto key = parse_key_name(word)) {
      script_.add_key(*key, line_);
      return std::nullopt;
    }
    if (word.starts_with(hex_key_prefix)) {
      return error_here(word, "bad key code", "key: takes 1 to 4 hexadecimal digits");
    }
    if (looks_like_a_number(word)) {
      return error_here(word, "unknown token", "to type it, write \"" + std::string(word) + "\"");
    }
    return error_here(word, "unknown token",
                      suggestion(word) + "calbrix --help lists the key names");
  }

  // A number written bare (1234, FF80, -5): the characters it means to
  // type, which a script writes in quotes. F and digits is a function key's
  // name (F11, which the PC's keyboard lacks).
  static bool looks_like_a_number(std::string_view word) {
    if (word.size() > 1 && (word[0] == 'F' || word[0] == 'f') &&
        word.find_first_not_of("0123456789", 1) == std::string_view::npos) {
      return false;
    }
    bool digit = false;
    for (const char c : word) {
      const auto u = static_cast<unsigned char>(c);
      if (std::isdigit(u)) {
        digit = true;
      } else if (!std::isxdigit(u) && c != '-' && c != '%') {
        return false;
      }
    }
    return digit;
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

  KeyScript& script_;
  std::string text_;  // what has come and is not yet parsed
  bool more_ = false;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool in_comment_ = false;
  bool in_group_ = false;
  int group_line_ = 0;
  std::optional<ScriptError> error_;
};

KeyScriptParser::KeyScriptParser(KeyScript& script) : state_(std::make_unique<State>(script)) {}
KeyScriptParser::~KeyScriptParser() = default;

std::optional<ScriptError> KeyScriptParser::feed(std::string_view piece) {
  return state_->parse(piece, true);
}

std::optional<ScriptError> KeyScriptParser::finish() {
  return state_->parse({}, false);
}

std::optional<ScriptError> parse_key_script(std::string_view text, KeyScript& script) {
  KeyScriptParser parser(script);
  if (auto error = parser.feed(text)) return error;
  return parser.finish();
}

std::string describe_script_error(const ScriptError& error, std::string_view source) {
  std::string line = std::string(source) + ", line " + std::to_string(error.line) + ": " +
                     error.problem + " \"" + escape_for_terminal(error.token) + "\"";
  if (!error.hint.empty()) line += "; " + error.hint;
  return line;
}

}  // namespace host
