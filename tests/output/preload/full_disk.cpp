// A disk that fills up, for the tests of failed writes: loaded into a qel run
// with LD_PRELOAD, it makes every pwrite to a file whose name ends in
// $QEL_FULL_DISK_FILE fail with ENOSPC ("No space left on device") when the
// write would reach past byte $QEL_FULL_DISK_AFTER of the file and past the
// end of the file's last block (4096 bytes). Writes within the blocks the
// file holds succeed, as on a full disk, and so does extending the file by
// truncation, which leaves a hole.
// The HDF5 library writes its files through pwrite only.
//
// It also stands in for permissions the tests cannot take away from a user
// who may write anywhere: an open for writing of a file whose name ends in
// $QEL_DENY_OPEN_FILE fails with EACCES, as for a read-only file (an
// exclusive create of an existing file still finds it there); a rename or
// removal of a file whose name ends in $QEL_DENY_RENAME_FILE fails with
// EACCES, as in a directory made read-only.
//
// And it kills: the run ends by SIGKILL at the $QEL_KILL_AT_WRITE-th pwrite
// (counted from 1) to a file whose name ends in $QEL_KILL_FILE, before that
// write reaches the file, as a run killed by its user at a random moment.
// A text file of that name (opened for writing through fopen, whose buffer
// the C library hands to the system in write calls of its own) is killed
// within its N-th write: the first half of the buffer reaches the file, as
// when the kill falls while the system copies it. With $QEL_WRITE_COUNT_FILE
// set, a run that ends normally writes there how many such writes it made,
// so that a test can place its kills within the file's writes.
// Not part of the model.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);

bool ends_with(const char* path, const char* variable) {
  const char* suffix = getenv(variable);
  if (suffix == nullptr || path == nullptr) return false;
  const size_t len = strlen(path), slen = strlen(suffix);
  return len >= slen && strcmp(path + len - slen, suffix) == 0;
}

bool open_denied(const char* path, int flags) {
  if ((flags & (O_WRONLY | O_RDWR)) == 0 || !ends_with(path, "QEL_DENY_OPEN_FILE")) return false;
  // An exclusive create of an existing file fails for that reason first.
  struct stat st;
  return !((flags & O_CREAT) && (flags & O_EXCL) && stat(path, &st) == 0);
}

template <class F>
F next_function(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Whether the file open as `fd` has a name ending in the text of `variable`.
bool fd_ends_with(int fd, const char* variable) {
  const char* suffix = getenv(variable);
  if (suffix == nullptr) return false;
  char link[64], path[PATH_MAX + 1];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, PATH_MAX);
  if (n <= 0) return false;
  path[n] = '\0';
  const size_t len = static_cast<size_t>(n), slen = strlen(suffix);
  return len >= slen && strcmp(path + len - slen, suffix) == 0;
}

// Writes counted so far to the file named by $QEL_KILL_FILE.
long long writes = 0;

// Counts one write to that file; true when it is the one to kill at.
bool kill_at_this_write() {
  const char* at = getenv("QEL_KILL_AT_WRITE");
  return ++writes == (at == nullptr ? 0 : atoll(at));
}

void kill_at_its_write(int fd) {
  if (getenv("QEL_KILL_AT_WRITE") == nullptr || !fd_ends_with(fd, "QEL_KILL_FILE")) return;
  if (kill_at_this_write()) raise(SIGKILL);
}

__attribute__((destructor)) void write_the_count() {
  const char* out = getenv("QEL_WRITE_COUNT_FILE");
  if (out == nullptr) return;
  FILE* f = fopen(out, "w");
  if (f == nullptr) return;
  fprintf(f, "%lld\n", writes);
  fclose(f);
}

bool past_the_limit(int fd, size_t count, off_t offset) {
  const char* after = getenv("QEL_FULL_DISK_AFTER");
  if (after == nullptr || !fd_ends_with(fd, "QEL_FULL_DISK_FILE")) return false;
  // Past the limit only a write that would grow the file fails: blocks the
  // file holds already (the holes left by extending it included) take data.
  const long long end = static_cast<long long>(offset) + static_cast<long long>(count);
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  // A write into the file's last block of the disk (4096 bytes) finds room.
  const long long last_block_end = (static_cast<long long>(st.st_size) + 4095) / 4096 * 4096;
  return end > atoll(after) && end > last_block_end;
}

ssize_t checked_write(const char* name, int fd, const void* buf, size_t count, off_t offset) {
  kill_at_its_write(fd);
  if (past_the_limit(fd, count, offset)) {
    errno = ENOSPC;
    return -1;
  }
  static pwrite_fn next = nullptr;
  if (next == nullptr) next = reinterpret_cast<pwrite_fn>(dlsym(RTLD_NEXT, name));
  return next(fd, buf, count, offset);
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  return checked_write("pwrite", fd, buf, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
  return checked_write("pwrite64", fd, buf, count, offset);
}

namespace {

using open_fn = int (*)(const char*, int, ...);

// An open through `next` (the C library's own), unless it is denied.
int checked_open(open_fn next, const char* path, int flags, va_list args) {
  const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  if (open_denied(path, flags)) {
    errno = EACCES;
    return -1;
  }
  return next(path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  static const auto next = next_function<open_fn>("open");
  va_list args;
  va_start(args, flags);
  const int fd = checked_open(next, path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  static const auto next = next_function<open_fn>("open64");
  va_list args;
  va_start(args, flags);
  const int fd = checked_open(next, path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int rename(const char* from, const char* to) {
  if (ends_with(from, "QEL_DENY_RENAME_FILE")) {
    errno = EACCES;
    return -1;
  }
  static auto next = next_function<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

extern "C" int unlink(const char* path) {
  if (ends_with(path, "QEL_DENY_RENAME_FILE")) {
    errno = EACCES;
    return -1;
  }
  static auto next = next_function<int (*)(const char*)>("unlink");
  return next(path);
}

extern "C" int remove(const char* path) {
  if (ends_with(path, "QEL_DENY_RENAME_FILE")) {
    errno = EACCES;
    return -1;
  }
  static auto next = next_function<int (*)(const char*)>("remove");
  return next(path);
}

namespace {

// A text stream of the file to kill in: the C library's buffer reaches the
// file through these functions, each call one write.
ssize_t cookie_write(void* cookie, const char* buf, size_t size) {
  const int fd = *static_cast<int*>(cookie);
  size_t keep = size;
  const bool kill_now = kill_at_this_write();
  if (kill_now) keep = size / 2;
  size_t done = 0;
  while (done < keep) {
    const ssize_t n = write(fd, buf + done, keep - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<size_t>(n);
  }
  if (kill_now) raise(SIGKILL);
  return static_cast<ssize_t>(size);
}

ssize_t cookie_read(void* cookie, char* buf, size_t size) { return read(*static_cast<int*>(cookie), buf, size); }

int cookie_seek(void* cookie, off64_t* offset, int whence) {
  const off_t at = lseek(*static_cast<int*>(cookie), static_cast<off_t>(*offset), whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int cookie_close(void* cookie) {
  const int fd = *static_cast<int*>(cookie);
  delete static_cast<int*>(cookie);
  return close(fd);
}

using fopen_fn = FILE* (*)(const char*, const char*);

FILE* checked_fopen(fopen_fn next, const char* path, const char* mode) {
  const bool writing = mode != nullptr && (mode[0] == 'w' || mode[0] == 'a');
  if (!writing || getenv("QEL_KILL_AT_WRITE") == nullptr || !ends_with(path, "QEL_KILL_FILE"))
    return next(path, mode);
  const bool update = strchr(mode, '+') != nullptr;
  int flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | (mode[0] == 'a' ? O_APPEND : O_TRUNC);
  const int fd = open(path, flags, 0666);
  if (fd < 0) return nullptr;
  cookie_io_functions_t io{cookie_read, cookie_write, cookie_seek, cookie_close};
  FILE* f = fopencookie(new int(fd), mode, io);
  if (f == nullptr) close(fd);
  return f;
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
  static const auto next = next_function<fopen_fn>("fopen");
  return checked_fopen(next, path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
  static const auto next = next_function<fopen_fn>("fopen64");
  return checked_fopen(next, path, mode);
}
