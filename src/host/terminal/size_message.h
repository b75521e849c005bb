// What a terminal too small for the PC's screen shows in its place: a
// message asking for more room, centred, with the cursor hidden.
#pragma once

#include <string>

#include "host/terminal/terminal_encoder.h"

namespace host {

// The bytes that clear a terminal of `rows` x `columns` (the encoder's
// size) and show the message, each line cut to the width and the lines
// that find no row left out.
std::string size_message(TerminalEncoder& encoder, int rows, int columns);

}  // namespace host
