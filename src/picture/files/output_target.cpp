#include "picture/files/output_target.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace picture {

namespace {

// As many links as the kernel follows in one lookup (its ELOOP limit).
constexpr int max_links = 40;

OutputTarget refused(std::string why) {
  OutputTarget target;
  target.error = std::move(why);
  return target;
}

OutputTarget refused_by(int cause) {
  return refused(std::strerror(cause));
}

// `path` made absolute with every link and dot resolved; it must exist.
std::optional<std::string> canonical(const std::string& path) {
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr),
                                                          &::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool is_under(std::string_view path, std::string_view folder) {
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The kernel's own file systems, whose entries are no files to make.
bool on_kernel_file_system(const std::string& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
}

// A folder of /proc that lists a process's descriptors: /proc/PID/fd or
// /proc/PID/task/TID/fd (canonical: /proc/self is a link to /proc/PID).
// Returns whether it is this process's own.
std::optional<bool> descriptor_folder(std::string_view folder) {
  if (!folder.starts_with("/proc/") || !folder.ends_with("/fd")) return std::nullopt;
  std::string_view middle = folder.substr(6, folder.size() - 6 - 3);
  const std::size_t slash = middle.find('/');
  const std::string_view pid = middle.substr(0, slash);
  if (!all_digits(pid)) return std::nullopt;
  if (slash != std::string_view::npos) {
    const std::string_view rest = middle.substr(slash);
    if (!rest.starts_with("/task/") || !all_digits(rest.substr(6))) return std::nullopt;
  }
  return pid == std::to_string(::getpid());
}

// /dev holds devices: a file is neither made nor replaced there, apart from
// /dev/shm, the shared memory that programs keep files in.
bool device_folder(const std::string& folder) {
  return is_under(folder, "/dev") && !is_under(folder, "/dev/shm");
}

// The entry `name` in its folder, `folder` canonical, once the links before
// it have been followed: `followed` says whether it was reached by a link.
struct Step {
  std::optional<OutputTarget> target;  // what it is, or nothing: a link to follow
  std::string next;                    // the link's target, resolved from `folder`
};

Step look_at(const std::string& folder, const std::string& name, bool followed,
             const std::string& link_name) {
  const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
  if (on_kernel_file_system(folder)) {
    const std::optional<bool> own = descriptor_folder(folder);
    if (!own) return {refused("calbrix writes no file in /proc or /sys"), {}};
    if (!all_digits(name)) return {refused_by(ENOENT), {}};
    OutputTarget target;
    target.kind = OutputTarget::Kind::write_into;
    target.path = path;
    if (*own) {
      const int fd = std::atoi(name.c_str());
      if (name.size() > 9 || ::fcntl(fd, F_GETFD) < 0) {
        return {refused("descriptor " + name + " is not open"), {}};
      }
      target.descriptor = fd;
    } else {
      struct stat there {};
      if (::lstat(path.c_str(), &there) != 0) return {refused_by(errno), {}};
    }
    return {target, {}};
  }
  struct stat there {};
  if (::lstat(path.c_str(), &there) != 0) {
    const int cause = errno;
    if (cause != ENOENT) return {refused_by(cause), {}};
    if (followed) return {refused("a link to " + link_name + ", which is not there"), {}};
    if (device_folder(folder)) return {refused("calbrix makes no file in /dev"), {}};
    OutputTarget target;
    target.kind = OutputTarget::Kind::replace;
    target.path = path;
    return {target, {}};
  }
  if (S_ISLNK(there.st_mode)) {
    std::string link(static_cast<std::size_t>(there.st_size > 0 ? there.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return {refused_by(errno), {}};
    if (static_cast<std::size_t>(length) >= link.size()) return {refused_by(ENAMETOOLONG), {}};
    link.resize(static_cast<std::size_t>(length));
    if (link.empty()) return {refused_by(ENOENT), {}};
    return {std::nullopt, link.front() == '/' ? link : folder + "/" + link};
  }
  if (S_ISDIR(there.st_mode)) return {refused_by(EISDIR), {}};
  OutputTarget target;
  target.path = path;
  if (S_ISREG(there.st_mode)) {
    if (device_folder(folder)) return {refused("calbrix replaces no file in /dev"), {}};
    target.kind = OutputTarget::Kind::replace;
    target.exists = true;
  } else {
    target.kind = OutputTarget::Kind::write_into;
  }
  return {target, {}};
}

}  // namespace

OutputTarget resolve_output(const std::string& name) {
  if (name.empty()) return refused_by(ENOENT);
  std::string current = name;
  for (int links = 0; links <= max_links; ++links) {
    const std::size_t slash = current.rfind('/');
    const std::string last = slash == std::string::npos ? current : current.substr(slash + 1);
    // "dir/", "." and "..": a folder, or nothing that could become a file.
    if (last.empty() || last == "." || last == "..") {
      struct stat there {};
      if (::stat(current.c_str(), &there) != 0) return refused_by(errno);
      return refused_by(S_ISDIR(there.st_mode) ? EISDIR : ENOTDIR);
    }
    const std::string folder_name = slash == std::string::npos ? std::string(".")
                                    : slash == 0               ? std::string("/")
                                                               : current.substr(0, slash);
    const std::optional<std::string> folder = canonical(folder_name);
    if (!folder) return refused_by(errno);
    Step step = look_at(*folder, last, links > 0, current);
    if (step.target) return *step.target;
    current = std::move(step.next);
  }
  return refused_by(ELOOP);
}

}  // namespace picture
