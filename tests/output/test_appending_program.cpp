// Continuations that append to the files of the run they continue, through
// the qel program: each dataset and each text series takes only the times
// its own file does not hold yet, whatever the earlier run left (a pass cut
// between two datasets by a kill or a full disk, a group whose level output
// is off), and a run continued from a time its files have passed says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"
#include "h5_read.h"
#include "seiche_case.h"
#include "support/full_disk.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

namespace h5 = qel::test::h5;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {


// Every step of 120 s up to 1 h, as a range list.
const std::string every_step = "1 0 1 0.033333333333333";
// Every step up to 0.4667 h: a list that stops a step before 0.5 h.
const std::string every_step_to_0_4667 = "1 0 0.466666666666667 0.033333333333333";

// The bay of ni x nj cells (6 x 4 unless given) open to the east with a tide
// from rest, steps of 120 s, with two observation cells and a save point
// whose records follow the steps; the level follows time list 1, the
// currents time list 2.
void write_bay(const RunDir& dir, const std::string& cards, int ni = 6, int nj = 4) {
  std::vector<int> mouth;
  for (int j = 1; j <= nj; ++j) mouth.push_back(ni * j);
  dir.write("bay.tel", qel::test::tel_grid_text(ni, nj));
  dir.write("bay.bid", qel::test::bid_text({mouth}));
  dir.write("bay.qelcards",
            "STARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 120 sec\nRAMP_DURATION 0.25 hrs\n"
            "MANNINGS_N_CONSTANT 0.025\n" +
                cards +
                "TIME_SERIES_INCREMENT 120\nTIME_SERIES_OBS_CELLS_BEGIN\n3\n5\nELEV_OBS_CELLS_END\n"
                "HYDRO_OUTPUT_INTERVAL 120 sec\nSAVE_POINT Mouth 1 450 150 HYDRO\n"
                "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.3 40.0\n    CONSTITUENT K1 0.1 200.0\n"
                "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\nEND_PARAMETERS\n");
}

qel::test::ProgramResult run(const RunDir& dir) { return qel::test::run_bay(dir); }

// The card lines of a run to `hours` whose level and currents follow the
// given lists (empty: the group is not written).
std::string run_cards(const std::string& hours, const std::string& level, const std::string& currents) {
  std::string cards = "DURATION_RUN " + hours + " hrs\n";
  if (!level.empty()) cards += "TIME_LIST_1 " + level + "\nWSE_OUT_TIMES_LIST 1\n";
  if (!currents.empty()) cards += "TIME_LIST_2 " + currents + "\nVEL_OUT_TIMES_LIST 2\n";
  return cards;
}

// The record lines of a series file: those after its header (the lines
// after the last "_TS_BEGIN" of a save-point file; the lines not opened by
// "%" of an observation file).
std::vector<std::string> records(const std::string& file) {
  std::vector<std::string> lines = qel::test::lines_of(read_file(file)), kept;
  size_t first = 0;
  for (size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find("_TS_BEGIN") != std::string::npos) first = k + 1;
  for (size_t k = first; k < lines.size(); ++k)
    if (lines[k].rfind("%", 0) != 0) kept.push_back(lines[k]);
  return kept;
}

// Drops the last record of a series file, as a run killed between two of
// its series leaves it.
void drop_last_line(const std::string& file) {
  std::vector<std::string> lines = qel::test::lines_of(read_file(file));
  lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::ofstream(file, std::ios::binary) << text;
}

const char* const series_files[] = {"bay_u.txt", "bay_v.txt", "bay_eta.txt", "bay_eta.sp", "bay_uv.sp",
                                    "bay_flux.sp", "bay_totdep.sp"};

// Every dataset of the solution files of `whole` is in `continued` with the
// same times and values; every series file has the same records.
void expect_same_output(const RunDir& whole, const RunDir& continued, const std::vector<std::string>& solution_files) {
  for (const std::string& name : solution_files) {
    SCOPED_TRACE(name);
    const auto datasets = h5::children(whole.file(name), "/Simulation");
    ASSERT_FALSE(datasets.empty());
    EXPECT_EQ(h5::children(continued.file(name), "/Simulation"), datasets);
    for (const std::string& dataset : datasets) {
      const std::string path = "/Simulation/" + dataset;
      EXPECT_EQ(h5::values<double>(continued.file(name), path + "/Times"),
                h5::values<double>(whole.file(name), path + "/Times"))
          << dataset;
      EXPECT_EQ(h5::values<float>(continued.file(name), path + "/Values"),
                h5::values<float>(whole.file(name), path + "/Values"))
          << dataset;
    }
  }
  for (const char* name : series_files) {
    const auto expected = records(whole.file(name));
    EXPECT_EQ(expected.size(), 19u) << name;
    EXPECT_EQ(records(continued.file(name)), expected) << name;
  }
}

struct Layout {
  const char* name;
  std::string version;                   // card line
  std::vector<std::string> files;        // solution files
  std::vector<std::string> series = {};  // text series beyond the bay's own
};

const Layout layouts[] = {{"one file", "", {"bay_sol.h5"}},
                          {"a file per group", "QEL_VERSION 3.8\n", {"bay_wse.h5", "bay_vel.h5"}}};

// The files as a pass cut between the level and the currents leaves them: a
// run to 0.5 h whose currents and two of its series stop at 0.4667 h, with a
// hot start at 0.4 h.
void write_cut_files(const RunDir& dir, const Layout& layout, int ni = 6, int nj = 4) {
  write_bay(dir, layout.version + run_cards("0.5", every_step, every_step_to_0_4667) + "HOT_START_TIME 0.4\n", ni,
            nj);
  const auto cut = run(dir);
  ASSERT_EQ(cut.exit_status, 0) << cut.output;
  drop_last_line(dir.file("bay_v.txt"));
  drop_last_line(dir.file("bay_uv.sp"));
}

}  // namespace

// Continued from the hot start in the same directory, the cut files end as
// the undisturbed run's: every time once in every dataset and series, the
// values bit for bit.
TEST(AppendingProgram, CutPassIsCompletedDatasetByDataset) {
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    TempDir root;
    const RunDir whole(root, "whole"), cut(root, "cut");
    write_bay(whole, layout.version + run_cards("0.6", every_step, every_step));
    ASSERT_EQ(run(whole).exit_status, 0);
    write_cut_files(cut, layout);

    write_bay(cut, layout.version + run_cards("0.6", every_step, every_step) +
                       "INITIAL_CONDITION_FILE Hot_Start.h5\n");
    const auto continued = run(cut);
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    EXPECT_NE(continued.output.find("  Hot Start Time:        0.400 hours\n"), std::string::npos) << continued.output;
    EXPECT_NE(continued.output.find("  Last Output Time:      0.500 hours\n"), std::string::npos) << continued.output;
    // The pass at 0.5 h writes the currents alone, and says so once.
    EXPECT_NE(continued.output.find(" WRITING GLOBAL OUTPUT -     0.5000 hrs."), std::string::npos);
    EXPECT_EQ(continued.output.find(" WRITING GLOBAL OUTPUT -     0.4667 hrs."), std::string::npos);
    // The files hold 0.5 h, after the hot start: said at the set-up; each
    // received what it lacked, so nothing is said at the end.
    EXPECT_NE(continued.output.find("WARNING: Output files hold times after the hot start time:    0.4000 hrs\n"),
              std::string::npos)
        << continued.output;
    EXPECT_EQ(continued.output.find("WARNING: Output files received nothing"), std::string::npos) << continued.output;
    expect_same_output(whole, cut, layout.files);
  }
}

// A file per group with the level output off: the currents' file alone tells
// the continuation what is written; it writes no time twice.
TEST(AppendingProgram, CurrentsWithoutLevelOutputAreNotWrittenTwice) {
  TempDir root;
  const RunDir whole(root, "whole"), same(root, "same");
  const std::string version = "QEL_VERSION 3.8\n";
  write_bay(whole, version + run_cards("0.6", "", every_step));
  ASSERT_EQ(run(whole).exit_status, 0);
  write_bay(same, version + run_cards("0.5", "", every_step) + "HOT_START_TIME 0.4\n");
  ASSERT_EQ(run(same).exit_status, 0);
  write_bay(same, version + run_cards("0.6", "", every_step) + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
  const auto continued = run(same);
  ASSERT_EQ(continued.exit_status, 0) << continued.output;
  EXPECT_NE(continued.output.find("  Last Output Time:      0.500 hours\n"), std::string::npos) << continued.output;
  EXPECT_FALSE(std::filesystem::exists(same.file("bay_wse.h5")));
  expect_same_output(whole, same, {"bay_vel.h5"});
}

// A continuation that fills the disk while it appends stops with some
// datasets a pass ahead of others; continued once more from its hot start,
// the files end as the undisturbed run's. A bay of 40 x 10 cells: a step's
// values (1600 bytes) outweigh what the file's structure adds.
TEST(AppendingProgram, FullDiskWhileAppendingIsCompletedByTheNextContinuation) {
  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded full disk here";
  TempDir root;
  const RunDir whole(root, "whole"), cut(root, "cut");
  const Layout& layout = layouts[0];
  write_bay(whole, run_cards("0.6", every_step, every_step), 40, 10);
  ASSERT_EQ(run(whole).exit_status, 0);
  write_cut_files(cut, layout, 40, 10);
  write_bay(cut,
            run_cards("0.6", every_step, every_step) + "HOT_START_INTERVAL 0.1\nINITIAL_CONDITION_FILE Hot_Start.h5\n",
            40, 10);
  // Full three eighths of the way from the cut file to the undisturbed
  // run's: the pass at 0.5333 h stops between its datasets.
  const auto size = [](const std::string& file) { return static_cast<long long>(std::filesystem::file_size(file)); };
  const long long from = size(cut.file("bay_sol.h5")), to = size(whole.file("bay_sol.h5"));
  {
    const qel::test::FullDisk full("bay_sol.h5", from + (to - from) * 3 / 8);
    const auto stopped = run(cut);
    ASSERT_EQ(stopped.exit_status, 1) << stopped.output;
  }
  const auto level = h5::values<double>(cut.file("bay_sol.h5"), "/Simulation/Water_Elevation/Times");
  const auto currents = h5::values<double>(cut.file("bay_sol.h5"), "/Simulation/Current_Velocity/Times");
  EXPECT_EQ(level.size(), currents.size() + 1);
  const auto continued = run(cut);
  ASSERT_EQ(continued.exit_status, 0) << continued.output;
  expect_same_output(whole, cut, layout.files);
}

// A continuation from a time its files have passed (a re-run with another
// roughness): the files keep the earlier run's values, and the run says so
// at its set-up and again at its end, naming each file and both times.
TEST(AppendingProgram, RerunFromAnEarlierHotStartWarnsAndKeepsTheFiles) {
  TempDir root;
  const RunDir same(root, "same");
  write_bay(same, run_cards("0.6", every_step, every_step) + "HOT_START_TIME 0.4\n");
  ASSERT_EQ(run(same).exit_status, 0);
  std::vector<std::string> before;
  const std::vector<std::string> files = {"bay_sol.h5", "bay_eta.txt", "bay_uv.sp"};
  for (const std::string& name : files) before.push_back(read_file(same.file(name)));

  write_bay(same, run_cards("0.6", every_step, every_step) + "INITIAL_CONDITION_FILE Hot_Start.h5\n" +
                      "MANNINGS_N_CONSTANT 0.04\n");
  const auto rerun = run(same);
  ASSERT_EQ(rerun.exit_status, 0) << rerun.output;
  const std::string start_warning = "WARNING: Output files hold times after the hot start time:    0.4000 hrs\n";
  const std::string end_warning =
      "WARNING: Output files received nothing from this run; they hold times after the hot start time:    0.4000 "
      "hrs\n";
  const size_t at_start = rerun.output.find(start_warning);
  const size_t at_end = rerun.output.find(end_warning);
  ASSERT_NE(at_start, std::string::npos) << rerun.output;
  ASSERT_NE(at_end, std::string::npos) << rerun.output;
  EXPECT_LT(at_start, rerun.output.find("Hot Start Initialization Complete"));
  EXPECT_GT(at_end, rerun.output.find("Hot Start Initialization Complete"));
  for (const size_t at : {at_start, at_end})
    for (const std::string& name : files)
      EXPECT_NE(rerun.output.find("  " + same.file(name) + ": last time    0.6000 hrs\n", at), std::string::npos)
          << name << "\n" << rerun.output;
  EXPECT_EQ(read_file(same.file("QEL_DIAG.txt")).find(end_warning) != std::string::npos, true);
  for (size_t k = 0; k < files.size(); ++k) {
    if (files[k] == "bay_eta.txt") {
      // The observation file gains the continuation's header line only.
      EXPECT_EQ(read_file(same.file(files[k])), before[k] + "% time(hrs)         3         5\n");
    } else {
      EXPECT_EQ(read_file(same.file(files[k])), before[k]) << files[k];
    }
  }
}

// ---- Files cut by a kill ------------------------------------------------------------------

namespace {

// The datasets of an XMDF file: the groups below `group` that hold "Times".
std::vector<std::string> datasets_below(const std::string& file, const std::string& group) {
  std::vector<std::string> found;
  for (const std::string& child : h5::children(file, group)) {
    const std::string path = group + "/" + child;
    if (h5::exists(file, path + "/Times")) {
      found.push_back(path);
    } else if (child != "PROPERTIES") {
      for (std::string& below : datasets_below(file, path)) found.push_back(std::move(below));
    }
  }
  return found;
}

// Every dataset of `name` in `continued` equals the one in `whole`: the same
// times, values, minima and maxima, each step once.
void expect_same_datasets(const RunDir& whole, const RunDir& continued, const std::string& name) {
  SCOPED_TRACE(name);
  const auto datasets = datasets_below(whole.file(name), "/Simulation");
  ASSERT_FALSE(datasets.empty());
  ASSERT_EQ(datasets_below(continued.file(name), "/Simulation"), datasets);
  for (const std::string& path : datasets) {
    EXPECT_EQ(h5::values<double>(continued.file(name), path + "/Times"),
              h5::values<double>(whole.file(name), path + "/Times"))
        << path;
    for (const char* series : {"/Values", "/Mins", "/Maxs"}) {
      const auto expected = h5::values<float>(whole.file(name), path + series);
      auto got = h5::values<float>(continued.file(name), path + series);
      // Rows a failed append grew and took back are no steps.
      got.resize(std::min(got.size(), expected.size()));
      EXPECT_EQ(got, expected) << path << series;
    }
  }
}

// The bay with every output every step, the currents as a second group, a
// statistics window and a hot start every step, deflated, to `hours`.
std::string killed_case_cards(const std::string& hours) {
  return run_cards(hours, every_step, every_step) +
         "XMDF_COMPRESSION ON\nFLOW_STATISTICS 0.1 0.3 0.0333333333333333\nHOT_START_INTERVAL 0.0333333333333333\n";
}

// Writes `end` (bytes) as the end-of-file address of the version-0 superblock
// of `file`: bytes 40 to 47, little-endian.
void write_end_address(const std::string& file, unsigned long long end) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  char bytes[8];
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<char>((end >> (8 * k)) & 0xffu);
  f.seekp(40);
  f.write(bytes, 8);
}

// A run to 0.4 h killed while it wrote the pass at 0.3333 h: its solution
// file holds the pass, but the file's end on record is where it was before
// the pass (a file the library never closed); the hot start of 0.3333 h
// was written. Returns the path of that file.
void write_killed_files(const RunDir& dir) {
  write_bay(dir, killed_case_cards("0.3"));
  const auto first = run(dir);
  ASSERT_EQ(first.exit_status, 0) << first.output;
  const auto before = std::filesystem::file_size(dir.file("bay_sol.h5"));
  write_bay(dir, killed_case_cards("0.333333333333333") + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
  const auto second = run(dir);
  ASSERT_EQ(second.exit_status, 0) << second.output;
  ASSERT_GT(std::filesystem::file_size(dir.file("bay_sol.h5")), before);
  write_end_address(dir.file("bay_sol.h5"), before);
}

}  // namespace

// A continuation never trusts a file that was not closed cleanly: it reads
// back every step the file holds, says so naming the file, writes its new
// steps after all the file's data, and the files end as the undisturbed
// run's.
TEST(AppendingProgram, FileCutByAKillIsReadBackAndContinuedAfterItsData) {
  TempDir root;
  const RunDir whole(root, "whole"), killed(root, "killed");
  write_bay(whole, killed_case_cards("0.4"));
  ASSERT_EQ(run(whole).exit_status, 0);
  write_killed_files(killed);

  write_bay(killed, killed_case_cards("0.4") + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
  const auto continued = run(killed);
  ASSERT_EQ(continued.exit_status, 0) << continued.output;
  EXPECT_NE(continued.output.find("WARNING: Output file was not closed cleanly by the earlier run: " +
                                  killed.file("bay_sol.h5") +
                                  "\n  Every step it lists was read back; this run writes its new steps after its data\n"),
            std::string::npos)
      << continued.output;
  EXPECT_EQ(continued.output.find("not closed cleanly by the earlier run: " + killed.file("bay_stat.h5")),
            std::string::npos);
  expect_same_datasets(whole, killed, "bay_sol.h5");
  expect_same_datasets(whole, killed, "bay_stat.h5");
}

namespace {

// Spoils the stored (deflated) chunk of step `k` (from 0) of the dataset at
// `path`: its bytes become zeros, which do not inflate.
void spoil_chunk(const std::string& file, const std::string& path, hsize_t k) {
  haddr_t address = 0;
  hsize_t size = 0;
  {
    h5::Handle f = h5::open_file(file);
    h5::Handle d(H5Dopen2(f.get(), (path + "/Values").c_str(), H5P_DEFAULT), H5Dclose);
    const hsize_t offset[3] = {k, 0, 0};
    unsigned mask = 0;
    ASSERT_GE(H5Dget_chunk_info_by_coord(d.get(), offset, &mask, &address, &size), 0);
  }
  ASSERT_GT(size, 0u);
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(address));
  const std::string zeros(size, '\0');
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// Spoils the head of the object at `path` (a dataset's group): its first
// bytes become zeros, which no object header starts with.
void spoil_object_header(const std::string& file, const std::string& path) {
  haddr_t address = 0;
  {
    h5::Handle f = h5::open_file(file);
    H5O_info_t info;
    ASSERT_GE(H5Oget_info_by_name2(f.get(), path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT), 0);
    address = info.addr;
  }
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(address));
  const std::string zeros(16, '\0');
  out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

}  // namespace

// A file cut by a kill whose listed step cannot be read, or one of whose
// datasets cannot be opened, is never appended to: the continuation stops
// naming the file, the dataset and the time (or that it cannot be opened),
// and leaves every file as it was (the series files too). The rows spoil a
// step of the solution file, and of the statistics file cut by a kill as
// well, and the head of a dataset of that statistics file, whose window
// ended before the restart (the file cannot be begun afresh).
TEST(AppendingProgram, FileCutByAKillWithAStepThatCannotBeReadStopsTheContinuation) {
  struct Row {
    const char* file;
    const char* dataset;
    hsize_t step;      // from 0; the head of the dataset's group when `opened` is false
    const char* said;  // the lines after the file
    bool opened = true;
  };
  const Row rows[] = {
      {"bay_sol.h5", "Simulation/Current_Velocity", 6,
       "a step cannot be read:\n%\n  Dataset: Simulation/Current_Velocity\n  Time:     0.2000 hrs\n"},
      {"bay_stat.h5", "Simulation/Current_Max_Mag", 1,
       "a step cannot be read:\n%\n  Dataset: Simulation/Current_Max_Mag\n  Time:     0.3000 hrs\n"},
      {"bay_stat.h5", "Simulation/Current_Max_Mag", 0,
       "a dataset cannot be read:\n%\n  Dataset: Simulation/Current_Max_Mag\n  It cannot be opened\n", false}};
  TempDir root;
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const RunDir killed(root, "killed" + std::to_string(k++));
    write_killed_files(killed);
    const std::string file = killed.file(row.file);
    if (std::string(row.file) == "bay_stat.h5") write_end_address(file, std::filesystem::file_size(file) - 8);
    if (row.opened) {
      spoil_chunk(file, std::string("/") + row.dataset, row.step);
    } else {
      spoil_object_header(file, std::string("/") + row.dataset);
    }
    write_bay(killed, killed_case_cards("0.4") + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
    // The last series record loses its line end: the cut is not made either.
    std::string text = read_file(killed.file("bay_u.txt"));
    text.pop_back();
    std::ofstream(killed.file("bay_u.txt"), std::ios::binary) << text;
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& entry : std::filesystem::directory_iterator(killed.dir()))
      before.emplace_back(entry.path().string(), read_file(entry.path().string()));

    const auto stopped = run(killed);
    ASSERT_EQ(stopped.exit_status, 1) << stopped.output;
    std::string said = row.said;
    said.replace(said.find('%'), 1, file);
    EXPECT_NE(stopped.output.find("ERROR: Output file was not closed cleanly by the earlier run and " + said),
              std::string::npos)
        << stopped.output;
    for (const auto& [name, held] : before)
      if (!name.ends_with("QEL_DIAG.txt")) EXPECT_TRUE(read_file(name) == held) << name;
  }
}

namespace {

herr_t note_dataset(hid_t, const char* name, const H5O_info_t* info, void* found) {
  if (info->type == H5O_TYPE_DATASET) static_cast<std::vector<std::string>*>(found)->push_back(std::string("/") + name);
  return 0;
}

// Every HDF5 dataset of a file, by path.
std::vector<std::string> every_dataset(const std::string& file) {
  std::vector<std::string> found;
  h5::Handle f = h5::open_file(file);
  H5Ovisit2(f.get(), H5_INDEX_NAME, H5_ITER_INC, note_dataset, &found, H5O_INFO_BASIC);
  return found;
}

bool holds_text(const std::string& file, const std::string& path) {
  h5::Handle f = h5::open_file(file);
  h5::Handle d(H5Dopen2(f.get(), path.c_str(), H5P_DEFAULT), H5Dclose);
  h5::Handle t(H5Dget_type(d.get()), H5Tclose);
  return H5Tget_class(t.get()) == H5T_STRING;
}

// The hot-start files hold the same datasets with the same numbers.
void expect_same_hot_start(const RunDir& whole, const RunDir& continued) {
  const std::string name = "Hot_Start.h5";
  const auto datasets = every_dataset(whole.file(name));
  ASSERT_FALSE(datasets.empty());
  ASSERT_EQ(every_dataset(continued.file(name)), datasets);
  for (const std::string& path : datasets)
    if (!holds_text(whole.file(name), path))
      EXPECT_EQ(h5::values<double>(continued.file(name), path), h5::values<double>(whole.file(name), path)) << path;
}

}  // namespace

// A run killed at a random moment, continued in place from its last hot
// start, ends with the undisturbed run's files: every time once in every
// dataset and series, the values and the final hot start bit for bit. The
// kills fall at writes spread over one output pass of the solution file (3
// datasets of about 11 writes each), over the making of the statistics file
// at the window's end (its first writes, under its temporary name too, and
// its last), within a hot-start write, and within the steps of the ASCII
// dataset files (a text file's write is cut in half by the kill). Each row's
// write is placed within the undisturbed run's count of writes to its file
// (a whole number, a fraction of the count, or counted back from its last
// write), so that no change of layout moves a row outside its file unseen.
// No file the kill left under a temporary name stays. The rows alternate
// between the two time schemes.
TEST(AppendingProgram, RunKilledAtAnyWriteIsContinuedToTheUndisturbedFiles) {
  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded library here";
  const Layout super{"super files", "GLOBAL_SUPER_FILES ON\n", {"bay_sol.h5"}};
  // A weir and a tide gate on a regular schedule in cell (3, 2): their flow
  // series are kept open and buffered.
  const Layout weir{"weir", "WEIR 1 1 9 1.0 2 1 0.8 0.8 -0.5 1\n", {"bay_sol.h5"}, {"bay_weirs_method1.txt"}};
  const Layout gate{"tide gate",
                    "TIDE_GATE 1 1 9 1.0 2 0.6 0.6 0.05 -0.5 1\nTIDE_GATE_OPERATION_SCHEDULE 1 3 0 0.105 0.035\n",
                    {"bay_sol.h5"},
                    {"bay_tide_gates_method1.txt"}};
  // Three size classes, the bed composition of cell 3 a line per class.
  const Layout bed{"bed composition",
                   "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA WU\nMULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\n"
                   "BED_LAYERS_MAX_NUMBER 5\nBED_LAYERS_THICKNESS_CONSTANT 0.1\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n"
                   "BED_OBS_CELLS_BEGIN\n3\nBED_OBS_CELLS_END\n",
                   {"bay_sol.h5"},
                   {"bay_bed.txt"}};
  // A sediment window (0.1 h to 0.2 h) that ends before the flow window: the
  // flow window's pass adds its datasets to a file holding a finished window.
  const Layout sediment{"sediment window", bed.version + "SEDIMENT_STATISTICS 0.1 0.2 0.0333333333333333\n",
                        {"bay_sol.h5"}};
  struct Row {
    const Layout* layout;
    const char* file;
    double at;  // the write: N from 1 up, a fraction of the count below 1, the count less -at from 0 down
    bool three_level = false;
  };
  const Layout* one = &layouts[0];
  const Layout* per_group = &layouts[1];
  const Row rows[] = {{one, "bay_sol.h5", 197},      {one, "bay_sol.h5", 202},      {one, "bay_sol.h5", 207},
                      {one, "bay_sol.h5", 212},      {one, "bay_sol.h5", 218},      {one, "bay_sol.h5", 224},
                      {one, "bay_sol.h5", 229},      {one, "bay_stat.h5", 150},     {one, "bay_stat.h5", 500},
                      {one, "Hot_Start.h5.tmp", 1000}, {per_group, "bay_vel.h5", 131}, {per_group, "bay_vel.h5", 137},
                      {per_group, "bay_wse.h5", 70},
                      // The statistics file as it is made at the end of the window.
                      {one, "bay_stat.h5.new", 1, true}, {one, "bay_stat.h5.new", 0},
                      {one, "bay_stat.h5", 1, true},   {one, "bay_stat.h5", 3},       {one, "bay_stat.h5", 30},
                      {one, "bay_stat.h5", 0.25, true}, {one, "bay_stat.h5", 0.5},     {one, "bay_stat.h5", 0, true},
                      {per_group, "bay_stat.h5", 30, true},
                      // Its next-to-last write: the data is on disk, its end not recorded.
                      {one, "bay_stat.h5", -1}, {per_group, "bay_stat.h5", -1, true},
                      // The steps of the ASCII dataset files.
                      {&super, "bay_eta.dat", 0.5, true}, {&super, "bay_eta.dat", 0},
                      {&super, "bay_vel.dat", 0.5, true},
                      // The structures' series, killed after a hot start.
                      {&weir, "bay_sol.h5", 0.5, true}, {&gate, "bay_sol.h5", 0.75},
                      // The bed composition cut within the first, the second and the
                      // third line of a record: the record before it whole, one line of
                      // the record held, two lines held.
                      {&bed, "bay_bed.txt", -5}, {&bed, "bay_bed.txt", -4, true}, {&bed, "bay_bed.txt", -3},
                      // The statistics file killed while the flow window is added to it.
                      {&sediment, "bay_stat.h5.new", -10, true}, {&sediment, "bay_stat.h5.new", -708}};
  const std::vector<std::string> text_datasets = {"bay_eta.dat", "bay_vel.dat"};
  TempDir root;
  // The undisturbed runs, by layout and scheme.
  std::map<std::pair<const Layout*, bool>, std::unique_ptr<RunDir>> undisturbed_runs;
  const auto undisturbed = [&](const Layout* layout, bool three_level) -> const RunDir& {
    auto& dir = undisturbed_runs[{layout, three_level}];
    if (!dir) {
      dir = std::make_unique<RunDir>(root, "whole" + std::to_string(undisturbed_runs.size()));
      write_bay(*dir,
                layout->version + killed_case_cards("0.4") + (three_level ? "TEMPORAL_SCHEME THREE-LEVEL\n" : ""));
      const auto result = run(*dir);
      EXPECT_EQ(result.exit_status, 0) << result.output;
    }
    return *dir;
  };
  std::map<std::tuple<const Layout*, bool, std::string>, long long> counts;
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.layout->name) + ", " + row.file + " write at " + std::to_string(row.at) +
                 (row.three_level ? ", three levels" : ""));
    const std::string cards =
        row.layout->version + killed_case_cards("0.4") + (row.three_level ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "");
    const RunDir& whole = undisturbed(row.layout, row.three_level);
    // The undisturbed run's writes to the row's file.
    long long& count = counts[{row.layout, row.three_level, row.file}];
    if (count == 0) {
      const RunDir counted(root, "counted" + std::to_string(counts.size()));
      write_bay(counted, cards);
      const qel::test::WriteCount writes(row.file, counted.file("writes.txt"));
      ASSERT_EQ(run(counted).exit_status, 0);
      count = writes.count();
    }
    const long long write = row.at >= 1.0  ? static_cast<long long>(row.at)
                            : row.at > 0.0 ? std::max(1LL, std::llround(row.at * static_cast<double>(count)))
                                           : count + static_cast<long long>(row.at);
    ASSERT_GE(write, 1) << "of " << count;
    ASSERT_LE(write, count);
    const RunDir killed(root, "killed" + std::to_string(++k));
    write_bay(killed, cards);
    {
      const qel::test::KillAtWrite kill(row.file, write);
      const auto cut = run(killed);
      ASSERT_EQ(cut.exit_status, -1) << cut.output;
    }
    write_bay(killed, cards + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
    const auto continued = run(killed);
    ASSERT_EQ(continued.exit_status, 0) << "write " << write << " of " << count << "\n" << continued.output;
    for (const std::string& name : row.layout->files) expect_same_datasets(whole, killed, name);
    expect_same_datasets(whole, killed, "bay_stat.h5");
    for (const char* name : series_files)
      EXPECT_EQ(records(killed.file(name)), records(whole.file(name))) << name;
    for (const std::string& name : row.layout->series) {
      ASSERT_FALSE(records(whole.file(name)).empty()) << name;
      EXPECT_EQ(records(killed.file(name)), records(whole.file(name))) << name;
    }
    if (row.layout == &super)
      for (const std::string& name : text_datasets)
        EXPECT_TRUE(read_file(killed.file(name)) == read_file(whole.file(name))) << name;
    expect_same_hot_start(whole, killed);
    // No file the kill left under a temporary name stays behind.
    for (const auto& entry : std::filesystem::directory_iterator(killed.dir()))
      EXPECT_NE(entry.path().extension(), ".new") << entry.path();
  }
}

// A run killed while its flow statistics file is being made, at the end of
// the window (1 h to 12.05 h, written at 12.0667 h): the file was not closed
// cleanly and a dataset of it cannot be opened. The window ends after the
// hot start the run continues from (12 h), so the continuation writes every
// dataset of the file again: it begins the file afresh, saying so, and
// every dataset and series ends as the undisturbed run's. The bay of the
// issue (a file per group, steps of 120 s, 16 h, a hot start every 0.1 h),
// both time schemes. Before, every continuation stopped ("Could not create
// scalar dataset") and added a header line to each series file.
TEST(AppendingProgram, StatisticsFileKilledWhileMadeIsBegunAfreshWhenItsWindowEndsAfterTheRestart) {
  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded library here";
  const std::string cards = "QEL_VERSION 3.8\nDURATION_RUN 16 hrs\nTIME_LIST_1 1 0 16 0.5\nWSE_OUT_TIMES_LIST 1\n"
                            "TIME_LIST_2 1 0 16 1\nVEL_OUT_TIMES_LIST 2\nFLOW_STATISTICS 1 12.05 0.5\n"
                            "HOT_START_INTERVAL 0.1\n";
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    const std::string run_cards = cards + "TEMPORAL_SCHEME " + scheme + "\n";
    TempDir root;
    const RunDir whole(root, "whole"), killed(root, "killed");
    write_bay(whole, run_cards);
    ASSERT_EQ(run(whole).exit_status, 0);
    write_bay(killed, run_cards);
    {
      const qel::test::KillAtWrite kill("bay_stat.h5", 30);
      const auto cut = run(killed);
      ASSERT_EQ(cut.exit_status, -1) << cut.output;
      ASSERT_NE(cut.output.find("Writing Flow Statistics at:   12.07 hrs"), std::string::npos) << cut.output;
    }
    write_bay(killed, run_cards + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
    const auto continued = run(killed);
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    EXPECT_NE(continued.output.find("  Hot Start Time:       12.000 hours\n"), std::string::npos) << continued.output;
    EXPECT_NE(continued.output.find("WARNING: Output file was not closed cleanly by the earlier run and cannot be read "
                                    "back: " +
                                    killed.file("bay_stat.h5") + "\n"),
              std::string::npos)
        << continued.output;
    EXPECT_NE(continued.output.find("  This run writes every dataset it held again: the file is begun afresh\n"),
              std::string::npos)
        << continued.output;
    for (const char* name : {"bay_wse.h5", "bay_vel.h5", "bay_stat.h5"}) expect_same_datasets(whole, killed, name);
    for (const char* name : series_files)
      EXPECT_EQ(records(killed.file(name)), records(whole.file(name))) << name;
  }
}

// A series file whose last line was cut short (a full disk, a kill) loses
// that line at the continuation, with a warning naming the file and the time
// the line began with; the record is written again, and every series ends
// as the undisturbed run's.
TEST(AppendingProgram, SeriesLineCutShortIsWrittenAgain) {
  TempDir root;
  const RunDir whole(root, "whole"), cut(root, "cut");
  write_bay(whole, run_cards("0.6", every_step, every_step));
  ASSERT_EQ(run(whole).exit_status, 0);
  write_bay(cut, run_cards("0.5", every_step, every_step) + "HOT_START_TIME 0.4\n");
  ASSERT_EQ(run(cut).exit_status, 0);
  for (const char* name : {"bay_u.txt", "bay_eta.sp"}) {
    std::string text = read_file(cut.file(name));
    const size_t last = text.rfind('\n', text.size() - 2) + 1;
    ASSERT_EQ(text.substr(last, 11), "     0.5000");
    text.resize(last + 16);
    std::ofstream(cut.file(name), std::ios::binary) << text;
  }
  write_bay(cut, run_cards("0.6", every_step, every_step) + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
  const auto continued = run(cut);
  ASSERT_EQ(continued.exit_status, 0) << continued.output;
  for (const char* name : {"bay_u.txt", "bay_eta.sp"})
    EXPECT_NE(continued.output.find("WARNING: Output file ends in a line cut short by the earlier run:\n" +
                                    cut.file(name) +
                                    "\n  The line began at     0.5000 hrs; it is removed and its record written "
                                    "again\n"),
              std::string::npos)
        << name << "\n" << continued.output;
  expect_same_output(whole, cut, {"bay_sol.h5"});
}

// An ASCII dataset file cut inside a step (a kill, a full disk): within a
// value after 100 of the 296 values of the step at 0.5 h, within the line
// of a vector, within the step's "TS" line, or within the "ENDDS" that
// closes it. The continuation in place warns naming the file and the time
// removed, cuts the file back to its last whole step and writes the rest
// again: every dataset file ends byte for byte as the whole run's, every
// time once; the XMDF output and the series as well. The bay of 37 x 8
// cells with the super files on, levels and currents every step, a hot
// start at 0.4 h, run to 0.6 h.
TEST(AppendingProgram, AsciiDatasetCutInsideAStepIsWrittenAgain) {
  struct Row {
    const char* file;
    int values;            // whole value lines kept after the step's "TS" line (-1: none, cut in that line)
    int more;              // characters kept of the line after them
    const char* said;      // the second line of the warning
  };
  const Row rows[] = {
      {"bay_eta.dat", 100, 5, "  The step at     0.5000 hrs is removed and written again"},
      {"bay_vel.dat", 100, 21, "  The step at     0.5000 hrs is removed and written again"},
      {"bay_eta.dat", -1, 5, "  The step begun last is removed and written again"},
      {"bay_eta.dat", 296, 3, "  A line cut short after the step at     0.5000 hrs is removed"},
  };
  constexpr int ni = 37, nj = 8;
  const std::string super = "GLOBAL_SUPER_FILES ON\n";
  TempDir root;
  const RunDir whole(root, "whole");
  write_bay(whole, super + run_cards("0.6", every_step, every_step), ni, nj);
  ASSERT_EQ(run(whole).exit_status, 0);
  const std::vector<std::string> dataset_files = {"bay_eta.dat", "bay_vel.dat"};
  for (const std::string& name : dataset_files) ASSERT_TRUE(std::filesystem::exists(whole.file(name))) << name;
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + ", " + std::to_string(row.values) + " values");
    const RunDir cut(root, "cut" + std::to_string(k++));
    write_bay(cut, super + run_cards("0.5", every_step, every_step) + "HOT_START_TIME 0.4\n", ni, nj);
    ASSERT_EQ(run(cut).exit_status, 0);
    // Cut the file within its step of 0.5 h.
    std::string text = read_file(cut.file(row.file));
    const size_t step = text.rfind("TS 0 ");
    ASSERT_NE(step, std::string::npos);
    ASSERT_EQ(text.substr(step, 17), "TS 0       0.5000");
    size_t at = step;
    for (int line = 0; line <= row.values; ++line) at = text.find('\n', at) + 1;
    if (row.values < 0) at = step;
    text.resize(at + static_cast<size_t>(row.more));
    std::ofstream(cut.file(row.file), std::ios::binary) << text;

    write_bay(cut, super + run_cards("0.6", every_step, every_step) + "INITIAL_CONDITION_FILE Hot_Start.h5\n", ni, nj);
    const auto continued = run(cut);
    ASSERT_EQ(continued.exit_status, 0) << continued.output;
    EXPECT_NE(continued.output.find("WARNING: Output file ends in a step cut short by the earlier run:\n" +
                                    cut.file(row.file) + "\n" + row.said + "\n"),
              std::string::npos)
        << continued.output;
    for (const std::string& name : dataset_files)
      EXPECT_TRUE(read_file(cut.file(name)) == read_file(whole.file(name))) << name;
    // The super file names each dataset file once (in its own directory).
    std::string sup = read_file(cut.file("bay_sol.sup"));
    for (size_t at = sup.find(cut.file("")); at != std::string::npos; at = sup.find(cut.file(""), at))
      sup.replace(at, cut.file("").size(), whole.file(""));
    EXPECT_EQ(sup, read_file(whole.file("bay_sol.sup")));
    expect_same_output(whole, cut, {"bay_sol.h5"});
  }
}

// An ASCII dataset file left empty, or cut within its header (a kill as it
// was begun), holds no step: the continuation begins it afresh, with a
// warning naming it, and it ends byte for byte as the whole run's, named
// once in the super file. The bay with the super files on, levels and
// currents every 0.0333 h from 0.45 h, a hot start at 0.4 h, run to 0.5 h
// and continued to 0.6 h; both time schemes. Before, the steps were glued
// to what the file held, without a header.
TEST(AppendingProgram, AsciiDatasetWithoutAWholeHeaderIsBegunAfresh) {
  const std::string from_0_45 = "1 0.45 0.6 0.033333333333333";
  const std::string super = "GLOBAL_SUPER_FILES ON\n";
  const struct {
    const char* name;
    size_t kept;  // bytes kept of bay_eta.dat
  } rows[] = {{"emptied", 0}, {"cut to 60 bytes", 60}};
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    const std::string cards = super + "TEMPORAL_SCHEME " + scheme + "\n";
    TempDir root;
    const RunDir whole(root, "whole");
    write_bay(whole, cards + run_cards("0.6", from_0_45, from_0_45));
    ASSERT_EQ(run(whole).exit_status, 0);
    int k = 0;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", " + scheme);
      const RunDir cut(root, "cut" + std::to_string(k++));
      write_bay(cut, cards + run_cards("0.5", from_0_45, from_0_45) + "HOT_START_TIME 0.4\n");
      ASSERT_EQ(run(cut).exit_status, 0);
      std::string text = read_file(cut.file("bay_eta.dat"));
      text.resize(row.kept);
      std::ofstream(cut.file("bay_eta.dat"), std::ios::binary) << text;

      write_bay(cut, cards + run_cards("0.6", from_0_45, from_0_45) + "INITIAL_CONDITION_FILE Hot_Start.h5\n");
      const auto continued = run(cut);
      ASSERT_EQ(continued.exit_status, 0) << continued.output;
      EXPECT_NE(continued.output.find("WARNING: Output file holds no whole dataset header: " +
                                      cut.file("bay_eta.dat") + "\n  It holds no step; this run begins it afresh\n"),
                std::string::npos)
          << continued.output;
      for (const char* name : {"bay_eta.dat", "bay_vel.dat"})
        EXPECT_TRUE(read_file(cut.file(name)) == read_file(whole.file(name))) << name;
      std::string sup = read_file(cut.file("bay_sol.sup"));
      for (size_t at = sup.find(cut.file("")); at != std::string::npos; at = sup.find(cut.file(""), at))
        sup.replace(at, cut.file("").size(), whole.file(""));
      EXPECT_EQ(sup, read_file(whole.file("bay_sol.sup")));
      expect_same_output(whole, cut, {"bay_sol.h5"});
    }
  }
}

namespace {

// The data lines of every text series a run wrote (observation cells and
// save points), by file name: a continued run writes its headers again.
std::map<std::string, std::vector<std::string>> series_records(const RunDir& dir) {
  std::map<std::string, std::vector<std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir())) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    if ((extension == ".txt" || extension == ".sp") && name != "QEL_DIAG.txt" && name != "points.txt")
      found[name] = records(entry.path().string());
  }
  return found;
}

}  // namespace

// The storm basin (24 x 8 cells of 100 m shoaling to a dry east shore, a
// wind of 25 m/s turning every half hour) with salt, three size classes in
// five layers and waves of 0.6 m, 6 s, run whole to 1.2 h, and run in place
// to 0.4 h and continued from its own hot start (one every 0.1 h) to 1.2 h,
// once or twice on the way: every series file of the continued run, the
// level and the salt and sediment of the transport cells, the save point
// and the bed composition (a line per class), holds the whole run's records
// line for line. Steps of 30, 60 and 120 s, both time schemes, grid and
// mesh, datum 0 and -100 m, one thread against four on the team. Before,
// each continuation removed the third class line of the bed file's last
// record, which was whole, and never wrote it again. A continuation says
// nothing of the names of the bed's datasets it tries before the hot-start
// writer's own.
TEST(AppendingProgram, MultiClassRunContinuedInPlaceHoldsTheWholeRunsSeries) {
  const qel::test::TeamOnEveryGrid team;
  struct Row {
    int step;
    const char* scheme;
    qel::test::StormBasin basin;
    const char* stops;  // the hours the continued run stops at before 1.2 h
    int threads;        // of the continued run (the whole run takes one)
  };
  const Row rows[] = {{30, "TWO-LEVEL", {}, "0.4", 1},
                      {60, "THREE-LEVEL", {}, "0.4 0.8", 4},
                      {120, "TWO-LEVEL", {-100.0, false}, "0.4 0.8", 4},
                      {60, "TWO-LEVEL", {0.0, true}, "0.4 0.8", 1}};
  const std::string cards =
      "CALC_SALINITY ON\nSALINITY_IC_ASCII points.txt\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA WU\n"
      "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 5\nBED_LAYERS_THICKNESS_CONSTANT 0.1\n"
      "SEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\nHIDING_EXPOSURE_FORMULA WU\nMORPH_ACCEL_FACTOR 20\n"
      "CONSTANT_WAVE_HEIGHT 0.6\nCONSTANT_WAVE_PERIOD 6\nTIME_SERIES_INCREMENT 600\n"
      "ELEV_OBS_CELLS_BEGIN\n20\n23\n100\nELEV_OBS_CELLS_END\n"
      "Q_TRANS_OBS_CELLS_BEGIN\n20\n50\n100\nQ_TRANS_OBS_CELLS_END\nBED_OBS_CELLS_BEGIN\n50\nBED_OBS_CELLS_END\n"
      "SAVE_POINT P2 22 2150.0 50.0 HYDRO SEDIMENT SALINITY\nHYDRO_OUTPUT_INTERVAL 0.25\n"
      "SEDIMENT_OUTPUT_INTERVAL 0.25\nSALINITY_OUTPUT_INTERVAL 900 sec\nHOT_START_INTERVAL 0.1\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.step) + " s, " + row.scheme + ", " + row.basin.name() + ", stops at " +
                 row.stops + ", " + std::to_string(row.threads) + " threads");
    const std::string run_cards = cards + "HYDRO_TIMESTEP " + std::to_string(row.step) + " sec\nTEMPORAL_SCHEME " +
                                  row.scheme + "\n";
    const auto duration = [](const std::string& hours) { return "DURATION_RUN " + hours + " hrs\n"; };
    TempDir root;
    const RunDir whole(root, "whole"), continued(root, "continued");
    const auto all = qel::test::run_storm(whole, row.basin, run_cards + "NUM_THREADS 1\n" + duration("1.2"));
    ASSERT_EQ(all.exit_status, 0) << all.output;
    const std::string threads = "NUM_THREADS " + std::to_string(row.threads) + "\n";
    std::istringstream stops(row.stops);
    std::string stop;
    bool first = true;
    while (stops >> stop) {
      const auto part =
          first ? qel::test::run_storm(continued, row.basin, run_cards + threads + duration(stop))
                : qel::test::run_storm(continued, row.basin, run_cards + threads + duration(stop),
                                       continued.file("Hot_Start.h5"));
      ASSERT_EQ(part.exit_status, 0) << part.output;
      if (!first) {
        EXPECT_EQ(part.output.find("Could not open dataset"), std::string::npos) << part.output;
      }
      first = false;
    }
    const auto last = qel::test::run_storm(continued, row.basin, run_cards + threads + duration("1.2"),
                                           continued.file("Hot_Start.h5"));
    ASSERT_EQ(last.exit_status, 0) << last.output;
    // The hot start holds the bed under the names its writer gives: the
    // names tried before them say nothing.
    EXPECT_EQ(last.output.find("Could not open dataset"), std::string::npos) << last.output;
    const auto expected = series_records(whole);
    ASSERT_EQ(expected.count("run_bed.txt"), 1u);
    // The bed composition every step from the start: a line per class.
    EXPECT_EQ(expected.at("run_bed.txt").size(), 3u * static_cast<size_t>(1.2 * 3600.0 / row.step + 1.0));
    const auto held = series_records(continued);
    EXPECT_EQ(held.size(), expected.size());
    for (const auto& [name, lines] : expected) {
      ASSERT_EQ(held.count(name), 1u) << name;
      EXPECT_EQ(held.at(name).size(), lines.size()) << name;
      EXPECT_EQ(held.at(name), lines) << name;
    }
  }
}
