#include "app/output_files.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/headless/pictures/snapshot_pictures.h"
#include "picture/files/output_target.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The name made absolute, its links and dot components resolved as far as
// the directories exist.
std::string normal(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  if (error) return name;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return (error ? path.lexically_normal() : canonical).string();
}

// A name as the directory entry it stands for, the directory normalised,
// the last component kept as it stands: for a name that cannot be
// resolved (its directory is not there yet), compared by its text.
std::string entry(const std::string& name) {
  const fs::path path(name);
  const fs::path last = path.filename();
  if (last.empty() || last == "." || last == "..") return normal(name);
  const fs::path folder = path.parent_path();
  return (fs::path(normal(folder.empty() ? std::string(".") : folder.string())) / last).string();
}

// What a name is as calbrix writes or reads it.
struct Identity {
  std::string entry;  // the entry replaced, or the file read; "" for none
  std::optional<std::pair<dev_t, ino_t>> inode;  // the file there now
  bool written_into = false;                     // a device or a descriptor
};

std::optional<std::pair<dev_t, ino_t>> inode_of(const struct stat& there) {
  // /dev/null takes any number of outputs.
  if (S_ISCHR(there.st_mode) && major(there.st_rdev) == 1 && minor(there.st_rdev) == 3) {
    return std::nullopt;
  }
  return std::pair{there.st_dev, there.st_ino};
}

std::optional<std::pair<dev_t, ino_t>> inode_at(const std::string& path) {
  struct stat there {};
  if (::stat(path.c_str(), &there) != 0) return std::nullopt;
  return inode_of(there);
}

Identity output_identity(const std::string& name) {
  const picture::OutputTarget target = picture::resolve_output(name);
  Identity identity;
  switch (target.kind) {
    case picture::OutputTarget::Kind::replace:
      identity.entry = target.path;
      if (target.exists) identity.inode = inode_at(target.path);
      break;
    case picture::OutputTarget::Kind::write_into:
      identity.written_into = true;
      if (target.descriptor >= 0) {
        struct stat there {};
        if (::fstat(target.descriptor, &there) == 0) identity.inode = inode_of(there);
      } else {
        identity.inode = inode_at(target.path);
      }
      break;
    case picture::OutputTarget::Kind::refused:
      identity.entry = entry(name);
      break;
  }
  return identity;
}

// A pattern's text before and after the snap's number, normalised as a name
// is: a character no name holds marks where the number stands.
struct NumberedName {
  host::PngPattern pattern;
  std::string before, after;
};

std::optional<NumberedName> numbered(const std::string& text) {
  const auto parsed = host::parse_png_pattern(text, 1);
  if (!parsed.pattern || !parsed.pattern->numbered) return std::nullopt;
  constexpr char marker = '\x01';
  const std::string whole = normal(parsed.pattern->before + marker + parsed.pattern->after);
  const std::size_t at = whole.find(marker);
  if (at == std::string::npos) return std::nullopt;
  NumberedName result{*parsed.pattern, whole.substr(0, at), whole.substr(at + 1)};
  result.pattern.before.clear();
  result.pattern.after.clear();
  return result;
}

// Whether the pattern gives `name` for some snap's number.
bool pattern_names(const NumberedName& pattern, const std::string& name) {
  if (name.size() <= pattern.before.size() + pattern.after.size() ||
      !name.starts_with(pattern.before) || !name.ends_with(pattern.after)) {
    return false;
  }
  const std::string digits = name.substr(
      pattern.before.size(), name.size() - pattern.before.size() - pattern.after.size());
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int number = std::stoi(digits);
  return number >= 1 && pattern.pattern.name(number) == digits;
}

// A name as the file it stands for: a pattern's name when it has no %d.
std::string plain(const OutputName& name) {
  if (name.png_pattern) {
    const auto parsed = host::parse_png_pattern(name.name, 1);
    if (parsed.pattern && !parsed.pattern->numbered) return parsed.pattern->name(1);
  }
  return name.name;
}

Identity identity_of(const OutputName& name) {
  if (!name.input) return output_identity(plain(name));
  return {normal(name.name), inode_at(name.name), false};
}

}  // namespace

bool name_the_same_file(const OutputName& a, const OutputName& b) {
  if (a.name.empty() || b.name.empty()) return false;  // refused on their own
  if ((a.input && a.name == "-") || (b.input && b.name == "-")) return false;
  const std::optional<NumberedName> pattern_a = a.png_pattern ? numbered(a.name) : std::nullopt;
  const std::optional<NumberedName> pattern_b = b.png_pattern ? numbered(b.name) : std::nullopt;
  if (pattern_a && pattern_b) return false;  // only --png takes a pattern
  if (pattern_a || pattern_b) {
    const NumberedName& pattern = pattern_a ? *pattern_a : *pattern_b;
    const OutputName& other = pattern_a ? b : a;
    // The other name as it stands and as it is written, through its links.
    const Identity identity = identity_of(other);
    return pattern_names(pattern, other.input ? normal(other.name) : entry(plain(other))) ||
           (!identity.entry.empty() && pattern_names(pattern, identity.entry));
  }
  const Identity one = identity_of(a), two = identity_of(b);
  if (!one.entry.empty() && one.entry == two.entry) return true;
  if (!one.inode || one.inode != two.inode) return false;
  // One file under two entries: a device or descriptor written twice, or
  // the script overwritten; two outputs replace their own entries.
  return one.written_into || two.written_into || a.input || b.input;
}

bool names_standard_output(const OutputName& output) {
  struct stat out {};
  if (output.name.empty() || output.input || (output.png_pattern && numbered(output.name)) ||
      ::fstat(STDOUT_FILENO, &out) != 0) {
    return false;
  }
  const auto standard = inode_of(out);
  return standard && output_identity(plain(output)).inode == standard;
}

}  // namespace app
