/*
 * Starts a program with its standard streams attached to temporary files, polls until it ends or
 * its time is up, and returns its status and texts. The public run functions only assemble a
 * command line; run_process does the work for all of them. The files belong to TempFile objects,
 * so they are removed when the run's scope ends, after the result has been read.
 */
#include "calbrix_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

std::string temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir && *dir ? dir : "/tmp";
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // A file that is empty or cannot be opened gives an empty string, not an error.
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string calbrix_path() {
  const char* path = std::getenv("CALBRIX_BINARY");
  return path && *path ? path : CALBRIX_BINARY;
}

TempFile::TempFile(const std::string& contents) {
  std::string name = temp_dir() + "/calbrix-e2e-XXXXXX";
  // mkstemp replaces the six X characters in place, so it needs the string's own writable buffer.
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
  path_ = name;
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n <= 0) {
      close(fd);
      throw std::runtime_error("write: " + std::string(std::strerror(errno)));
    }
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

TempFile::~TempFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

namespace {

// Runs `command` (a program and its arguments). Standard output and error go
// to files rather than pipes, so that a child writing much to both can
// never block on a full pipe.
ProcessResult run_process(const std::vector<std::string>& command, const std::string& input,
                          int timeout_seconds) {
  const TempFile in(input);
  const TempFile out("");
  const TempFile err("");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.path().c_str(), O_RDONLY, 0);
  // The TempFile already exists, so there is no O_CREAT and the mode is unused.
  posix_spawn_file_actions_addopen(&actions, 1, out.path().c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);

  const std::string& program = command.front();
  std::vector<char*> argv;
  // These pointers lead into command's strings, which must stay unchanged until the spawn returns.
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns its error number directly, so errno is not consulted.
  const int spawn_error =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawn_error));
  }

  ProcessResult result;
  // The steady clock keeps the limit independent of changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  while (true) {
    // With WNOHANG the call returns 0 while the child is still running.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      // This wait blocks until the killed child is reaped and fills status, so a timed-out run
      // normally reports SIGKILL as its signal too.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = read_file(out.path());
  result.err = read_file(err.path());
  return result;
}

}  // namespace

ProcessResult run_calbrix(const std::vector<std::string>& args, const std::string& input,
                          int timeout_seconds) {
  return run_program(calbrix_path(), args, input, timeout_seconds);
}

ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, int timeout_seconds) {
  std::vector<std::string> command{program};
  command.insert(command.end(), args.begin(), args.end());
  return run_process(command, input, timeout_seconds);
}

ProcessResult run_calbrix_measured(const std::vector<std::string>& args, const std::string& input,
                                   int timeout_seconds) {
  const TempFile figure("");
  // The measuring program comes first, then the file for its figure, then the command to be
  // measured.
  std::vector<std::string> command{PEAK_MEMORY_BINARY, figure.path(), calbrix_path()};
  command.insert(command.end(), args.begin(), args.end());
  ProcessResult result = run_process(command, input, timeout_seconds);
  // atol turns an empty file into 0, so a figure that was never written reads as 0.
  result.peak_rss_kb = std::atol(read_file(figure.path()).c_str());
  return result;
}

}  // namespace e2e
