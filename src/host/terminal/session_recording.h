// A recording of a terminal session as an asciicast v2 file (its lines:
// asciicast.h): the terminal's size at the start, then the bytes written to
// the terminal and the resizes as events.
//
// The file's name follows the rule of every name calbrix writes
// (picture/files/output_target.h): a regular file, through its links, is
// replaced by a new one that takes its name once it holds the header, and
// is written in place from then on; a device or a FIFO is written into.
// Every line goes to the file in one write of its own, and a write that
// fails is cut off again, so the file holds whole lines and is a valid
// recording whenever and however calbrix ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "picture/files/replacement_file.h"

namespace host {

// One output event made ready for a crash handler, which may neither
// allocate nor format a number with the C library: the recording's file,
// its start, and the bytes as a JSON string (UTF-8 text, quotes included).
// fd is -1 when nothing is recorded.
struct PreparedOutput {
  int fd = -1;
  std::chrono::steady_clock::time_point start{};
  std::string json;
};

class SessionRecording {
 public:
  // Opens the file, under a temporary name beside an old one. The old file
  // keeps its name until the recording has its header (the first size());
  // a recording that never starts, or whose header cannot be written,
  // leaves it as it was and nothing else. Null, with the reason in
  // `error`, when it cannot be opened.
  static std::unique_ptr<SessionRecording> open(const std::string& path, std::string& error);
  SessionRecording(const SessionRecording&) = delete;
  SessionRecording& operator=(const SessionRecording&) = delete;
  ~SessionRecording();

  // The terminal's size: the first call writes the header, later ones a
  // resize event when the size has changed.
  void size(int width, int height);
  // Bytes the terminal has taken. A UTF-8 character cut by the end of a
  // write waits for the rest, so every event holds whole characters.
  void output(std::string_view bytes);
  // Writes what is still held back. The file stays open.
  void finish();
  // `bytes` made ready to be written as the last output event by someone
  // else (the crash restore); nothing is written now.
  PreparedOutput prepare_output(std::string_view bytes) const;

  // Why recording stopped (a write failed: disk full), or empty.
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  SessionRecording(std::string path, std::unique_ptr<picture::ReplacementFile> file)
      : path_(std::move(path)), file_(std::move(file)) {}
  bool write_line(const std::string& line);
  std::uint64_t microseconds() const;  // since the start

  std::string path_;
  std::unique_ptr<picture::ReplacementFile> file_;
  long long length_ = 0;  // bytes of whole lines in the file
  bool started_ = false;
  int width_ = 0, height_ = 0;
  std::chrono::steady_clock::time_point start_{};
  std::string held_;  // the start of a UTF-8 character cut by a write's end
  std::string error_;
};

// How many bytes at the end of `bytes` begin a UTF-8 character that is not
// complete yet (0 to 3).
std::size_t incomplete_utf8_tail(std::string_view bytes);

}  // namespace host
