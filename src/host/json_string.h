// Text as a JSON string: the one writer of every JSON string calbrix makes
// (snapshots, recordings, the web page's calls).
#pragma once

#include <string>
#include <string_view>

namespace host {

// What the bytes of a text stand for.
enum class TextEncoding {
  // The PC's bytes: each is the character code page 437 shows for it.
  cp437,
  // Text that is UTF-8 already, such as what calbrix writes to a terminal.
  utf8,
};

// Appends `text` to `out` as a JSON string, quotes included. The rule is the
// same for both encodings: every character is written as itself in UTF-8,
// but " and \ with a backslash before them and the control characters
// U+0000-U+001F and U+007F as \u00xx (lower-case hex).
//
// cp437: 80h-FFh are the code page's letters, lines and signs (80h "Ç", C9h
//   "╔", FFh U+00A0), 01h-1Fh and 7Fh its pictures ("☺" ... "⌂") and 00h a
//   blank, as the PC's screen shows them; a PC text needs no \u escape.
// utf8: valid characters stay as they are. A byte that is no part of one
//   (a character cut short, an overlong or surrogate form, a stray
//   continuation byte) is taken as the Latin-1 character of its value,
//   \u00xx, so that the string stays valid JSON and the byte can be told.
void append_json_string(std::string_view text, TextEncoding encoding, std::string& out);

}  // namespace host
