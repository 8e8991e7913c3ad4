// File-path and text helpers.
#include <gtest/gtest.h>

#include "base/strings.h"

namespace {

TEST(Strings, SplitPath) {
  struct Case {
    const char* path;
    const char* directory;
    const char* base;
    const char* extension;
  } cases[] = {
      {"C:\\runs\\bay.qelcards", "C:\\runs\\", "bay", "qelcards"},
      {"bay_grid.h5", "", "bay_grid", "h5"},
      {"C:\\runs\\", "C:\\runs\\", "", ""},
      {"C:\\runs.old\\grid", "C:\\runs.old\\", "grid", ""},
      {"a.b.c", "", "a.b", "c"},
      {".qelcards", "", "", "qelcards"},
      {"run.", "", "run", ""},
      {"data/run1/out.sol.h5", "data/run1/", "out.sol", "h5"},
      {"C:\\runs/old.set\\grid.tel   ", "C:\\runs/old.set\\", "grid", "tel"},  // mixed separators, trailing blanks
      {"grid.abcdefghijklmn", "", "grid", "abcdefghij"},                       // extension cut to 10
      {"    ", "", "", ""},
      {"", "", "", ""},
  };
  // The last separator of either kind ends the directory and stays with it; a dot counts only
  // behind it, so "runs.old\\grid" has no extension. The outputs start as "x", so a part left
  // unwritten would show up where an empty one is expected.
  for (const auto& c : cases) {
    std::string d = "x", b = "x", e = "x";
    SPLIT_PATH(c.path, d, b, e);
    EXPECT_EQ(d, c.directory) << c.path;
    EXPECT_EQ(b, c.base) << c.path;
    EXPECT_EQ(e, c.extension) << c.path;
    EXPECT_EQ(FILE_EXTENSION(c.path), c.extension) << c.path;
  }
  EXPECT_EQ(FILE_EXTENSION("C:\\runs/old.set/grid"), "");
  EXPECT_EQ(FILE_EXTENSION("C:\\runs\\grid.tel"), "tel");
}

TEST(Strings, InPlaceHelpers) {
  std::string s = "on";
  TO_UPPER(s);
  EXPECT_EQ(s, "ON");
  s = "M^3/S";
  TO_LOWER(s);
  EXPECT_EQ(s, "m^3/s");
  s = "NAD_83";
  UNDERSCORE_TO_BLANK(s);
  EXPECT_EQ(s, "NAD 83");
  // The literal is in two pieces because C would otherwise be read as a further hex digit of the
  // escape.
  s = "\xBA" "C";
  TO_LOWER(s);
  EXPECT_EQ(s, "\xBA" "c");  // bytes outside ASCII unchanged
  s = "   ";
  TO_UPPER(s);
  UNDERSCORE_TO_BLANK(s);
  EXPECT_EQ(s, "   ");
  EXPECT_EQ(TRIMMED_LENGTH("   "), 0);
  // Leading blanks count: one blank and two letters make 3.
  EXPECT_EQ(TRIMMED_LENGTH(" ab  "), 3);
}

TEST(Strings, StripQuotes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"\"grid.h5\"  ", "grid.h5"}, {"x \"a b\" \"c\"", "a b"}, {"\"open", "\"open"}, {"none", "none"}, {"\"\"", ""}};
  // The text between the first two quotes replaces the whole string, dropping whatever lies
  // outside them. Without a closing quote the string stays as it is.
  for (const auto& c : cases) {
    std::string s = c.in;
    STRIP_QUOTES(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

}  // namespace
