// record_file.cpp - framed binary records (see record_file.h).
#include "io/record_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qel {

namespace {

// 4-byte words in little-endian order, whatever the host's order.
void put_word(unsigned char* p, std::uint32_t w) {
  // Shifting fixes the byte order without asking for the host's: 300 (0x12C) is stored as 2C 01 00
  // 00.
  p[0] = static_cast<unsigned char>(w);
  p[1] = static_cast<unsigned char>(w >> 8);
  p[2] = static_cast<unsigned char>(w >> 16);
  p[3] = static_cast<unsigned char>(w >> 24);
}

std::uint32_t get_word(const unsigned char* p) {
  // Each byte is widened to 32 unsigned bits before it is shifted; as a plain int, a top byte of
  // 0x80 or more would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Files are read and written in large blocks: a cache holds three small
// records per wave cell.
constexpr std::size_t kFileBuffer = 1 << 20;

}  // namespace

// ---- Reader ----

bool RecordReader::open(const std::string& name) {
  close();
  file_ = std::fopen(name.c_str(), "rb");
  // setvbuf has to come before the first read on the stream.
  if (file_) std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer);
  return file_ != nullptr;
}

void RecordReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// Reads a record whose payload must be `bytes` long into buffer_.
bool RecordReader::read_payload(std::size_t bytes) {
  if (!file_) return false;
  unsigned char head[4], tail[4];
  if (std::fread(head, 1, 4, file_) != 4) return false;
  // The count is compared before the buffer is sized, so a garbled count never decides how much
  // memory is taken. A refusal leaves the file position inside the record, and nothing here moves
  // it on to the next one.
  if (get_word(head) != bytes) return false;
  buffer_.resize(bytes);
  if (bytes > 0 && std::fread(buffer_.data(), 1, bytes, file_) != bytes) return false;
  if (std::fread(tail, 1, 4, file_) != 4) return false;
  return get_word(tail) == bytes;
}

bool RecordReader::read(int* values, int n) {
  if (n < 0 || !read_payload(4 * static_cast<std::size_t>(n))) return false;
  for (int k = 0; k < n; ++k) values[k] = std::bit_cast<int>(get_word(buffer_.data() + 4 * k));
  return true;
}

bool RecordReader::read(float* values, int n) {
  if (n < 0 || !read_payload(4 * static_cast<std::size_t>(n))) return false;
  for (int k = 0; k < n; ++k) values[k] = std::bit_cast<float>(get_word(buffer_.data() + 4 * k));
  return true;
}

bool RecordReader::read_words(std::vector<std::uint32_t>& words, std::size_t max_words) {
  if (!file_) return false;
  unsigned char head[4];
  if (std::fread(head, 1, 4, file_) != 4) return false;
  const std::uint32_t bytes = get_word(head);
  if (bytes % 4 != 0 || bytes / 4 > max_words) return false;
  // Steps back over the count so that read_payload reads the whole record again from its start and
  // compares both count words.
  if (std::fseek(file_, -4, SEEK_CUR) != 0) return false;
  if (!read_payload(bytes)) return false;
  words.resize(bytes / 4);
  for (std::size_t k = 0; k < words.size(); ++k) words[k] = get_word(buffer_.data() + 4 * k);
  return true;
}

bool RecordReader::at_end() {
  if (!file_) return true;
  const int c = std::fgetc(file_);
  if (c == EOF) return true;
  std::ungetc(c, file_);
  return false;
}

// ---- Writer ----

bool RecordWriter::open(const std::string& name) {
  // Must run before temp_ is overwritten, because it removes the earlier uncommitted file by that
  // name.
  discard();
  name_ = name;
  temp_ = name + ".tmp";
  file_ = std::fopen(temp_.c_str(), "wb");
  if (file_) std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer);
  ok_ = file_ != nullptr;
  return ok_;
}

// One record of n 4-byte values, framed by its byte count.
template <class T>
bool RecordWriter::write_values(const T* values, std::size_t n) {
  static_assert(sizeof(T) == 4);
  // A failure sticks: after one failed write the later ones are refused and commit cannot succeed,
  // even if the disk recovers.
  if (!file_ || !ok_) return ok_ = false;
  const std::size_t bytes = 4 * n;
  // Count, payload and count go out in one fwrite. Three values make 20 bytes: the count 12, 12
  // bytes of payload, and 12 again.
  buffer_.resize(bytes + 8);
  put_word(buffer_.data(), static_cast<std::uint32_t>(bytes));
  for (std::size_t k = 0; k < n; ++k) put_word(buffer_.data() + 4 + 4 * k, std::bit_cast<std::uint32_t>(values[k]));
  put_word(buffer_.data() + 4 + bytes, static_cast<std::uint32_t>(bytes));
  ok_ = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
  return ok_;
}

bool RecordWriter::write(const int* values, int n) {
  // A negative n is written as an empty record, two zero counts, which a read with n = 0 accepts.
  return write_values(values, static_cast<std::size_t>(std::max(n, 0)));
}

bool RecordWriter::write(const float* values, int n) {
  return write_values(values, static_cast<std::size_t>(std::max(n, 0)));
}

bool RecordWriter::write_words(const std::uint32_t* words, std::size_t n) { return write_values(words, n); }

bool RecordWriter::commit() {
  if (!file_) return false;
  // Closing flushes what is still buffered, so a full disk may show up only here; the result
  // therefore counts as much as those of the writes.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  bool done = ok_ && closed;
  if (done) {
    std::error_code ec;
    std::filesystem::rename(temp_, name_, ec);
    done = !ec;
  }
  if (!done) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
  }
  temp_.clear();
  ok_ = false;
  return done;
}

void RecordWriter::discard() {
  // After a commit file_ is null, so the destructor's call leaves the renamed file alone.
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
  temp_.clear();
  ok_ = false;
}

}  // namespace qel
