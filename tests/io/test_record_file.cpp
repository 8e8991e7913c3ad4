// Framed binary records: the bytes on disk, the checks of the reader, and the
// writer's commit by rename.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/record_file.h"
#include "support/run_helpers.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes file_bytes(const std::string& name) {
  const std::string s = qel::test::read_file(name);
  return Bytes(s.begin(), s.end());
}

void write_bytes(const std::string& name, const Bytes& b) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(RecordFile, BytesOnDisk) {
  qel::test::TempDir dir;
  const std::string name = dir.file("a.bin");
  qel::RecordWriter w;
  ASSERT_TRUE(w.open(name));
  EXPECT_TRUE(w.write(7));
  const int four[4] = {1, -1, 256, 0x12345678};
  EXPECT_TRUE(w.write(four, 4));
  EXPECT_TRUE(w.write(1.0f));
  EXPECT_TRUE(w.write(static_cast<const float*>(nullptr), 0));
  ASSERT_TRUE(w.commit());
  const Bytes expected = {
      4, 0, 0, 0, 7, 0, 0, 0, 4, 0, 0, 0,                           // one integer
      16, 0, 0, 0,                                                  // four integers
      1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 1, 0, 0, 0x78, 0x56, 0x34, 0x12,  //
      16, 0, 0, 0,                                                  //
      4, 0, 0, 0, 0, 0, 0x80, 0x3f, 4, 0, 0, 0,                     // 1.0 as IEEE single
      0, 0, 0, 0, 0, 0, 0, 0,                                       // an empty record
  };
  EXPECT_EQ(file_bytes(name), expected);
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));

  qel::RecordReader r;
  ASSERT_TRUE(r.open(name));
  int v = 0;
  ASSERT_TRUE(r.read(v));
  EXPECT_EQ(v, 7);
  int got[4];
  ASSERT_TRUE(r.read(got, 4));
  EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(four, four + 4));
  float f = 0.0f;
  ASSERT_TRUE(r.read(f));
  EXPECT_EQ(f, 1.0f);
  EXPECT_FALSE(r.at_end());
  ASSERT_TRUE(r.read(&f, 0));
  EXPECT_TRUE(r.at_end());
  EXPECT_FALSE(r.read(v));
}

// A record read as a length it does not have, a file cut anywhere inside a
// record, and two count words that differ are all refused.
TEST(RecordFile, ReaderRefusesWhatDoesNotFit) {
  qel::test::TempDir dir;
  const std::string name = dir.file("b.bin");
  {
    qel::RecordWriter w;
    ASSERT_TRUE(w.open(name));
    const float three[3] = {1.5f, 2.5f, 3.5f};
    ASSERT_TRUE(w.write(three, 3));
    ASSERT_TRUE(w.commit());
  }
  const Bytes whole = file_bytes(name);
  ASSERT_EQ(whole.size(), 20u);
  {
    qel::RecordReader r;
    ASSERT_TRUE(r.open(name));
    float two[2];
    EXPECT_FALSE(r.read(two, 2));
  }
  for (std::size_t cut : {0u, 2u, 4u, 10u, 16u, 19u}) {
    write_bytes(name, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    qel::RecordReader r;
    ASSERT_TRUE(r.open(name));
    float three[3];
    EXPECT_FALSE(r.read(three, 3)) << "cut at " << cut;
  }
  Bytes garbled = whole;
  garbled[16] = 13;  // trailing count 13 instead of 12
  write_bytes(name, garbled);
  qel::RecordReader r;
  ASSERT_TRUE(r.open(name));
  float three[3];
  EXPECT_FALSE(r.read(three, 3));
  EXPECT_FALSE(r.open(dir.file("missing.bin")));
}

TEST(RecordFile, WordsOfAnyLengthUpToALimit) {
  qel::test::TempDir dir;
  const std::string name = dir.file("c.bin");
  qel::RecordWriter w;
  ASSERT_TRUE(w.open(name));
  const std::uint32_t words[5] = {1, 2, 3, 4, 0xdeadbeef};
  ASSERT_TRUE(w.write_words(words, 5));
  ASSERT_TRUE(w.write(9));
  ASSERT_TRUE(w.commit());
  qel::RecordReader r;
  ASSERT_TRUE(r.open(name));
  std::vector<std::uint32_t> got;
  ASSERT_TRUE(r.read_words(got, 5));
  EXPECT_EQ(got, std::vector<std::uint32_t>(words, words + 5));
  int v = 0;
  ASSERT_TRUE(r.read(v));
  EXPECT_EQ(v, 9);
  ASSERT_TRUE(r.open(name));
  EXPECT_FALSE(r.read_words(got, 4));  // longer than the caller allows
}

// Until commit the records live in a temporary file beside the final name: a
// writer dropped half way leaves an earlier file untouched and nothing else.
TEST(RecordFile, UncommittedWriterLeavesTheOldFile) {
  qel::test::TempDir dir;
  const std::string name = dir.file("d.bin");
  {
    qel::RecordWriter w;
    ASSERT_TRUE(w.open(name));
    ASSERT_TRUE(w.write(1));
    ASSERT_TRUE(w.commit());
  }
  const Bytes old = file_bytes(name);
  {
    qel::RecordWriter w;
    ASSERT_TRUE(w.open(name));
    ASSERT_TRUE(w.write(2));
    EXPECT_TRUE(std::filesystem::exists(name + ".tmp"));
    EXPECT_EQ(file_bytes(name), old);
  }
  EXPECT_EQ(file_bytes(name), old);
  EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
  // A commit replaces the file whole.
  qel::RecordWriter w;
  ASSERT_TRUE(w.open(name));
  ASSERT_TRUE(w.write(2));
  ASSERT_TRUE(w.commit());
  EXPECT_EQ(file_bytes(name), (Bytes{4, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0}));
  // A directory that does not exist: nothing can be written.
  EXPECT_FALSE(w.open(dir.file("no/such/dir/e.bin")));
  EXPECT_FALSE(w.commit());
}

}  // namespace
