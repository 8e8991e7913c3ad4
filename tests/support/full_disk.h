// A disk that fills up under a qel run started by a test, and files a run
// may not write: the library of
// tests/output/preload, preloaded into the program, makes every write to the
// file whose name ends in a given text fail with "No space left on device"
// once it would reach past a given byte, or kills the program at a given
// write to a named file. A test target that uses it names the
// library in QEL_FULL_DISK (see CMakeLists.txt); elsewhere, and off Linux, it
// is not usable and the tests skip.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace qel::test {

inline bool full_disk_usable() {
#if defined(__linux__) && defined(QEL_FULL_DISK)
  return std::filesystem::exists(QEL_FULL_DISK);
#else
  return false;
#endif
}

// While it lives, programs started by the test write to the file ending in
// `file` on a disk that is full at byte `after` of it.
class FullDisk {
 public:
  FullDisk(const std::string& file, long long after) {
#ifdef QEL_FULL_DISK
    setenv("LD_PRELOAD", QEL_FULL_DISK, 1);
#endif
    setenv("QEL_FULL_DISK_FILE", file.c_str(), 1);
    setenv("QEL_FULL_DISK_AFTER", std::to_string(after).c_str(), 1);
  }
  ~FullDisk() {
    unsetenv("LD_PRELOAD");
    unsetenv("QEL_FULL_DISK_FILE");
    unsetenv("QEL_FULL_DISK_AFTER");
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
};

// While it lives, programs started by the test may not open the file ending
// in `open_file` for writing (a read-only file), nor rename or remove the
// file ending in `rename_file` (a read-only directory); an empty name denies
// nothing.
class DeniedFiles {
 public:
  DeniedFiles(const std::string& open_file, const std::string& rename_file) {
#ifdef QEL_FULL_DISK
    setenv("LD_PRELOAD", QEL_FULL_DISK, 1);
#endif
    if (!open_file.empty()) setenv("QEL_DENY_OPEN_FILE", open_file.c_str(), 1);
    if (!rename_file.empty()) setenv("QEL_DENY_RENAME_FILE", rename_file.c_str(), 1);
  }
  ~DeniedFiles() {
    unsetenv("LD_PRELOAD");
    unsetenv("QEL_DENY_OPEN_FILE");
    unsetenv("QEL_DENY_RENAME_FILE");
  }
  DeniedFiles(const DeniedFiles&) = delete;
  DeniedFiles& operator=(const DeniedFiles&) = delete;
};

// While it lives, a program started by the test is killed (SIGKILL) at its
// `n`-th write (from 1) to the file ending in `file`: an HDF5 file before
// that write, a text file once half of that write has reached it.
class KillAtWrite {
 public:
  KillAtWrite(const std::string& file, long long n) {
#ifdef QEL_FULL_DISK
    setenv("LD_PRELOAD", QEL_FULL_DISK, 1);
#endif
    setenv("QEL_KILL_FILE", file.c_str(), 1);
    setenv("QEL_KILL_AT_WRITE", std::to_string(n).c_str(), 1);
  }
  ~KillAtWrite() {
    unsetenv("LD_PRELOAD");
    unsetenv("QEL_KILL_FILE");
    unsetenv("QEL_KILL_AT_WRITE");
  }
  KillAtWrite(const KillAtWrite&) = delete;
  KillAtWrite& operator=(const KillAtWrite&) = delete;
};

// While it lives, programs started by the test count their writes to the
// file ending in `file` (as KillAtWrite counts them) and, when they end
// normally, leave the count in `count_file`; count() reads it.
class WriteCount {
 public:
  WriteCount(const std::string& file, std::string count_file) : count_file_(std::move(count_file)) {
#ifdef QEL_FULL_DISK
    setenv("LD_PRELOAD", QEL_FULL_DISK, 1);
#endif
    setenv("QEL_KILL_FILE", file.c_str(), 1);
    setenv("QEL_KILL_AT_WRITE", "0", 1);
    setenv("QEL_WRITE_COUNT_FILE", count_file_.c_str(), 1);
    std::filesystem::remove(count_file_);
  }
  ~WriteCount() {
    unsetenv("LD_PRELOAD");
    unsetenv("QEL_KILL_FILE");
    unsetenv("QEL_KILL_AT_WRITE");
    unsetenv("QEL_WRITE_COUNT_FILE");
  }
  // The count of the last program that ended normally (-1 without one).
  long long count() const {
    std::ifstream in(count_file_);
    long long n = -1;
    in >> n;
    return n;
  }
  WriteCount(const WriteCount&) = delete;
  WriteCount& operator=(const WriteCount&) = delete;

 private:
  std::string count_file_;
};

}  // namespace qel::test
