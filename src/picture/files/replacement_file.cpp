#include "picture/files/replacement_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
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

// The temporary names being written, for remove_unfinished_files: fixed
// arrays a signal handler can read. A slot is free, being filled, or live.
enum SlotState : int { free_slot, filling, live };
constexpr std::size_t slot_count = 8;
constexpr std::size_t name_room = 4096;
struct UnfinishedSlot {
  std::atomic<int> state{free_slot};
  std::array<char, name_room> name{};
};
std::array<UnfinishedSlot, slot_count> unfinished{};
static_assert(std::atomic<int>::is_always_lock_free);

int note_unfinished(const std::string& name) {
  if (name.size() >= name_room) return -1;
  for (std::size_t i = 0; i < slot_count; ++i) {
    int expected = free_slot;
    if (!unfinished[i].state.compare_exchange_strong(expected, filling)) continue;
    std::memcpy(unfinished[i].name.data(), name.c_str(), name.size() + 1);
    unfinished[i].state.store(live);
    return static_cast<int>(i);
  }
  return -1;
}

// After the file is renamed or removed: a signal in between unlinks a name
// that is gone, which does no harm.
void forget_unfinished(int& slot) {
  if (slot >= 0) unfinished[static_cast<std::size_t>(slot)].state.store(free_slot);
  slot = -1;
}

// The permissions a new file gets by open(2): 0666 less the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void remove_unfinished_files() noexcept {
  for (UnfinishedSlot& slot : unfinished) {
    if (slot.state.load() == live) ::unlink(slot.name.data());
  }
}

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
  // Signals wait while the file is made and noted, so that a handler
  // finds every temporary file there is.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ >= 0) slot_ = note_unfinished(temporary);
  const int cause = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = cause;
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
  forget_unfinished(slot_);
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
  forget_unfinished(slot_);
  temporary_.clear();
  return std::nullopt;
}

}  // namespace picture
