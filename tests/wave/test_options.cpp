// Tests of the options file in both forms, "std.dat", the limits, the thread
// count and the parameter echo.
#include <gtest/gtest.h>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "wave/input/options.h"
#include "wave/wave_fixture.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::run_expecting_stop;
using qel::test::WaveScope;

namespace {

// Reads an options file of the given text; returns whether it was positional.
bool read_options(const WaveScope& scope, const std::string& text) {
  // Each call rewrites opts.std and opens it again, so one test can read several option texts in
  // turn. The reader takes no argument: it works on W::opts_file, which has to be open first.
  scope.write("opts.std", text);
  W::opts_file.open("opts.std");
  return qel::wave::read_options_file();
}

// Gives the console text of a read that must stop with exit code 1. The capture is set up before
// the read, so the error message lands in it.
std::string stop_message(const WaveScope& scope, const std::string& text) {
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([&] { read_options(scope, text); }), 1);
  return console.text();
}

}  // namespace

// A positional line sets words by their place and may end early: "1 0 2" fills iprp, icur and ibk,
// and the words after them hold the values checked here. The second line is full, with 25 values
// separated by commas instead of blanks; its fifth is kout, its eleventh akap and its last iroll.
TEST(Options, PositionalLineSetsTheWordsItHolds) {
  WaveScope scope;
  EXPECT_TRUE(read_options(scope, "1 0 2\n"));
  EXPECT_EQ(W::iprp, 1);
  EXPECT_EQ(W::icur, 0);
  EXPECT_EQ(W::ibk, 2);
  EXPECT_EQ(W::irs, 0);
  EXPECT_FLOAT_EQ(W::akap, 1.0f);
  EXPECT_FLOAT_EQ(W::arkr, 0.3f);
  EXPECT_EQ(W::iproc, 1);

  read_options(scope, "0,1,1,2,-2,0,-1,1,2,2,0.5,0.1,0.7,0.2,4,1,1,1,1,1,2,1,4,1,1\n");
  EXPECT_EQ(W::iprp, 0);
  EXPECT_EQ(W::kout, -2);
  EXPECT_EQ(W::iwet, -1);
  EXPECT_FLOAT_EQ(W::akap, 0.5f);
  EXPECT_FLOAT_EQ(W::arkr, 0.2f);
  EXPECT_EQ(W::iwvbk, 4);
  EXPECT_EQ(W::isolv, 2);
  EXPECT_EQ(W::iproc, 4);
  EXPECT_EQ(W::iroll, 1);
}

TEST(Options, NamedLinesSetTheirTaggedWords) {
  WaveScope scope;
  // An empty line between named lines does not end them, and text after a tag, like "formula", is
  // passed over. So is the "!free" line, although an unknown tag such as "!ibrk" stops the run.
  EXPECT_FALSE(read_options(scope, "0.8 !akap\n0.2 !ark\n\n2 !iwvbk formula\n1 !iwet\n3 !iwet\n7 !free comment\n"));
  EXPECT_FLOAT_EQ(W::akap, 0.8f);
  EXPECT_FLOAT_EQ(W::ark, 0.2f);
  EXPECT_FLOAT_EQ(W::arkr, 0.3f);  // "!ark" is not the start of "!arkr"
  EXPECT_EQ(W::iwvbk, 2);
  EXPECT_EQ(W::iwet, 3);  // the later line wins
  // "!iark" and "!iarkr" likewise.
  read_options(scope, "2 !iarkr\n0.9 !arkr\n1 !iark\n");
  // The longer name stands before the shorter one in the text, so a reader that matched only the
  // leading letters would take "!iarkr" for "!iark" and leave iarkr without its 2.
  EXPECT_EQ(W::iarkr, 2);
  EXPECT_EQ(W::iark, 1);
  EXPECT_FLOAT_EQ(W::arkr, 0.9f);
}

TEST(Options, NamedCountsAreFollowedByTheirCells) {
  WaveScope scope;
  // Cells are pairs of i and j that may share a line or run over several: a count of 3 takes six
  // numbers, here four from one line and two from the next, giving (10, 20), (30, 40) and (50,
  // 60). After a blank line the named lines go on, and "!irs" shows that reading resumes correctly
  // after the nest cells too.
  read_options(scope, "3 !kout\n10 20 30 40\n50 60\n   \n2 !inest\n1 2 3 4\n1 !irs\n");
  ASSERT_EQ(W::kout_i.size(), 3u);
  EXPECT_EQ(W::kout_i, (std::vector<int>{10, 30, 50}));
  EXPECT_EQ(W::kout_j, (std::vector<int>{20, 40, 60}));
  EXPECT_EQ(W::inest, 2);
  EXPECT_EQ(W::nest_i, (std::vector<int>{1, 3}));
  EXPECT_EQ(W::nest_j, (std::vector<int>{2, 4}));
  EXPECT_EQ(W::irs, 1);
}

TEST(Options, PositionalCellsFollowTheOptionLine) {
  WaveScope scope;
  // The sign of kout does not count for the number of cells: -2 is followed by two lines, one cell
  // on each, with anything after the pair ignored. Then come the nest count 1 and its cell (2, 3).
  // The cells are read by a second call, which carries on in the same open file after the option
  // line.
  read_options(scope, "1 0 0 0 -2\n3 4\n5 6 ignored\n1\n2 3\n");
  W::ni = 10;
  W::nj = 10;
  qel::wave::read_positional_cells();
  EXPECT_EQ(W::kout_i, (std::vector<int>{3, 5}));
  EXPECT_EQ(W::kout_j, (std::vector<int>{4, 6}));
  EXPECT_EQ(W::inest, 1);
  EXPECT_EQ(W::nest_i, (std::vector<int>{2}));
  // No nest count: no nest cells.
  read_options(scope, "1 0 0 0 1\n3 4\n");
  // The file ends after the one selected cell, so inest has to fall back from the 1 of the
  // previous read to 0.
  qel::wave::read_positional_cells();
  EXPECT_EQ(W::inest, 0);
  // A cell off the grid stops the run.
  W::ni = 4;
  qel::ConsoleCapture console;
  read_options(scope, "1 0 0 0 1\n5 4\n");
  qel::wave::read_positional_cells();
  // Reading takes the cell (5, 4) as it stands; only this later check compares it with the grid,
  // where i = 5 exceeds ni = 4.
  EXPECT_EQ(run_expecting_stop([] { qel::wave::check_option_cells(); }), 1);
  EXPECT_NE(console.text().find("a selected cell lies outside the grid"), std::string::npos);
}

TEST(Options, BadOptionLinesStopTheRun) {
  WaveScope scope;
  struct Case {
    std::string text;
    std::string message;
  };
  // In order: an unknown tag, a fraction given for an integer option, an unreadable positional
  // word, reported by the name of its place (the third is ibk), an untagged line that ends the
  // options while a tagged one still follows, and a count of 2 with only one cell behind it.
  const std::vector<Case> cases = {
      {"1 !iprp\n2 !ibrk\n", "unknown option !ibrk\n  File: opts.std\n  Line: 2"},
      {"1.5 !iprp\n", "cannot read the value of option !iprp\n  File: opts.std\n  Line: 1"},
      {"1 0 x 0\n", "cannot read the value of option ibk\n  File: opts.std\n  Line: 1"},
      {"1 !iprp\nend of the options\n2 !ibre\n", "line 3 still holds an option\n  File: opts.std\n  Line: 2"},
      {"2 !kout\n1 2\n", "the file ends before the 2 selected cells are read"},
  };
  for (const auto& c : cases) {
    const std::string text = stop_message(scope, c.text);
    EXPECT_NE(text.find(c.message), std::string::npos) << c.text << "\n" << text;
  }
}

TEST(Options, LimitsAreAppliedWithTheirMessages) {
  WaveScope scope;
  struct Case {
    std::string options;
    int min_ibk;
    std::string console;
    float bf, akap;
    int ibk;
  };
  using qel::text::free_line;
  // With ibf 0 the friction value is cleared without a message, so 0.7 becomes 0. In the last case
  // min_ibk 3 lifts ibk to 3 and akap is cut from 5 to 4; the texts are compared whole, so the
  // dissipation message must come before the one for akap.
  const std::vector<Case> cases = {
      {"2.5 !bf\n1 !ibf\n", 0, "*** bed friction index bf > 3, reset to 1 ***\n", 1.0f, 1.0f, 0},
      {"0.7 !bf\n0 !ibf\n", 0, "", 0.0f, 1.0f, 0},
      {"5 !akap\n1 !ibre\n", 3,
       free_line({"*** Reset dissipation index to", 3, " ***"}) + "\n*** diffraction coef akap > 4, reset to 4 ***\n",
       0.0f, 4.0f, 3},
  };
  for (const auto& c : cases) {
    read_options(scope, c.options);
    qel::ConsoleCapture console;
    qel::wave::limit_options(c.min_ibk);
    EXPECT_EQ(console.text(), c.console);
    EXPECT_FLOAT_EQ(W::bf, c.bf);
    EXPECT_FLOAT_EQ(W::akap, c.akap);
    EXPECT_EQ(W::ibk, c.ibk);
  }
  // Both reflection limits are broken at once: each gives its own line, ark before arkr, and
  // nothing else may be printed.
  read_options(scope, "1.5 !ark\n1.2 !arkr\n");
  qel::ConsoleCapture console;
  qel::wave::limit_options(0);
  EXPECT_EQ(console.text(),
            "*** norm reflect index ark > 1, reset to 1 ***\n*** sea reflect index arkr > 1, reset to 1 ***\n");
}

TEST(Options, StdDatRaisesTheDissipationIndexAndReplacesLaterWords) {
  WaveScope scope;
  read_options(scope, "1 0 1 0 3\n");
  scope.write("std.dat", "9 9 3 9 0 0 0 0 0 0 2.0 0.0 0.5 0.3 4 0 0 0 0 0 0 0 1 0 0\n");
  // The third value of std.dat comes back as a lower bound for ibk. The raise from 1 to 3, with
  // its message, is made by limit_options, so the returned value has to be passed on to it.
  const int min_ibk = qel::wave::read_std_dat();
  EXPECT_EQ(min_ibk, 3);
  EXPECT_EQ(W::kout, 0);       // all 25 values read: kout replaced
  EXPECT_FLOAT_EQ(W::akap, 2.0f);
  EXPECT_EQ(W::iwvbk, 4);
  EXPECT_EQ(W::iprp, 1);       // positions 1, 2, 4 and 6 are not used
  qel::ConsoleCapture console;
  qel::wave::limit_options(min_ibk);
  EXPECT_EQ(W::ibk, 3);
  EXPECT_NE(console.text().find("*** Reset dissipation index to"), std::string::npos);

  // A short line replaces what it holds and leaves kout alone.
  read_options(scope, "1 0 1 0 3\n");
  // The fifth value is 0 here as well, but with only eight values on the line kout keeps the 3 of
  // the options file. The seventh and eighth still set iwet and ibf.
  scope.write("std.dat", "9 9 2 9 0 0 -1 1\n");
  EXPECT_EQ(qel::wave::read_std_dat(), 2);
  EXPECT_EQ(W::kout, 3);
  EXPECT_EQ(W::iwet, -1);
  EXPECT_EQ(W::ibf, 1);
}

TEST(Options, ThreadCountFollowsIprocAndIsolv) {
  WaveScope scope;
  qel::set_thread_count(1);
  const int most = qel::parallel_max_threads();
  struct Case {
    std::string options;
    int iproc;
  };
  // With isolv 1 a request for two threads is cut to one, and 0 is raised to 1. A request for 1000
  // is cut to the largest number available, but stays as given where that number is 1, so the
  // expected value depends on the machine.
  for (const Case& c : {Case{"2 !iproc\n1 !isolv\n", 1}, Case{"0 !iproc\n", 1},
                        Case{"1000 !iproc\n", most > 1 ? most : 1000}}) {
    read_options(scope, c.options);
    qel::wave::settle_thread_count();
    EXPECT_EQ(W::iproc, c.iproc) << c.options;
  }
  if (most > 1) {
    EXPECT_EQ(qel::thread_count(), most);
  }
  // In a coupled run the flow model's thread count stays.
  qel::set_thread_count(1);
  // Run mode 3 is the coupled run. The request for two threads must not touch the count of 1 set
  // just before.
  STEER_DATA::run_mode = 3;
  read_options(scope, "2 !iproc\n");
  qel::wave::settle_thread_count();
  EXPECT_EQ(qel::thread_count(), 1);
}

TEST(Options, ParameterEchoOnTheConsoleAndInTheLogOfACoupledRun) {
  WaveScope scope;
  // The values fill all 25 places, and the -100 for kout is there because it needs four columns,
  // which is where console and log differ.
  read_options(scope, "1 0 2 1 -100 0 -1 1 2 0 0.8 0.25 0.5 0.3 2 0 1 0 1 0 0 1 4 1 0\n");
  const std::string echo =
      " iprp    icur    ibk     irs    kout     ibnd     iwet    ibf     iark    iarkr\n"
      "  1       0       2       1    -100       0      -1       1       2       0\n"
      "\n"
      " akap    bf      ark     arkr   iwvbk    nonln    igrav   irunup  imud    iwnd\n"
      " 0.8000  0.2500  0.5000  0.3000   2       0       1       0       1       0\n"
      "\n"
      " isolv   ixmdf   iproc   iview   iroll\n"
      "  0       1       4       1       0\n"
      "\n";
  {
    qel::ConsoleCapture console;
    qel::wave::write_parameter_echo();
    EXPECT_EQ(console.text(), echo);
    EXPECT_FALSE(scope.exists("QEL_DIAG.txt"));  // a wave-only run logs nothing
  }
  STEER_DATA::run_mode = 3;
  qel::ConsoleCapture console;
  qel::wave::write_parameter_echo();
  EXPECT_EQ(console.text(), echo);
  // The log lays the first value line out evenly.
  std::string logged = echo;
  // (a count that needs four columns fills its field of three with asterisks).
  const std::string console_values = "  1       0       2       1    -100       0      -1       1       2       0";
  // Both forms of the line are equally long, so only the kout field changes and the columns after
  // it stay in place.
  logged.replace(logged.find(console_values), console_values.size(),
                 "  1       0       2       1     ***       0      -1       1       2       0");
  EXPECT_EQ(scope.diag(), logged);
}

TEST(Options, ViewConflictsResetIprpOrIview) {
  WaveScope scope;
  struct Case {
    int iprp, iview, iprp_after, iview_after;
    std::string console;
  };
  // Equal values clash only at 2, where iprp gives way and becomes 0. With iview 1 and iprp 2 it
  // is iview that is reset, and the pair 1 and 1 passes without a message.
  for (const Case& c : {Case{2, 2, 0, 2, "*** Conflict: iprp(=iview)= 2, reset to 0 ***\n"},
                        Case{2, 1, 2, 0, "*** Given: iview=1 but iprp=2, reset to 0 ***\n"}, Case{1, 1, 1, 1, ""}}) {
    W::iprp = c.iprp;
    W::iview = c.iview;
    qel::ConsoleCapture console;
    qel::wave::resolve_view_conflicts();
    EXPECT_EQ(W::iprp, c.iprp_after);
    EXPECT_EQ(W::iview, c.iview_after);
    EXPECT_EQ(console.text(), c.console);
  }
}
