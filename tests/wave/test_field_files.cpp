// Tests of the reflection, mud and friction field files of the set-up.
#include <gtest/gtest.h>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "wave/input/depth_grid.h"
#include "wave/input/field_files.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::depth_text;
using qel::test::run_expecting_stop;
using qel::test::WaveScope;

namespace {

// A 3 x 2 grid of 10.5 m cells; the field files under their default names.
void grid(const WaveScope& scope) {
  scope.write("grid.dep", depth_text(3, 2, 10.5f, [](int, int) { return 2.0f; }));
  W::depth_file.open("grid.dep");
  // The grid must be read first, because the field file headers are compared with its counts and
  // cell size. The names set below refer to files that each test writes itself.
  qel::wave::read_depth_grid();
  W::sim_files[13] = "mud.dat";
  W::sim_files[14] = "friction.dat";
  W::sim_files[15] = "forward.dat";
  W::sim_files[16] = "backward.dat";
}

}  // namespace

TEST(FieldFiles, ReflectionSwitchesFollowTheFilesPresent) {
  WaveScope scope;
  grid(scope);
  struct Case {
    int iark;
    float ark;
    bool file;
    int iark_after;
    float ark_after;
  };
  // Switch 0 clears the coefficient and 1 keeps it as given. Switch 2 asks for the file; without
  // one it falls back to 1 and the constant 0.5 stays in use.
  for (const Case& c : {Case{0, 0.8f, false, 0, 0.0f}, Case{1, 0.8f, false, 1, 0.8f}, Case{2, 0.5f, false, 1, 0.5f},
                        Case{2, 0.5f, true, 2, 0.5f}}) {
    std::filesystem::remove("forward.dat");
    if (c.file) scope.write("forward.dat", "3 2 10.5\n0.1 0.2 0.3\n0.4 0.5 0.6\n");
    W::iark = c.iark;
    W::ark = c.ark;
    W::iarkr = 0;
    W::imud = 1;
    qel::ConsoleCapture console;
    qel::wave::check_field_files();
    EXPECT_EQ(W::iark, c.iark_after);
    EXPECT_FLOAT_EQ(W::ark, c.ark_after);
    EXPECT_FLOAT_EQ(W::arkr, 0.0f);
    if (c.file) {
      EXPECT_EQ(console.text(), " *** FrflFile Found ***\n     Read forward reflection coef file\n\n");
      // Rows run from the top down here too, so the first value belongs to row 2 and the last to
      // row 1.
      EXPECT_FLOAT_EQ(W::fref_f(1, 2), 0.1f);
      EXPECT_FLOAT_EQ(W::fref_f(3, 1), 0.6f);
    }
  }
}

TEST(FieldFiles, HeadersThatDoNotMatchTheGridStopTheRun) {
  WaveScope scope;
  grid(scope);
  struct Case {
    std::string file, text;
    int iark, iarkr, imud, ibf;
    std::string message;
  };
  // Each case sets the one switch that makes its file count: 2 for reflection, 0 for mud, 1 for
  // friction. The reflection and mud headers differ from 3 2 10.5 in a single value; the last case
  // has a good header but only two of the three values of row 1.
  const std::vector<Case> cases = {
      {"backward.dat", "3 2 10.0\n", 0, 2, 1, 0, "Wrong backward reflection field file\n  File: backward.dat"},
      {"forward.dat", "4 2 10.5\n", 2, 0, 1, 0, "Wrong forward reflection field file\n  File: forward.dat"},
      {"mud.dat", "3 3 10.5\n", 0, 0, 0, 0, "Wrong mud field file\n  File: mud.dat"},
      {"friction.dat", "3 1\n", 0, 0, 1, 1, "Wrong friction field file\n  File: friction.dat"},
      {"forward.dat", "3 2 10.5\n1 1 1\n1 1\n", 2, 0, 1, 0, "the file ends inside row 1 of the forward reflection"},
  };
  for (const auto& c : cases) {
    // A file left from the case before could stop the run with its own message, so all four are
    // removed first.
    for (const char* f : {"forward.dat", "backward.dat", "mud.dat", "friction.dat"}) std::filesystem::remove(f);
    scope.write(c.file, c.text);
    W::iark = c.iark;
    W::iarkr = c.iarkr;
    W::imud = c.imud;
    W::ibf = c.ibf;
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([] { qel::wave::check_field_files(); }), 1) << c.file;
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
  }
}

TEST(FieldFiles, MudAndFriction) {
  WaveScope scope;
  grid(scope);
  struct Case {
    std::string mud;  // empty: no file
    int imud, imud_after;
  };
  // Mud stays on at 0 only with a readable header; a missing file or a blank line turns 0 into 1.
  // The value -1 is kept and 2 becomes 1.
  for (const Case& c : {Case{"", 0, 1}, Case{"\n", 0, 1}, Case{"3 2 10.5\n", 0, 0}, Case{"3 2 10.5\n", -1, -1},
                        Case{"3 2 10.5\n", 2, 1}}) {
    std::filesystem::remove("mud.dat");
    if (!c.mud.empty()) scope.write("mud.dat", c.mud);
    W::imud = c.imud;
    qel::ConsoleCapture console;
    qel::wave::check_field_files();
    EXPECT_EQ(W::imud, c.imud_after) << c.mud << c.imud;
    // This flag follows the presence of the file alone: the blank file sets it although the switch
    // went to 1.
    EXPECT_EQ(W::mud_on_file, !c.mud.empty());
  }
  // A friction file with the right counts and any cell size is accepted.
  scope.write("friction.dat", "3 2 99.0\n");
  // The last mud case left its file in place with the switch at 1, and the exact text below shows
  // that it adds no message.
  W::ibf = 1;
  qel::ConsoleCapture console;
  qel::wave::check_field_files();
  EXPECT_EQ(console.text(), "\n *** FricFile FOUND ***\n     Read friction coef file\n\n");
}
