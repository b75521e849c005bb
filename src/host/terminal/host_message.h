// A short message of the terminal front end's own (a hint, a note that a
// file was written), shown outside the PC's screen for a few seconds: on the
// key bar below it, or in the terminal's title where there is no room for a
// bar. It never touches the PC's cells.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class HostMessage {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough to be read twice, short enough not to stand in the way.
  static constexpr std::chrono::seconds lasting{4};

  // `text` (plain, printable; UTF-8 where the locale shows it) from `now` on
  // for `lasting`; a message said again starts its time anew.
  void say(std::string_view text, Clock::time_point now);
  // Forgets the message once its time is up; true when that changed what
  // is said.
  bool expire(Clock::time_point now);
  // What is said now; empty for nothing.
  const std::string& text() const { return text_; }
  // When the message's time is up, while there is one.
  std::optional<Clock::time_point> deadline() const;

 private:
  std::string text_;
  Clock::time_point until_{};
};

}  // namespace host
