// The floor for a program's start-up to its first frame and for what it
// keeps resident: a statically linked program (no loader, no libraries to
// map or bind) that writes a file's bytes to standard output in one write
// and exits, or with --wait reads standard input to its end first.
// scripts/bench starts it on the same pty as calbrix, with the bytes of
// calbrix's first frame.
//
//   calbrix_static_writer [--wait] FILE
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstring>

int main(int argc, char** argv) {
  const bool wait = argc == 3 && std::strcmp(argv[1], "--wait") == 0;
  if (argc != (wait ? 3 : 2)) return 2;
  const int fd = open(argv[argc - 1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 2;
  static std::array<char, 1 << 16> bytes;
  std::size_t size = 0;
  for (ssize_t n;
       size < bytes.size() && (n = read(fd, bytes.data() + size, bytes.size() - size)) > 0;)
    size += static_cast<std::size_t>(n);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, size - done);
    if (n <= 0) return 1;
    done += static_cast<std::size_t>(n);
  }
  while (wait && read(STDIN_FILENO, bytes.data(), bytes.size()) > 0) {
  }
  return 0;
}
