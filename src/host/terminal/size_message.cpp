#include "host/terminal/size_message.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace host {

std::string size_message(TerminalEncoder& encoder, int rows, int columns) {
  std::string out = encoder.clear();
  const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
  const std::array<std::string, 3> text = {
      "calbrix needs a terminal of at least 80 x 24.",
      "This one is " + size + ".",
      "Please make it larger.",
  };
  const int first_row = std::max(0, (rows - static_cast<int>(text.size())) / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    if (row >= rows) break;
    const int length = std::min(static_cast<int>(text[i].size()), columns);
    const int col = std::max(0, (columns - length) / 2);
    out += encoder.text(row, col, std::string_view(text[i]).substr(0, std::size_t(length)));
  }
  out += encoder.hide_cursor();
  return out;
}

}  // namespace host
