/*
 * Saves the machine's screen as a PNG named after the local second and reports the outcome as
 * text. The folder check builds its sample path with the same naming function as the saving. Its
 * answer holds only for the moment it is asked: saving does not consult it and reports its own
 * failures.
 */
#include "host/terminal/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "picture/files/output_target.h"
#include "picture/files/png_file.h"
#include "picture/raster.h"

namespace host {

namespace {

// More shots than this in one second are refused rather than searched for.
constexpr int max_attempts = 100;

}  // namespace

std::string screenshot_name(const std::tm& when, int attempt) {
  char name[64];
  // tm counts years from 1900 and months from 0: 124, 2 and 5 give 20240305.
  std::snprintf(name, sizeof name, "calbrix-%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string text = name;
  if (attempt > 1) text.append("-").append(std::to_string(attempt));
  return text + ".png";
}

std::optional<std::string> screenshot_folder_problem(const std::string& dir) {
  struct stat folder {};
  if (::stat(dir.c_str(), &folder) != 0) return std::string(std::strerror(errno));
  if (!S_ISDIR(folder.st_mode)) return std::string(std::strerror(ENOTDIR));
  // A zeroed time gives calbrix-19000100-000000.png, enough to have a path in `dir` judged;
  // nothing is written.
  std::tm any{};
  const picture::OutputTarget shot =
      picture::resolve_output((std::filesystem::path(dir) / screenshot_name(any, 1)).string());
  if (shot.kind == picture::OutputTarget::Kind::refused) return shot.error;
  // Creating an entry in a directory takes both write and search permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

std::string take_screenshot(const pc::Machine& machine, const std::string& dir, std::time_t now) {
  namespace fs = std::filesystem;
  std::tm local{};
  localtime_r(&now, &local);
  for (int attempt = 1; attempt <= max_attempts; ++attempt) {
    const std::string name = screenshot_name(local, attempt);
    const fs::path path = fs::path(dir) / name;
    std::error_code error;
    // The link itself is looked at, so a dangling one counts as taken. A failed lookup counts as
    // free, leaving write_png to report the cause.
    if (fs::exists(fs::symlink_status(path, error))) continue;
    if (const auto failure =
            picture::write_png(path.string(), raster::render(raster::screen_of(machine)))) {
      return "Screenshot not saved: " + *failure;
    }
    // The folder named too: the current one is seldom where a user looks.
    std::error_code no_matter;
    const fs::path folder = fs::absolute(fs::path(dir), no_matter).lexically_normal();
    std::string where = folder.string();
    // "." in /home/u normalises to /home/u/, which loses its slash here; the root keeps its own.
    if (where.size() > 1 && where.back() == '/') where.pop_back();
    return "Screenshot saved: " + name + " in " + where;
  }
  return "Screenshot not saved: too many in one second";
}

}  // namespace host
