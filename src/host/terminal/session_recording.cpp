#include "host/terminal/session_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "host/json_string.h"
#include "host/terminal/asciicast.h"
#include "pc/utf8.h"

namespace host {

namespace {

using pc::utf8::is_continuation;
using pc::utf8::second_byte_allowed;

unsigned char byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::string utf8_json(std::string_view bytes) {
  std::string json;
  json.reserve(bytes.size() + bytes.size() / 4 + 2);
  append_json_string(bytes, TextEncoding::utf8, json);
  return json;
}

}  // namespace

std::size_t incomplete_utf8_tail(std::string_view bytes) {
  // A character is at most 4 bytes: its lead is among the last 3.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const std::size_t at = bytes.size() - back;
    const unsigned char lead = byte_at(bytes, at);
    // Steps back over continuation bytes to reach the lead. With E2 82 at the end, the first pass
    // skips 82 and the second finds E2, which announces 3 bytes, so 2 are reported as incomplete.
    if (is_continuation(lead)) continue;
    const std::size_t length = pc::utf8::length_of(lead);
    if (length <= back) return 0;  // complete, or no character's start
    // Only a start that can still become a valid character waits.
    if (back >= 2 && !second_byte_allowed(lead, byte_at(bytes, at + 1))) return 0;
    for (std::size_t i = 2; i < back; ++i) {
      if (!is_continuation(byte_at(bytes, at + i))) return 0;
    }
    return back;
  }
  return 0;
}

std::unique_ptr<SessionRecording> SessionRecording::open(const std::string& path,
                                                         std::string& error) {
  auto file = std::make_unique<picture::ReplacementFile>(path);
  if (file->fd() < 0) {
    error = "cannot record to " + path + ": " + file->error();
    return nullptr;
  }
  return std::unique_ptr<SessionRecording>(new SessionRecording(path, std::move(file)));
}

// The file closes with file_: a recording that never had its header takes
// its temporary file with it.
SessionRecording::~SessionRecording() {
  finish();
}

std::uint64_t SessionRecording::microseconds() const {
  const auto since = std::chrono::steady_clock::now() - start_;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

void SessionRecording::size(int width, int height) {
  if (!started_) {
    started_ = true;
    width_ = width;
    height_ = height;
    start_ = std::chrono::steady_clock::now();
    const char* term = std::getenv("TERM");
    // The old file goes only now, for a new one that is a valid recording.
    if (write_line(asciicast::header_line(width, height, std::time(nullptr), term ? term : ""))) {
      if (const auto failure = file_->put_in_place()) {
        error_ = "the recording " + path_ + " stopped: " + *failure;
      }
    }
    return;
  }
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  write_line(asciicast::event_line(microseconds(), asciicast::EventKind::resize, utf8_json(size)));
}

void SessionRecording::output(std::string_view bytes) {
  if (!started_ || bytes.empty()) return;
  held_.append(bytes);
  const std::size_t keep = incomplete_utf8_tail(held_);
  if (keep == held_.size()) return;
  const std::string_view whole(held_.data(), held_.size() - keep);
  write_line(asciicast::event_line(microseconds(), asciicast::EventKind::output, utf8_json(whole)));
  held_.erase(0, held_.size() - keep);
}

void SessionRecording::finish() {
  if (!started_ || held_.empty()) return;
  write_line(asciicast::event_line(microseconds(), asciicast::EventKind::output, utf8_json(held_)));
  held_.clear();
}

PreparedOutput SessionRecording::prepare_output(std::string_view bytes) const {
  if (!started_ || !error_.empty()) return {};
  return {file_->fd(), start_, utf8_json(bytes)};
}

bool SessionRecording::write_line(const std::string& line) {
  if (!error_.empty()) return false;
  const int fd = file_->fd();
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      const int cause = n < 0 ? errno : ENOSPC;
      error_ = "the recording " + path_ + " stopped: " + std::strerror(cause);
      // A part of a line would leave the file unreadable: cut it off. Only
      // in a file of calbrix's own, which starts with the recording.
      if (done > 0 && file_->replaces() && ftruncate(fd, length_) == 0) {
        lseek(fd, length_, SEEK_SET);
      }
      return false;
    }
  }
  length_ += static_cast<long long>(line.size());
  return true;
}

}  // namespace host
