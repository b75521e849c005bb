#include "picture/files/replacement_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace picture {

namespace {

std::string reason(int cause) {
  return std::strerror(cause);
}

// The directory part of `path` with its slash, "" for a bare name.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a new file gets by open(2): 0666 less the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacementFile::ReplacementFile(std::string path) : path_(std::move(path)) {
  struct stat target {};
  if (::stat(path_.c_str(), &target) != 0) target.st_mode = 0;
  if (target.st_mode != 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) error_ = reason(errno);
    return;
  }
  const std::string name = name_of(path_);
  if (name.empty() || S_ISDIR(target.st_mode)) {
    error_ = reason(EISDIR);
    return;
  }
  // Hidden while it is being written; the X's become a unique suffix.
  std::string temporary = directory_of(path_) + "." + name + ".XXXXXX";
  fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ < 0) {
    // The directory's failure (no such directory, no permission) is the
    // name's.
    error_ = reason(errno);
    return;
  }
  temporary_ = std::move(temporary);
  // A replaced file keeps its permissions; a new one gets a new file's.
  struct stat old {};
  const bool replaces = ::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  ::fchmod(fd_, replaces ? (old.st_mode & 07777) : new_file_mode());
}

ReplacementFile::~ReplacementFile() {
  discard();
}

void ReplacementFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::optional<std::string> ReplacementFile::commit() {
  if (fd_ < 0) return error_.empty() ? reason(EBADF) : error_;
  if (temporary_.empty()) {
    // A device: nothing to flush to a disk or to rename.
    const int closed = ::close(fd_);
    const int cause = errno;
    fd_ = -1;
    if (closed != 0 && cause != EINTR) return error_ = reason(cause);
    return std::nullopt;
  }
  // Written out before the rename, so that a full disk is found while the
  // old file still has the name.
  // (EINVAL: a file system that keeps nothing to flush.)
  if ((::fsync(fd_) != 0 && errno != EINVAL) || ::close(std::exchange(fd_, -1)) != 0) {
    error_ = reason(errno);
    discard();
    return error_;
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = reason(errno);
    discard();
    return error_;
  }
  temporary_.clear();
  return std::nullopt;
}

}  // namespace picture
