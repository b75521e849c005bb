// The terminal front end's screenshot key: F12 writes a PNG of the PC's
// screen, as a VGA or MDA monitor would show it, into a directory.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace host {

// calbrix-YYYYMMDD-HHMMSS.png for the local time `when`; a second shot in
// the same second adds -2, -3 ...
std::string screenshot_name(const std::tm& when, int attempt);

// Why F12 could write no screenshot into `dir` (it is not there, is no
// directory, may not be written, is in /dev or /proc), or nothing: for a
// --shot-dir checked before the terminal is taken.
std::optional<std::string> screenshot_folder_problem(const std::string& dir);

// Writes the screenshot into `dir` under the first free name for `now`.
// Returns the line to say on the key bar (or in the title): the file's name,
// or why it could not be written. Nothing else changes either way.
std::string take_screenshot(const pc::Machine& machine, const std::string& dir, std::time_t now);

}  // namespace host
