// Text as a JSON string, for the snapshots and the web page's calls.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Appends `text` to `out` as a JSON string: printable ASCII as it is, quote
// and backslash escaped, every other byte as \u00XX, so the result is valid
// JSON whatever the bytes.
void append_json_string(std::string_view text, std::string& out);

}  // namespace host
