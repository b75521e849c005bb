// A file that takes the place of another only once it is whole, by the rule
// of output_target.h for what a name is. A regular file's bytes (or a new
// one's) go to a new file under a temporary name in the same directory,
// which is flushed to the disk and renamed over the name when the writer is
// done: a write that fails (disk full, the file-size limit) leaves whatever
// had the name as it was, and no part of the new file anywhere. A link to
// the file stays and leads to the new one.
//
// A name that is a device, a FIFO or a socket (/dev/full, a named pipe), or
// a descriptor (/dev/stdout, /dev/fd/N), is written into directly: it is
// not a file to replace.
#pragma once

#include <optional>
#include <string>

namespace picture {

// Removes the temporary files of the replacements still being written. Only
// async-signal-safe calls: for a handler of a signal that ends the process,
// which leaves no destructor to run. (A name too long for the table's room,
// or more files at once than it holds, is not removed.)
void remove_unfinished_files() noexcept;

// Called with the name before an open waits for a program to read a FIFO
// that none reads yet, so that the wait can be said; by default nothing is.
using WaitNotice = void (*)(const std::string& name);
void set_wait_notice(WaitNotice notice);

class ReplacementFile {
 public:
  // Opens the temporary file (or the device). On failure fd() is -1 and
  // error() says why.
  explicit ReplacementFile(std::string path);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Without a commit, the temporary file is removed.
  ~ReplacementFile();

  int fd() const { return fd_; }
  // The reason for the first failure (the system's strerror, or why the
  // name is refused), or empty.
  const std::string& error() const { return error_; }
  // Whether it writes a file of its own (and replaces the name), not into
  // a device or a descriptor.
  bool replaces() const { return replaces_; }

  // Flushes the file to the disk, closes it and puts it in the path's
  // place. Returns the reason when that fails (the old file then stays), or
  // nothing.
  std::optional<std::string> commit();

  // Flushes what is written so far and puts the file in the path's place
  // now, leaving it open for more: for a file that is whole after every
  // write (a recording). A commit later only closes it.
  std::optional<std::string> put_in_place();

 private:
  void open_into(const std::string& path, int descriptor);
  void discard();
  std::optional<std::string> fail(int cause);

  std::string path_;       // the name as given, for messages
  std::string entry_;      // the directory entry that is replaced
  std::string temporary_;  // empty when writing into a device, or placed
  bool replaces_ = false;
  int slot_ = -1;  // its place among the unfinished files, or -1
  int fd_ = -1;
  std::string error_;
};

}  // namespace picture
