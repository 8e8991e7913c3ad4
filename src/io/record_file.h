// record_file.h - binary files of framed records: each record is its
// payload preceded and followed by a 4-byte little-endian count of the
// payload's bytes. Payloads here are 4-byte words: integers as little-endian
// two's complement, reals as little-endian IEEE single precision. The
// interpolation caches of the coupling are such files.
//
// A reader checks both count words of every record against each other and
// against the length the caller expects, so a truncated or garbled file is
// refused instead of read past. A writer writes beside the final name and
// renames over it only when the caller commits, so a run stopped while
// writing never leaves a partial file under the final name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qel {

class RecordReader {
 public:
  RecordReader() = default;
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader() { close(); }

  bool open(const std::string& name);  // false when the file cannot be opened
  void close();
  bool is_open() const { return file_ != nullptr; }

  // The next record, which must hold exactly n values. False (and the
  // values undefined) on a short file, a count that is not 4n, or two count
  // words that differ.
  bool read(int* values, int n);
  bool read(float* values, int n);
  bool read(int& value) { return read(&value, 1); }
  bool read(float& value) { return read(&value, 1); }

  // The next record as 4-byte words, whatever its length up to max_words.
  bool read_words(std::vector<std::uint32_t>& words, std::size_t max_words);

  // True when no byte follows the last record read.
  bool at_end();

 private:
  bool read_payload(std::size_t bytes);
  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
};

class RecordWriter {
 public:
  RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter() { discard(); }

  // Starts the file `name`: the records go to a temporary file beside it
  // until commit. False when the temporary file cannot be created.
  bool open(const std::string& name);

  bool write(const int* values, int n);
  bool write(const float* values, int n);
  bool write(int value) { return write(&value, 1); }
  bool write(float value) { return write(&value, 1); }
  bool write_words(const std::uint32_t* words, std::size_t n);

  // Closes the temporary file and renames it over `name`. False when any
  // write or the rename failed; the temporary file is then removed and an
  // earlier file of that name is left as it was.
  bool commit();

  // Drops an uncommitted file.
  void discard();

 private:
  template <class T>
  bool write_values(const T* values, std::size_t n);
  std::FILE* file_ = nullptr;
  std::string name_, temp_;
  bool ok_ = false;
  std::vector<unsigned char> buffer_;
};

}  // namespace qel
