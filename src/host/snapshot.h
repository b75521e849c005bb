// Snapshots of the PC's screen, as the headless front end writes them.
#pragma once

#include <string>

#include "pc/machine.h"

namespace host {

enum class SnapshotFormat { text, json };

// Appends one snapshot of the displayed page, cursor and beep count to `out`.
//
// text: 25 lines of 80 code page 437 glyphs in UTF-8, then
//   `@ cursor R,C visible|hidden shape S,E beeps N`.
// json: one line, {"screen":[25 strings],"attr":[25 strings of 160 hex
//   digits],"cursor":{"row":R,"col":C,"start":S,"end":E,"visible":B},
//   "beeps":N,"ended":B}; `ended` marks the snapshot after input has ended.
void append_snapshot(const pc::Machine& machine, SnapshotFormat format, bool ended,
                     std::string& out);

}  // namespace host
