#include "app/output_files.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "host/headless/pictures/snapshot_pictures.h"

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

// An output's name as the directory entry it replaces: the directory
// normalised, the last component kept as it stands, for a link or a second
// hard link at the name is replaced, not written through.
std::string entry(const std::string& name) {
  const fs::path path(name);
  const fs::path last = path.filename();
  if (last.empty() || last == "." || last == "..") return normal(name);
  const fs::path folder = path.parent_path();
  return (fs::path(normal(folder.empty() ? std::string(".") : folder.string())) / last).string();
}

// Whether the name is a device, a pipe or a socket (itself or through a
// link): written into, so two names of it are one output.
bool written_into(const std::string& name) {
  std::error_code error;
  const fs::file_status status = fs::status(name, error);
  return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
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

}  // namespace

bool name_the_same_file(const OutputName& a, const OutputName& b) {
  if (a.name.empty() || b.name.empty()) return false;  // refused on their own
  if ((a.input && a.name == "-") || (b.input && b.name == "-")) return false;
  const std::optional<NumberedName> pattern_a = a.png_pattern ? numbered(a.name) : std::nullopt;
  const std::optional<NumberedName> pattern_b = b.png_pattern ? numbered(b.name) : std::nullopt;
  if (pattern_a && pattern_b) return false;  // only --png takes a pattern
  const auto as_file = [](const OutputName& name) {
    return name.input ? normal(plain(name)) : entry(plain(name));
  };
  if (pattern_a) return pattern_names(*pattern_a, as_file(b));
  if (pattern_b) return pattern_names(*pattern_b, as_file(a));
  const std::string name_a = plain(a), name_b = plain(b);
  if (as_file(a) == as_file(b)) return true;
  // Two outputs replace their names, links and all: other entries are other
  // files, unless both are one device written into.
  if (!a.input && !b.input && (!written_into(name_a) || !written_into(name_b))) return false;
  // The script is read through its links and hard links.
  std::error_code error;
  return fs::equivalent(name_a, name_b, error) && !error;
}

}  // namespace app
