// List-directed reading and fixed-field input, as a Fortran processor reads them.
#include <gtest/gtest.h>

#include <cmath>

#include "base/text_list.h"

namespace qel::text {
namespace {

TEST(TextList, SeparatorsQuotesAndTypes) {
  std::string word, path;
  int n = 0;
  float x = 0;
  double y = 0;
  bool b = false;
  EXPECT_EQ(read_list("GRID_ORIGIN  12 , 3.5E2   'a b/c' T 1.5D-1", word, n, x, path, b, y), ListStatus::ok);
  EXPECT_EQ(word, "GRID_ORIGIN");
  EXPECT_EQ(n, 12);
  EXPECT_EQ(x, 350.0f);
  EXPECT_EQ(path, "a b/c");
  EXPECT_TRUE(b);
  EXPECT_DOUBLE_EQ(y, 0.15);
  std::string s;
  EXPECT_EQ(read_list("\"it\"\"s\"", s), ListStatus::ok);
  EXPECT_EQ(s, "it\"s");
  // An unquoted text ends at a slash, which ends the list.
  EXPECT_EQ(read_list("data/grid.h5 7", s, n), ListStatus::end_of_data);
  EXPECT_EQ(s, "data");
  EXPECT_EQ(n, 12);
}

TEST(TextList, NullValuesRepeatCountsAndSlash) {
  int a = 1, b = 2, c = 3, d = 4;
  EXPECT_EQ(read_list("10,,30", a, b, c), ListStatus::ok);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 2);  // null: kept
  EXPECT_EQ(c, 30);
  EXPECT_EQ(read_list(",5 , ,6", a, b, c, d), ListStatus::ok);
  EXPECT_EQ(a, 10);  // leading comma: null
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 30);  // blanks between commas: null
  EXPECT_EQ(d, 6);
  EXPECT_EQ(read_list("3*7 9", a, b, c, d), ListStatus::ok);
  EXPECT_EQ(a + b + c, 21);
  EXPECT_EQ(d, 9);
  EXPECT_EQ(read_list("2* 8,1", a, b, c, d), ListStatus::ok);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 8);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(read_list("5 / 6", a, b, c), ListStatus::end_of_data);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 7);  // after the slash: kept
  EXPECT_EQ(read_list("1 2 3 / junk", a, b, c), ListStatus::ok);  // slash never reached
}

TEST(TextList, StatusTellsEndOfRecordAndUnreadableApart) {
  std::string word = "x", unit = "keep";
  float v = 9.0f;
  EXPECT_EQ(read_list("RAMP_DURATION 2.5", word, v, unit), ListStatus::end_of_file);
  EXPECT_EQ(v, 2.5f);
  EXPECT_EQ(unit, "keep");
  EXPECT_EQ(read_list("RAMP_DURATION abc hrs", word, v, unit), ListStatus::unreadable);
  EXPECT_EQ(v, 2.5f);
  EXPECT_EQ(unit, "keep");
  int i = 4;
  EXPECT_EQ(read_list("3.5", i), ListStatus::unreadable);  // an integer does not take a real
  EXPECT_EQ(read_list("1e3", i), ListStatus::unreadable);
  EXPECT_EQ(read_list("99999999999", i), ListStatus::unreadable);
  EXPECT_EQ(read_list("'5'", i), ListStatus::unreadable);
  EXPECT_EQ(i, 4);
  bool b = true;
  EXPECT_EQ(read_list(".false.", b), ListStatus::ok);
  EXPECT_FALSE(b);
  EXPECT_EQ(read_list("yes", b), ListStatus::unreadable);
  EXPECT_EQ(iostat(ListStatus::ok), 0);
  EXPECT_EQ(iostat(ListStatus::end_of_data), 0);
  EXPECT_EQ(iostat(ListStatus::end_of_file), -1);
  EXPECT_GT(iostat(ListStatus::unreadable), 0);
}

TEST(TextList, RealForms) {
  struct Case {
    const char* text;
    double value;
  } ok[] = {{"1", 1}, {"1.", 1}, {".5", 0.5}, {"-2.5e1", -25}, {"1.5D3", 1500}, {"1.5+3", 1500}, {"+7.25E-2", 0.0725}};
  for (const auto& c : ok) {
    auto v = parse_real(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
  }
  for (const char* bad : {"abc", ".", "1.5e", "1..2", "0x10", "1,5", "--1", ""}) EXPECT_FALSE(parse_real(bad)) << bad;
  EXPECT_EQ(*parse_real_single("0.1"), 0.1f);
}

TEST(TextList, NonNumbersAndOverflowsAreUnreadable) {
  // NaN and Inf are not numbers a modeller writes; a value beyond the range
  // of its item must not enter the model as infinity.
  for (const char* bad : {"NaN", "nan", "-NAN", "Inf", "-inf", "Infinity", "1e39", "-3.5e38", "1e99999"})
    EXPECT_FALSE(parse_real_single(bad)) << bad;
  for (const char* bad : {"NaN", "inf", "1e309", "-1.0D400"}) EXPECT_FALSE(parse_real(bad)) << bad;
  // Within range, and below the smallest number (rounds to zero): readable.
  EXPECT_DOUBLE_EQ(*parse_real("1e39"), 1e39);
  EXPECT_EQ(*parse_real_single("3.4e38"), 3.4e38f);
  EXPECT_EQ(*parse_real_single("1e-50"), 0.0f);
  EXPECT_FALSE(read_f("   NaN", 2));
  EXPECT_FALSE(read_f("  1E400", 2));
  // Through a list read: the item keeps its value and the read is unreadable.
  float x = 7.0f;
  EXPECT_EQ(read_list("1e39", x), ListStatus::unreadable);
  EXPECT_EQ(x, 7.0f);
}

// Blocks the continuation onto a record whose first word is "STOP".
bool stop_line(std::string_view record) { return record.rfind("STOP", 0) == 0; }

TEST(TextList, ContinuationGuardKeepsTheNextRecord) {
  LineFile f;
  f.open_text("CARD 1\nSTOP 5\n");
  f.set_continuation_guard(stop_line);
  std::string word;
  int a = 0, b = 0;
  ListCursor cursor(f);
  EXPECT_EQ(cursor.read_all(word, a, b), ListStatus::end_of_file);
  EXPECT_TRUE(cursor.stopped_at_guard());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(f.line_number(), 1);  // the guarded record is not used up
  // The guard does not apply to the first record of a read.
  EXPECT_EQ(read_list(f, word, a), ListStatus::ok);
  EXPECT_EQ(word, "STOP");
  // A record that passes the guard is a continuation as before.
  LineFile g;
  g.open_text("CARD 1\n 2\n");
  g.set_continuation_guard(stop_line);
  ListCursor more(g);
  EXPECT_EQ(more.read_all(word, a, b), ListStatus::ok);
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(more.stopped_at_guard());
}

TEST(TextList, ReadContinuesOntoFollowingRecords) {
  LineFile f;
  f.open_text("CARD 1 2\n\n   3, 4 extra\nNEXT 5\nLAST\n");
  std::string word;
  int a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(read_list(f, word, a, b, c, d), ListStatus::ok);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(f.line_number(), 3);  // the rest of the last record is skipped
  EXPECT_EQ(read_list(f, word), ListStatus::ok);
  EXPECT_EQ(word, "NEXT");
  f.backspace();
  EXPECT_EQ(read_list(f, word, a), ListStatus::ok);
  EXPECT_EQ(a, 5);
  // Too few values before the end of the file.
  EXPECT_EQ(read_list(f, word, a), ListStatus::end_of_file);
  EXPECT_EQ(word, "LAST");
  EXPECT_EQ(a, 5);
  EXPECT_EQ(read_list(f, word), ListStatus::end_of_file);
}

TEST(TextList, PathItemsKeepTheirSlashes) {
  ListCursor cur("GRID /home/run/grid.h5 Datasets/Depth, 'q/x' / 5");
  std::string word, file, path, quoted, after = "kept";
  EXPECT_EQ(cur.read(word), ListStatus::ok);
  EXPECT_EQ(cur.read_path(file), ListStatus::ok);
  EXPECT_EQ(cur.read_path(path), ListStatus::ok);
  EXPECT_EQ(cur.read_path(quoted), ListStatus::ok);
  EXPECT_EQ(cur.read_path(after), ListStatus::end_of_data);  // a slash standing alone ends the list
  EXPECT_EQ(file, "/home/run/grid.h5");
  EXPECT_EQ(path, "Datasets/Depth");
  EXPECT_EQ(quoted, "q/x");
  EXPECT_EQ(after, "kept");
}

TEST(TextList, HeldRecordDoesNotGoOnToTheNextLine) {
  LineFile f;
  f.open_text("CARD grid.h5\nNEXT x\n");
  ListCursor cur(f);
  std::string word, name, path = "old";
  cur.read_all(word, name);
  cur.hold_record();
  EXPECT_EQ(cur.read(path), ListStatus::end_of_file);
  EXPECT_EQ(path, "old");
  EXPECT_EQ(f.line_number(), 1);
}

TEST(TextList, CursorReadsAVariableCount) {
  ListCursor cur("4  1.5 2.5 3.5 4.5 trailing");
  int n = 0;
  ASSERT_EQ(cur.read(n), ListStatus::ok);
  std::vector<float> v(static_cast<size_t>(n));
  for (auto& x : v) ASSERT_EQ(cur.read(x), ListStatus::ok);
  EXPECT_EQ(v[3], 4.5f);
  EXPECT_EQ(cur.rest(), " trailing");
  float z = 0;
  EXPECT_EQ(cur.read(z), ListStatus::unreadable);
  EXPECT_TRUE(cur.ended());
  EXPECT_EQ(cur.read(n), ListStatus::unreadable);  // stays ended
}

TEST(TextList, FixedFields) {
  EXPECT_EQ(read_i(" 1 2"), 12);  // blanks ignored
  EXPECT_EQ(read_i("  "), 0);
  EXPECT_EQ(read_i(" -7"), -7);
  EXPECT_FALSE(read_i("7-"));
  EXPECT_FALSE(read_i("1.0"));
  EXPECT_DOUBLE_EQ(*read_f("1234", 2), 12.34);  // implied decimal point
  EXPECT_DOUBLE_EQ(*read_f(" 1.5 ", 2), 1.5);
  EXPECT_DOUBLE_EQ(*read_f("15E1", 1), 15.0);
  EXPECT_DOUBLE_EQ(*read_f("    ", 3), 0.0);
  EXPECT_FALSE(read_f("1x", 0));
}

}  // namespace
}  // namespace qel::text
