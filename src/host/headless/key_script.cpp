#include "host/headless/key_script.h"

#include <utility>

#include "host/key_names.h"
#include "host/printable_text.h"

namespace host {

namespace {

constexpr std::string_view snap_token = "snap";
constexpr std::string_view hex_key_prefix = "key:";
// No key name is nearly this long: a word that reaches it is reported at
// once, not kept while the rest of it comes.
constexpr std::size_t longest_word = 256;

// A script's words: the kind in the top two bits, then a count; the keys
// follow two to a word, the first in the low half.
namespace word {
constexpr std::uint32_t kind_mask = 0xC0000000, count_mask = 0x3FFFFFFF;
constexpr std::uint32_t lone_keys = 0x00000000, snaps = 0x40000000, group = 0x80000000;
// A lone key that follows no other has its code in the same word.
constexpr std::uint32_t one_key = 0xC0000000;
}  // namespace word

bool is_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

}  // namespace

void KeyScript::begin_source() {
  sources_.push_back({key_count_, places_.size()});
  mark_key_ = key_count_;
  mark_line_ = 0;
}

namespace {

void put_varint(std::deque<std::uint8_t>& bytes, std::size_t value) {
  for (; value >= 0x80; value >>= 7) bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
  bytes.push_back(static_cast<std::uint8_t>(value));
}

template <typename It>
std::size_t take_varint(It& at) {
  std::size_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = *at++;
    value |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return value;
  }
}

}  // namespace

// Lines only grow within a script, so a mark is a step on from the last.
void KeyScript::note_place(int line) {
  if (sources_.empty()) begin_source();
  if (line == mark_line_) return;
  const std::size_t keys = key_count_ - mark_key_;
  const auto lines = static_cast<std::size_t>(line - mark_line_);
  if (lines == 1 && keys < 0x80) {
    places_.push_back(static_cast<std::uint8_t>(keys));
  } else {
    places_.push_back(0x80);
    put_varint(places_, keys);
    put_varint(places_, lines);
  }
  mark_key_ = key_count_;
  mark_line_ = line;
}

ScriptPlace KeyScript::place_of_key(std::size_t key) const {
  // The last script whose first key is not after it holds it.
  std::size_t source = 0;
  while (source + 1 < sources_.size() && sources_[source + 1].first_key <= key) ++source;
  if (sources_.empty()) return {};
  const std::size_t end =
      source + 1 < sources_.size() ? sources_[source + 1].first_mark : places_.size();
  ScriptPlace place{static_cast<std::uint32_t>(source), 0};
  std::size_t at_key = sources_[source].first_key;
  auto at = places_.begin() + static_cast<std::ptrdiff_t>(sources_[source].first_mark);
  const auto stop = places_.begin() + static_cast<std::ptrdiff_t>(end);
  while (at != stop) {
    std::size_t keys = *at++, lines = 1;
    if (keys == 0x80) {
      keys = take_varint(at);
      lines = take_varint(at);
    }
    if (at_key + keys > key) break;
    at_key += keys;
    place.line += static_cast<int>(lines);
  }
  return place;
}

bool KeyScript::operator==(const KeyScript& other) const {
  if (words_ != other.words_ || places_ != other.places_) return false;
  if (sources_.size() != other.sources_.size()) return false;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    if (sources_[i].first_key != other.sources_[i].first_key ||
        sources_[i].first_mark != other.sources_[i].first_mark) {
      return false;
    }
  }
  return true;
}

void KeyScript::add_key(std::uint16_t key_code, int line) {
  if (group_at_ == none) note_place(line);
  ++key_count_;
  if (group_at_ != none) {
    if (group_size_++ % 2 == 0) {
      words_.push_back(key_code);
    } else {
      words_.back() |= static_cast<std::uint32_t>(key_code) << 16;
    }
    return;
  }
  const std::uint32_t last = last_step_ == none ? word::snaps : words_[last_step_];
  if ((last & word::kind_mask) == word::one_key) {
    // The last word of all: it becomes a run of two.
    words_[last_step_] = word::lone_keys | 2;
    words_.push_back((last & 0xFFFF) | static_cast<std::uint32_t>(key_code) << 16);
  } else if ((last & word::kind_mask) == word::lone_keys &&
             (last & word::count_mask) < word::count_mask) {
    if ((last & word::count_mask) % 2 == 0) {
      words_.push_back(key_code);
    } else {
      words_.back() |= static_cast<std::uint32_t>(key_code) << 16;
    }
    ++words_[last_step_];
  } else {
    last_step_ = words_.size();
    words_.push_back(word::one_key | key_code);
  }
}

void KeyScript::add_snap() {
  ++snap_count_;
  if (last_step_ != none && (words_[last_step_] & word::kind_mask) == word::snaps &&
      (words_[last_step_] & word::count_mask) < word::count_mask) {
    ++words_[last_step_];
    return;
  }
  last_step_ = words_.size();
  words_.push_back(word::snaps | 1);
}

void KeyScript::begin_group(int line) {
  note_place(line);
  group_at_ = words_.size();
  group_size_ = 0;
  words_.push_back(word::group);
}

// A group of one is a lone key, and one of none is nothing.
void KeyScript::end_group() {
  const std::size_t at = std::exchange(group_at_, none);
  if (group_size_ <= 1) {
    const auto key = static_cast<std::uint16_t>(words_.back() & 0xFFFF);
    words_.resize(at);
    key_count_ -= group_size_;
    if (group_size_ == 1) add_key(key, mark_line_);
    return;
  }
  words_[at] = word::group | group_size_;
  last_step_ = at;
}

std::optional<ScriptStep> KeyScript::next_step(Cursor& cursor) const {
  if (cursor.word >= words_.size() || cursor.word == group_at_) return std::nullopt;
  const std::uint32_t w = words_[cursor.word];
  const std::uint32_t count = w & word::count_mask;
  const std::size_t keys_at = (cursor.word + 1) * 2;
  switch (w & word::kind_mask) {
    case word::snaps:
      ++cursor.word;
      return ScriptStep{ScriptStep::Kind::snap, count, 0};
    case word::group:
      cursor.word += 1 + (count + 1) / 2;
      return ScriptStep{ScriptStep::Kind::keys, count, keys_at};
    case word::one_key:
      return ScriptStep{ScriptStep::Kind::keys, 1, cursor.word++ * 2};
    default: {
      const ScriptStep step{ScriptStep::Kind::keys, 1, keys_at + cursor.key};
      if (++cursor.key == count) cursor = {cursor.word + 1 + (count + 1) / 2, 0};
      return step;
    }
  }
}

// `at` counts half-words.
std::uint16_t KeyScript::key(const ScriptStep& step, std::uint32_t i) const {
  const std::size_t half = step.at + i;
  const std::uint32_t w = words_[half / 2];
  return static_cast<std::uint16_t>(half % 2 ? w >> 16 : w & 0xFFFF);
}

KeyScript::Mark KeyScript::mark() const {
  return {words_.size(),
          key_count_,
          snap_count_,
          last_step_,
          last_step_ == none ? 0 : words_[last_step_],
          words_.empty() ? 0 : words_.back(),
          places_.size(),
          sources_.size(),
          mark_key_,
          mark_line_};
}

// Only the words after the mark, the last step's count and the last word's
// second key can have changed since.
void KeyScript::roll_back(const Mark& mark) {
  words_.resize(mark.words);
  key_count_ = mark.keys;
  snap_count_ = mark.snaps;
  if (!words_.empty()) words_.back() = mark.last_word;
  last_step_ = mark.last_step;
  if (last_step_ != none) words_[last_step_] = mark.last_step_word;
  group_at_ = none;
  group_size_ = 0;
  places_.resize(mark.places);
  sources_.resize(mark.sources);
  mark_key_ = mark.mark_key;
  mark_line_ = mark.mark_line;
}

// One script text, parsed as it comes; the caller rolls back on error.
class KeyScriptParser::State {
 public:
  explicit State(KeyScript& script) : script_(script), start_(script.mark()) {
    script_.begin_source();
  }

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
    if (error_) script_.roll_back(start_);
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

  KeyScript& script_;
  const KeyScript::Mark start_;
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
