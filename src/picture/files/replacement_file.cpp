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
#include <string_view>
#include <utility>

#include "picture/files/output_target.h"

namespace picture {

namespace {

std::string reason(int cause) {
  return std::strerror(cause);
}

// A hidden name beside `entry` for its new file, the X's to become a unique
// suffix: ".NAME.XXXXXX", NAME cut short (at a character's start) where
// the whole would be longer than the directory's names may be.
std::string temporary_name(const std::string& entry) {
  const std::size_t slash = entry.rfind('/');
  const std::string folder = entry.substr(0, slash + 1);
  std::string name = entry.substr(slash + 1);
  constexpr std::string_view suffix = ".XXXXXX";
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t room = static_cast<std::size_t>(longest > 0 ? longest : 255);
  if (1 + name.size() + suffix.size() > room) {
    std::size_t keep = room - 1 - suffix.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(keep);
  }
  return folder + "." + name + std::string(suffix);
}

WaitNotice wait_notice = nullptr;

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

void set_wait_notice(WaitNotice notice) {
  wait_notice = notice;
}

void remove_unfinished_files() noexcept {
  for (UnfinishedSlot& slot : unfinished) {
    if (slot.state.load() == live) ::unlink(slot.name.data());
  }
}

ReplacementFile::ReplacementFile(std::string path) : path_(std::move(path)) {
  const OutputTarget target = resolve_output(path_);
  if (target.kind == OutputTarget::Kind::refused) {
    error_ = target.error;
    return;
  }
  if (target.kind == OutputTarget::Kind::write_into) {
    open_into(target.path, target.descriptor);
    return;
  }
  entry_ = target.path;
  replaces_ = true;
  std::string temporary = temporary_name(entry_);
  // Signals wait while the file is made and noted, so that a handler
  // finds every temporary file there is.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ >= 0) slot_ = note_unfinished(temporary);
  const int cause = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd_ < 0) {
    // The directory's failure (no permission, a read-only disk) is the
    // name's.
    error_ = reason(cause);
    return;
  }
  temporary_ = std::move(temporary);
  // A replaced file keeps its owner and group where calbrix may give them
  // (root may; anyone else keeps the file as their own), and its
  // permissions; a new one gets a new file's.
  struct stat old {};
  const bool had_file = target.exists && ::stat(entry_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (had_file) {
    [[maybe_unused]] const int given = ::fchown(fd_, old.st_uid, old.st_gid);
  }
  ::fchmod(fd_, had_file ? (old.st_mode & 07777) : new_file_mode());
}

// A descriptor of calbrix's own is taken as it is (its offset, its
// O_APPEND); anything else is opened without being made or emptied. A FIFO
// that no program reads yet would hold the open: that is said first.
void ReplacementFile::open_into(const std::string& path, int descriptor) {
  if (descriptor >= 0) {
    fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) error_ = reason(errno);
    return;
  }
  constexpr int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  fd_ = ::open(path.c_str(), flags | O_NONBLOCK);
  if (fd_ < 0 && errno == ENXIO) {
    struct stat there {};
    if (::stat(path.c_str(), &there) == 0 && S_ISFIFO(there.st_mode)) {
      if (wait_notice) wait_notice(path_);
      do {
        fd_ = ::open(path.c_str(), flags);
      } while (fd_ < 0 && errno == EINTR);
    } else {
      errno = ENXIO;
    }
  }
  if (fd_ < 0) {
    error_ = reason(errno);
    return;
  }
  // Writes wait for a slow reader, as they would have without the flag.
  const int status = ::fcntl(fd_, F_GETFL);
  if (status >= 0) ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK);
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

std::optional<std::string> ReplacementFile::fail(int cause) {
  error_ = reason(cause);
  discard();
  return error_;
}

std::optional<std::string> ReplacementFile::commit() {
  if (fd_ < 0) return error_.empty() ? reason(EBADF) : error_;
  if (temporary_.empty()) {
    // A device, or a file put in place already: nothing more to rename.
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
    return fail(errno);
  }
  if (::rename(temporary_.c_str(), entry_.c_str()) != 0) return fail(errno);
  forget_unfinished(slot_);
  temporary_.clear();
  return std::nullopt;
}

std::optional<std::string> ReplacementFile::put_in_place() {
  if (fd_ < 0) return error_.empty() ? reason(EBADF) : error_;
  if (temporary_.empty()) return std::nullopt;
  if ((::fsync(fd_) != 0 && errno != EINVAL) || ::rename(temporary_.c_str(), entry_.c_str()) != 0) {
    return fail(errno);
  }
  forget_unfinished(slot_);
  temporary_.clear();
  return std::nullopt;
}

}  // namespace picture
