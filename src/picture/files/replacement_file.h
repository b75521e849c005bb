// A file that takes the place of another only once it is whole. Its bytes
// go to a new file under a temporary name in the same directory, which is
// flushed to the disk and renamed over the name when the writer is done: a
// write that fails (disk full, the file-size limit) leaves whatever had the
// name as it was, and no part of the new file anywhere. A symbolic link at
// the name is replaced by the file, never followed.
//
// A name that is a device, a pipe or a socket (/dev/full, /dev/stdout, a
// FIFO), itself or through a link, is written into directly: it is not a
// file to replace.
#pragma once

#include <optional>
#include <string>

namespace picture {

// Removes the temporary files of the replacements still being written. Only
// async-signal-safe calls: for a handler of a signal that ends the process,
// which leaves no destructor to run. (A name too long for the table's room,
// or more files at once than it holds, is not removed.)
void remove_unfinished_files() noexcept;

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
  // The system's reason (strerror) for the first failure, or empty.
  const std::string& error() const { return error_; }

  // Flushes the file to the disk, closes it and puts it in the path's
  // place. Returns the system's reason when that fails (the old file then
  // stays), or nothing.
  std::optional<std::string> commit();

 private:
  void discard();

  std::string path_;
  std::string temporary_;  // empty when writing into a device
  int slot_ = -1;          // its place among the unfinished files, or -1
  int fd_ = -1;
  std::string error_;
};

}  // namespace picture
