// A disk that fills up, for the tests of failed writes: loaded into a qel run
// with LD_PRELOAD, it makes every pwrite to a file whose name ends in
// $QEL_FULL_DISK_FILE fail with ENOSPC ("No space left on device") when the
// write would reach past byte $QEL_FULL_DISK_AFTER of the file and past the
// end of the file's last block (4096 bytes). Writes within the blocks the
// file holds succeed, as on a full disk, and so does extending the file by
// truncation, which leaves a hole.
// The HDF5 library writes its files through pwrite only. Not part of the model.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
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
