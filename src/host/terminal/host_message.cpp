/*
 * Holds one text with its end time, which counts only while the text is non-empty.
 */
#include "host/terminal/host_message.h"

namespace host {

void HostMessage::say(std::string_view text, Clock::time_point now) {
  text_ = text;
  until_ = now + lasting;
}

bool HostMessage::expire(Clock::time_point now) {
  // At exactly until_ the message has expired.
  if (text_.empty() || now < until_) return false;
  text_.clear();
  return true;
}

std::optional<HostMessage::Clock::time_point> HostMessage::deadline() const {
  if (text_.empty()) return std::nullopt;
  return until_;
}

}  // namespace host
