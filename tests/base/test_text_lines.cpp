// The record reader: records without line ends, step back, rewind, end of file.
#include <gtest/gtest.h>

#include "base/text_lines.h"
#include "support/run_helpers.h"

namespace qel::text {
namespace {

TEST(TextLines, ReadsRecordsStepsBackAndRewinds) {
  test::TempDir dir;
  dir.write("cards.txt", "first line\r\n\n  third  \nlast without end");
  LineFile f;
  ASSERT_TRUE(f.open(dir.file("cards.txt")));
  EXPECT_EQ(f.record_count(), 4);
  std::string r;
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(r, "first line");  // carriage return removed
  EXPECT_EQ(f.line_number(), 1);
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(r, "");  // an empty line is a record
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(r, "  third  ");
  f.backspace();
  EXPECT_EQ(f.line_number(), 2);
  ASSERT_TRUE(f.read_text(r, 5));
  EXPECT_EQ(r, "  thi");  // re-read as A5
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(r, "last without end");
  EXPECT_FALSE(f.eof());
  EXPECT_FALSE(f.read(r));
  EXPECT_TRUE(f.eof());
  EXPECT_EQ(r, "");
  // A step back over the end of the file leaves it after the last record.
  f.backspace();
  EXPECT_FALSE(f.eof());
  EXPECT_FALSE(f.read(r));
  f.backspace();
  f.backspace();
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(r, "last without end");
  f.rewind();
  EXPECT_EQ(f.line_number(), 0);
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(r, "first line");
  f.backspace();
  f.backspace();  // at the start: nothing
  ASSERT_TRUE(f.read(r));
  EXPECT_EQ(r, "first line");
  EXPECT_EQ(f.record(3), "  third  ");
  EXPECT_EQ(f.record(9), "");
}

TEST(TextLines, FileEndingWithLineEndHasNoExtraRecord) {
  LineFile f;
  f.open_text("a\nb\n", "mem");
  EXPECT_EQ(f.record_count(), 2);
  LineFile empty;
  empty.open_text("");
  std::string r;
  EXPECT_FALSE(empty.read(r));
  EXPECT_TRUE(empty.eof());
}

TEST(TextLines, MissingFileDoesNotOpen) {
  test::TempDir dir;
  LineFile f;
  EXPECT_FALSE(f.open(dir.file("none.txt")));
  EXPECT_FALSE(f.open(dir.dir()));  // a directory is not a text file
  EXPECT_FALSE(f.is_open());
  std::string r;
  EXPECT_FALSE(f.read(r));
}

TEST(TextLines, FixedText) {
  EXPECT_EQ(fixed_text("abcdef", 3), "abc");
  EXPECT_EQ(fixed_text("ab", 200), "ab");
  EXPECT_EQ(fixed_text("ab", -1), "ab");
}

}  // namespace
}  // namespace qel::text

TEST(TextLines, ByteOrderMarkIsNoPartOfTheFirstRecord) {
  qel::text::LineFile f;
  f.open_text("\xEF\xBB\xBF" "FIRST 1\nSECOND\n");
  std::string record;
  ASSERT_TRUE(f.read(record));
  EXPECT_EQ(record, "FIRST 1");
  qel::text::LineFile g;
  g.open_text("FIRST \xEF\xBB\xBF\n");  // elsewhere the bytes are text
  g.read(record);
  EXPECT_EQ(record, "FIRST \xEF\xBB\xBF");
}
