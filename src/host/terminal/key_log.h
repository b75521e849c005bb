// A terminal session's keys kept as a key script (--keylog): the keys as
// they reached the PC, keys that came together as a bracket group, as the
// page's Link writes them, so that `--headless --script FILE` types them
// again to the same screens.
//
// The file's name follows the rule of every name calbrix writes
// (picture/files/output_target.h). It is written as the session goes, at
// every keyboard wait with nothing pending (when no key still to come can
// join a group), each piece in one write: a crash, a signal or a lost
// terminal keeps every key typed before the last wait.
#pragma once

#include <memory>
#include <string>

#include "host/core/session_log.h"
#include "picture/files/replacement_file.h"

namespace host {

class KeyLog {
 public:
  // Null, with the reason in `error`, when the file cannot be opened.
  static std::unique_ptr<KeyLog> open(const std::string& path, std::string& error);
  KeyLog(const KeyLog&) = delete;
  KeyLog& operator=(const KeyLog&) = delete;

  // Writes the keys of `log` not written yet; call at a keyboard wait with
  // nothing pending.
  void write_new(const SessionLog& log);
  // Writes the line end and closes the file in its place.
  void finish();

  // Why the log stopped (a write failed), or empty.
  const std::string& error() const { return error_; }

 private:
  explicit KeyLog(std::unique_ptr<picture::ReplacementFile> file) : file_(std::move(file)) {}
  void write(const std::string& text);

  std::unique_ptr<picture::ReplacementFile> file_;
  std::size_t written_ = 0;  // keys of the log written so far
  bool any_ = false;         // a token written: the next needs a space
  std::string error_;
};

}  // namespace host
