/*
 * Looks at what the path itself is before deleting, and ignores file-system errors.
 */
#include "picture/files/discard_file.h"

#include <filesystem>
#include <system_error>

namespace picture {

void discard_file(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link to a regular file stays too.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    std::filesystem::remove(path, error);
  }
}

}  // namespace picture
