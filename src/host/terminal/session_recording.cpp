/*
 * Turns a terminal's output and resizes into timed JSON lines, written to a file descriptor that
 * the recording owns. Nothing is written until the first size() call, which empties the file,
 * starts the clock and writes the header; output before that is dropped. Events then pass through
 * write_line(), the one place that writes to the file, while held_ carries a split character from
 * one output() to the next. The first failure sets error_, and from then on write_line() discards
 * what it is given.
 */
#include "host/terminal/session_recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "pc/utf8.h"

namespace host {

namespace {

using pc::utf8::is_continuation;
using pc::utf8::second_byte_allowed;

unsigned char byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// Whether bytes[at, at + length) is one valid UTF-8 character.
bool valid_utf8_at(std::string_view bytes, std::size_t at, std::size_t length) {
  // The caller hands over the length its lead byte announces without checking it, so this test is
  // what keeps the reads below inside the view.
  if (length == 0 || at + length > bytes.size()) return false;
  if (length == 1) return true;
  if (!second_byte_allowed(byte_at(bytes, at), byte_at(bytes, at + 1))) return false;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(byte_at(bytes, at + i))) return false;
  }
  return true;
}

void append_escaped(std::string& out, unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", code);
  out += text;
}

}  // namespace

std::string json_string_body(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      append_escaped(out, byte);
      ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
    } else if (const std::size_t length = pc::utf8::length_of(byte);
               valid_utf8_at(bytes, i, length)) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      append_escaped(out, byte);
      ++i;
    }
  }
  return out;
}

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
  // Made anew when there is no such file, so that a recording that never
  // starts can take it away again; an old file is emptied only when the
  // recording starts.
  bool created = true;
  // O_EXCL makes this fail on an existing file, so whether the file is new is learned in the same
  // step that makes it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) {
    // Saved first, because building the message may change errno.
    const int cause = errno;
    error = "cannot record to " + path + ": " + std::strerror(cause);
    return nullptr;
  }
  auto recording = std::unique_ptr<SessionRecording>(new SessionRecording(path, fd));
  recording->created_ = created;
  return recording;
}

SessionRecording::~SessionRecording() {
  // Held bytes still need the open descriptor, so this precedes the close.
  finish();
  ::close(fd_);
  // A start-up that failed before the terminal was taken: no empty file.
  if (!started_ && created_) ::unlink(path_.c_str());
}

double SessionRecording::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SessionRecording::size(int width, int height) {
  if (!started_) {
    // Set before the truncation can fail: after a failure, later calls take the resize path and
    // error_ stops their lines, and the destructor no longer removes the file.
    started_ = true;
    width_ = width;
    height_ = height;
    start_ = std::chrono::steady_clock::now();
    // What an old file held goes now, as the new recording begins.
    if (ftruncate(fd_, 0) != 0 && errno != EINVAL) {
      const int cause = errno;
      error_ = "the recording " + path_ + " stopped: " + std::strerror(cause);
      return;
    }
    const char* term = std::getenv("TERM");
    char head[96];
    std::snprintf(head, sizeof head, "{\"version\": 2, \"width\": %d, \"height\": %d, ", width,
                  height);
    write_line(std::string(head) + "\"timestamp\": " + std::to_string(std::time(nullptr)) +
               ", \"env\": {\"TERM\": \"" + json_string_body(term ? term : "") + "\"}}\n");
    return;
  }
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  char line[96];
  std::snprintf(line, sizeof line, "[%.6f, \"r\", \"%dx%d\"]\n", seconds(), width, height);
  write_line(line);
}

void SessionRecording::output(std::string_view bytes) {
  if (!started_ || bytes.empty()) return;
  held_.append(bytes);
  const std::size_t keep = incomplete_utf8_tail(held_);
  // All that is held is the start of one character, so no event is written yet; its time will be
  // that of the call that completes it.
  if (keep == held_.size()) return;
  const std::string_view whole(held_.data(), held_.size() - keep);
  char time[40];
  std::snprintf(time, sizeof time, "[%.6f, \"o\", \"", seconds());
  write_line(time + json_string_body(whole) + "\"]\n");
  // `whole` is a view into held_, so the erase has to wait until the line is written.
  held_.erase(0, held_.size() - keep);
}

void SessionRecording::finish() {
  if (!started_ || held_.empty()) return;
  char time[40];
  std::snprintf(time, sizeof time, "[%.6f, \"o\", \"", seconds());
  write_line(time + json_string_body(held_) + "\"]\n");
  held_.clear();
}

PreparedOutput SessionRecording::prepare_output(std::string_view bytes) const {
  if (!started_ || !error_.empty()) return {};
  // The descriptor is lent, not duplicated: the result is of use only while this recording lives,
  // since the destructor closes it.
  return {fd_, start_, json_string_body(bytes)};
}

void SessionRecording::write_line(const std::string& line) {
  if (!error_.empty()) return;
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      const int cause = n < 0 ? errno : ENOSPC;
      error_ = "the recording " + path_ + " stopped: " + std::strerror(cause);
      // A part of a line would leave the file unreadable: cut it off.
      if (done > 0 && ftruncate(fd_, length_) == 0) lseek(fd_, length_, SEEK_SET);
      return;
    }
  }
  // Grows only after a whole line, which makes it the offset to cut back to: with 200 here, a line
  // failing after 10 bytes leaves the file at 200.
  length_ += static_cast<long long>(line.size());
}

}  // namespace host
