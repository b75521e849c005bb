#include "host/terminal/size_message.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace host {

namespace {

// Joins the words of a size, so that no line breaks inside it.
constexpr char unbreakable = '\x1F';

std::string size_text(int columns, int rows, std::string_view between) {
  std::string text = std::to_string(columns);
  // " x " between 80 and 25 gives one seven-character word.
  for (char c : between) text += c == ' ' ? unbreakable : c;
  return text + std::to_string(rows);
}

// `text` in lines of at most `width` characters, broken at blanks; a word
// longer than a line is cut where the line ends.
std::vector<std::string> wrapped(std::string_view text, int width) {
  std::vector<std::string> lines;
  // At least 1, since with no room the cutting loop below would never shorten the word.
  const auto room = static_cast<std::size_t>(std::max(1, width));
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() <= room) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // With room for 5, a size of 80 x 25 is cut into "80 x " and "25"; the remainder starts the
    // next line and may be joined by later words.
    while (word.size() > room) {
      lines.emplace_back(word.substr(0, room));
      word.remove_prefix(room);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& l : lines) std::replace(l.begin(), l.end(), unbreakable, ' ');
  return lines;
}

}  // namespace

std::vector<std::string> size_message_lines(int rows, int columns, int needed_rows,
                                            int needed_columns) {
  const std::string needed = size_text(needed_columns, needed_rows, " x ");
  const std::string here = size_text(columns, rows, " x ");
  // Longest first.
  const std::array<std::vector<std::string>, 4> forms = {{
      {"calbrix needs a terminal of at least " + needed + ".", "This one is " + here + ".",
       "Please make it larger."},
      {"calbrix needs " + needed + ".", "This one is " + here + "."},
      {"Needs " + needed + ", has " + here + "."},
      {size_text(needed_columns, needed_rows, "x") + " " + size_text(columns, rows, "x")},
  }};
  // Each form with its sentences on lines of their own, then run together.
  std::vector<std::string> lines;
  // For 80 x 25 needed on 20 columns by 3 rows, the first form takes 6 lines, or 5 run together;
  // the second takes 3 and is used. If no form fits, the last one's lines are returned although
  // they exceed the rows.
  for (const std::vector<std::string>& form : forms) {
    lines.clear();
    std::string together;
    for (const std::string& sentence : form) {
      for (std::string& line : wrapped(sentence, columns)) lines.push_back(std::move(line));
      together += (together.empty() ? "" : " ") + sentence;
    }
    if (static_cast<int>(lines.size()) <= rows) break;
    lines = wrapped(together, columns);
    if (static_cast<int>(lines.size()) <= rows) break;
  }
  return lines;
}

std::string size_message(TerminalEncoder& encoder, int rows, int columns, int needed_rows,
                         int needed_columns) {
  std::string out = encoder.clear();
  const std::vector<std::string> lines =
      size_message_lines(rows, columns, needed_rows, needed_columns);
  // Three lines on 24 rows start at row 10; more lines than rows would give a negative start,
  // hence the 0.
  const int first_row = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    if (row >= rows) break;
    const int length = std::min(static_cast<int>(lines[i].size()), columns);
    const int col = std::max(0, (columns - length) / 2);
    // text() cuts at the encoder's own width and updates its cursor state, so the pieces must be
    // sent in the order they are made.
    out += encoder.text(row, col, lines[i]);
  }
  out += encoder.hide_cursor();
  return out;
}

}  // namespace host
