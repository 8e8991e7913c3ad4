// A disk that fills up, for the tests of failed writes: loaded into a qel run
// with LD_PRELOAD, it makes every pwrite to a file whose name ends in
// $QEL_FULL_DISK_FILE fail with ENOSPC ("No space left on device") once the
// write would reach past byte $QEL_FULL_DISK_AFTER of the file. Writes below
// that offset succeed, as rewrites of blocks already held do on a full disk.
// The HDF5 library writes its files through pwrite only. Not part of the model.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);

bool past_the_limit(int fd, size_t count, off_t offset) {
  const char* suffix = getenv("QEL_FULL_DISK_FILE");
  const char* after = getenv("QEL_FULL_DISK_AFTER");
  if (suffix == nullptr || after == nullptr) return false;
  char link[64], path[PATH_MAX + 1];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, PATH_MAX);
  if (n <= 0) return false;
  path[n] = '\0';
  const size_t len = static_cast<size_t>(n), slen = strlen(suffix);
  if (len < slen || strcmp(path + len - slen, suffix) != 0) return false;
  return static_cast<long long>(offset) + static_cast<long long>(count) > atoll(after);
}

ssize_t checked_write(const char* name, int fd, const void* buf, size_t count, off_t offset) {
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
