// Runs the built calbrix as a child process and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  long peak_rss_kb = 0;  // its resident memory at the most (run_calbrix_measured)
  std::string out;
  std::string err;
};

// The calbrix under test: $CALBRIX_BINARY, else the one this build made.
std::string calbrix_path();

// Runs calbrix with `args`, `input` on its standard input. A run that takes
// longer than the timeout is killed and reported as timed out.
ProcessResult run_calbrix(const std::vector<std::string>& args, const std::string& input = "",
                          int timeout_seconds = 60);

// The same, with the run's peak resident memory measured.
ProcessResult run_calbrix_measured(const std::vector<std::string>& args,
                                   const std::string& input = "", int timeout_seconds = 60);

// Runs any program, found by its path, the same way.
ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "", int timeout_seconds = 60);

// A file that lives as long as the object, for scripts given by --script.
class TempFile {
 public:
  explicit TempFile(const std::string& contents);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace e2e
