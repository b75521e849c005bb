// Pasted keys with the numbers among them read as people write them
// (read_pasted_number): each word of the paste waits for its end (white
// space, or the end of the paste), then goes on as the digits it means in
// the calculator's current base, refused with a notice, or as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace host {

class PastedNumbers {
 public:
  // `current_base`: the calculator's base now (16, 10 or 8); without it,
  // every word goes on as it was.
  explicit PastedNumbers(std::function<int()> current_base = {})
      : current_base_(std::move(current_base)) {}

  // The next pasted keys; the keys to type come out in `out`.
  void add(std::span<const std::uint16_t> keys, std::vector<std::uint16_t>& out);
  // The paste has ended: its last word.
  void end(std::vector<std::uint16_t>& out);
  // What the user is to be told, since the last call.
  std::vector<std::string> take_notices();

 private:
  // Longer words are no numbers: they go on as they are, unread.
  static constexpr std::size_t max_word = 64;
  void end_word(std::vector<std::uint16_t>& out);

  std::function<int()> current_base_;
  std::string word_;                      // the word's characters
  std::vector<std::uint16_t> word_keys_;  // and its keys
  bool too_long_ = false;
  std::vector<std::string> notices_;
};

}  // namespace host
