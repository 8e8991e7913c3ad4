// The wave model's path, console and timing helpers.
#include <gtest/gtest.h>

#include <string>

#include "support/run_helpers.h"
#include "wave/output/spare_helpers.h"

TEST(SpareHelpers, PathsSplitAtTheLastBackslash) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  };
  // The directory keeps its closing backslash, and blanks and tabs around the path are dropped. A
  // path that ends in a backslash has an empty name, and a forward slash does not split at all.
  for (const Case& c : {Case{"C:\\runs\\case1\\sim.sim", "C:\\runs\\case1\\", "sim.sim"},
                        Case{"  \tsim.sim   ", "", "sim.sim"}, Case{"C:\\runs\\", "C:\\runs\\", ""},
                        Case{"runs/case1/sim.sim", "", "runs/case1/sim.sim"}}) {
    EXPECT_EQ(PATH_DIRECTORY(c.path), c.dir) << c.path;
    EXPECT_EQ(PATH_FILE_NAME(c.path), c.name) << c.path;
  }
}

TEST(SpareHelpers, PathJoin) {
  // The joined path replaces the name in place. Blanks after the directory and before the name are
  // removed first.
  std::string name = "  wave.out";
  PATH_JOIN("C:\\runs\\   ", name);
  EXPECT_EQ(name, "C:\\runs\\wave.out");
  // Cut at 180 characters; a head that fills them is the whole result.
  name = std::string(100, 'b');
  PATH_JOIN(std::string(100, 'a'), name);
  EXPECT_EQ(name, std::string(100, 'a') + std::string(80, 'b'));
  name = "x";
  PATH_JOIN(std::string(180, 'a'), name);
  EXPECT_EQ(name, std::string(180, 'a'));
}

TEST(SpareHelpers, ConsoleLinesAndFileExists) {
  testing::internal::CaptureStdout();
  // The arguments are a start and an end time in seconds: 3725.5 is 3600 + 2 * 60 + 5.5, and 70.25
  // - 10 = 60.25 gives one minute and 0.25 seconds.
  WRITE_CPU_TIME(0.0f, 3725.5f);
  WRITE_CPU_TIME(10.0f, 70.25f);
  PAUSE_PROMPT();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " CPU-TIME=    1h 2m 5.5000000s\n"
            " CPU-TIME=    0h 1m 0.2500000s\n"
            " Press <RETURN> to continue...\n");
  qel::test::TempDir dir;
  dir.write("a.txt", "x");
  EXPECT_TRUE(FILE_EXISTS(dir.file("a.txt")));
  EXPECT_FALSE(FILE_EXISTS(dir.file("b.txt")));
}
