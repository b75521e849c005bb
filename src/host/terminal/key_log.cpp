/*
 * Turns a session's keys, piece by piece, into script text and appends it to a replacement file.
 * The empty file is put in place before the object is handed out; write_new then runs as often as
 * keys arrive, and finish comes last. The first error is kept and stops later writes.
 */
#include "host/terminal/key_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "host/key_notation/session_script.h"

namespace host {

std::unique_ptr<KeyLog> KeyLog::open(const std::string& path, std::string& error) {
  auto file = std::make_unique<picture::ReplacementFile>(path);
  if (file->fd() < 0) {
    error = "--keylog " + path + ": " + file->error();
    return nullptr;
  }
  // An empty script is a whole one: the name is the log's from the start.
  if (const auto failure = file->put_in_place()) {
    error = "--keylog " + path + ": " + *failure;
    return nullptr;
  }
  return std::unique_ptr<KeyLog>(new KeyLog(std::move(file)));
}

void KeyLog::write_new(const SessionLog& log) {
  if (!error_.empty() || written_ >= log.keys().size()) return;
  const std::span<const std::uint16_t> keys(log.keys().begin() + std::ptrdiff_t(written_),
                                            log.keys().end());
  const std::vector<bool> together(log.together().begin() + std::ptrdiff_t(written_),
                                   log.together().end());
  // Counted before the text is made or written, so keys that give no text, or whose write fails,
  // are not taken up again.
  written_ = log.keys().size();
  std::string text = session_script(keys, together);
  if (text.empty()) return;
  if (any_) text.insert(text.begin(), ' ');
  any_ = true;
  write(text);
}

void KeyLog::finish() {
  if (error_.empty() && any_) write("\n");
  if (const auto failure = file_->commit(); failure && error_.empty()) error_ = *failure;
}

void KeyLog::write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(file_->fd(), text.data() + done, text.size() - done);
    // A signal that came before a byte went out is no failure: the same rest is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = std::string("the key log could not be written: ") + std::strerror(errno);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace host
