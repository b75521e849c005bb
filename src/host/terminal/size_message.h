// What a terminal too small for the PC's screen shows in its place: a
// message asking for more room, centred, with the cursor hidden.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/terminal_encoder.h"

namespace host {

// The message's lines for a terminal of `rows` x `columns`, wrapped to its
// width between words: the size needed and the size there is, whole, in
// every form. Each sentence starts a line, or where that takes too many
// rows the sentences run on; where the whole message finds too few rows
// even so, a shorter one, down to the two sizes alone.
std::vector<std::string> size_message_lines(int rows, int columns, int needed_rows,
                                            int needed_columns);

// The bytes that clear a terminal of `rows` x `columns` (the encoder's
// size) and show the message.
std::string size_message(TerminalEncoder& encoder, int rows, int columns, int needed_rows,
                         int needed_columns);

}  // namespace host
