/*
 * Holds the pasted keys of a word until white space or the end of the paste shows where it stops,
 * then reads the word in the base that holds at that moment. A word may span several add() calls,
 * so end() must follow the last one, or its final keys stay held. Notices gather until
 * take_notices() empties them.
 */
#include "host/core/pasted_numbers.h"

#include <utility>

#include "host/core/pasted_number.h"
#include "pc/keyboard_codes.h"

namespace host {

namespace {

// White space ends a word: Space, Tab and Enter (a line end).
bool ends_word(std::uint16_t key) {
  const auto ch = pc::key::ascii_of(key);
  return ch == ' ' || ch == '\t' || ch == '\r';
}

}  // namespace

void PastedNumbers::add(std::span<const std::uint16_t> keys, std::vector<std::uint16_t>& out) {
  for (const std::uint16_t key : keys) {
    if (!current_base_) {
      out.push_back(key);
    } else if (ends_word(key)) {
      end_word(out);
      out.push_back(key);
    } else if (too_long_) {
      out.push_back(key);
    } else {
      word_ += static_cast<char>(pc::key::ascii_of(key));
      word_keys_.push_back(key);
      if (word_.size() > max_word) {
        out.insert(out.end(), word_keys_.begin(), word_keys_.end());
        word_.clear();
        word_keys_.clear();
        too_long_ = true;
      }
    }
  }
}

void PastedNumbers::end(std::vector<std::uint16_t>& out) {
  end_word(out);
}

std::vector<std::string> PastedNumbers::take_notices() {
  return std::exchange(notices_, {});
}

void PastedNumbers::end_word(std::vector<std::uint16_t>& out) {
  // Cleared before the early return: an overlong word leaves word_ empty, and a flag still set
  // would let the words after it through unread.
  too_long_ = false;
  if (word_.empty()) return;
  const std::optional<PastedNumber> number = read_pasted_number(word_, current_base_());
  if (!number) {
    out.insert(out.end(), word_keys_.begin(), word_keys_.end());
  } else {
    for (const char c : number->digits) {
      if (const auto key = pc::key::for_char(static_cast<unsigned char>(c))) out.push_back(*key);
    }
    if (!number->notice.empty()) notices_.push_back(number->notice);
  }
  word_.clear();
  word_keys_.clear();
}

}  // namespace host
