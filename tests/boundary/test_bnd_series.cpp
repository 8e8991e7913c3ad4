// Boundary time series: the TSD time shift to the run's start, the columns
// of each reader, the XMDF face means of per-cell velocities and the
// per-cell property names, and the refusals of unusable series.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/time_lib.h"
#include "boundary/bnd_series.h"
#include "bnd_file_fixture.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

using qel::test::run_expecting_stop;

namespace {

using SeriesFile = qel::test::XmdfGroupFixture;

// Writes a file with a single group, which the tests below address by the path "Series".
void write_series(const std::string& file, const SeriesFile& s) { qel::test::write_xmdf_groups(file, {s}); }

std::vector<float> values_of(const qel::Array1<float>& a) { return {a.data(), a.data() + a.size()}; }

// Takes the first `n` times of column `j`. The per-cell arrays are indexed from 1 as (time,
// boundary cell), so a column is the series of one cell.
std::vector<float> column(const qel::Array2<float>& a, int j, int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i) v.push_back(a(i, j));
  return v;
}

// Fixture for the series readers: a small grid, a fixed run start and four boundary cells, with
// the input files written into the diagnostic scope's temporary directory. Refusals go through
// fatal(), which returns what the stopped run left in the diagnostic file.
class BoundarySeries : public ::testing::Test {
 protected:
  void SetUp() override {
    // Active cells 1..4 of a 2 x 2 grid are input cells 1..4.
    qel::test::grid_cart_uniform(2, 2, 10.0f);
    // TSD times are shifted by this global date, so it has to be set before any TSD file is read.
    // TearDown puts it back to zero for later tests.
    FLOW_DATA::startjdate = time_cal2jul(2020, 3, 1, 0, 0, 0);
    cells.allocate(4);
    for (int j = 1; j <= 4; ++j) cells(j) = j;
  }
  void TearDown() override { FLOW_DATA::startjdate = 0.0; }
  std::string file(const std::string& name) const { return diag.dir().file(name); }
  std::string fatal(const std::function<void()>& body) {
    // Clears earlier messages first, so that the returned text belongs to this stop alone; tests
    // that call fatal() several times would otherwise match an older refusal.
    std::filesystem::remove(RUN_DATA::diag_file);
    EXPECT_EQ(run_expecting_stop(body), 1);
    return diag.text();
  }
  qel::Array1<int> cells;
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

// TSD times are seconds after the file's reference date, turned into hours
// after the run's start; only the first value column feeds a single series.
TEST_F(BoundarySeries, TsdTimesAreHoursFromTheRunStart) {
  // The header gives three columns, time included, and two rows. The reference date is one day
  // after the run start, so 0 s becomes 24 h and 1800 s becomes 24.5 h; the 9.0 column must not
  // appear in the result.
  diag.dir().write("day_after.tsd", "TIME_SERIES\nFLOW \"q\" 3 2 \"03/02/2020 00:00:00\"\n0 5.0 9.0\n1800 6.0 9.0\n");
  diag.dir().write("same_day.tsd", "TIME_SERIES\nWL \"h\" 2 2 \"03/01/2020 00:00:00\"\n1800 0.1\n3600 0.2\n");
  int n = 0;
  qel::Array1<float> t, v;
  READ_FLUX_BND_SERIES(file("day_after.tsd"), "", n, t, v);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(values_of(t), (std::vector<float>{24.0f, 24.5f}));
  EXPECT_EQ(values_of(v), (std::vector<float>{5.0f, 6.0f}));
  READ_WSE_BND_SERIES(file("same_day.tsd"), "", n, t, v);
  EXPECT_EQ(values_of(t), (std::vector<float>{0.5f, 1.0f}));
  // A start at 08:30 on a day near 44,000: the shift is exact to the second.
  FLOW_DATA::startjdate = time_cal2jul(2020, 3, 1, 8, 30, 0);
  READ_WSE_BND_SERIES(file("same_day.tsd"), "", n, t, v);
  // 1800 s is 0.5 h after midnight and the run starts 8.5 h after it, which gives -8. Times before
  // the start are kept as negative hours, not dropped or refused.
  EXPECT_FLOAT_EQ(t(1), 0.5f - 8.5f);
}

TEST_F(BoundarySeries, XysAndXmdfSingleSeries) {
  // The upper-case extension is deliberate: the file type must be recognised whatever the case of
  // the letters.
  diag.dir().write("q.XYS", "XYS 1 3\n0 1.0\n1 2.0\n2 4.0\n");
  int n = 0;
  qel::Array1<float> t, v;
  READ_FLUX_BND_SERIES(file("q.XYS"), "", n, t, v);
  EXPECT_EQ(values_of(v), (std::vector<float>{1.0f, 2.0f, 4.0f}));
  SeriesFile s;
  s.times = {0.0f, 6.0f};
  // Both properties sit in one group, and the reader called decides which is taken: the flux
  // reader "Flow", the water level reader "WaterLevel". The times 0 and 6 come back unchanged as
  // hours.
  s.properties = {{"Flow", {10.0f, 20.0f}}, {"WaterLevel", {0.5f, -0.5f}}};
  write_series(file("s.h5"), s);
  READ_FLUX_BND_SERIES(file("s.h5"), "Series", n, t, v);
  EXPECT_EQ(values_of(v), (std::vector<float>{10.0f, 20.0f}));
  READ_WSE_BND_SERIES(file("s.h5"), "Series", n, t, v);
  EXPECT_EQ(values_of(t), (std::vector<float>{0.0f, 6.0f}));
  EXPECT_EQ(values_of(v), (std::vector<float>{0.5f, -0.5f}));
}

// The column count in a TSD header includes the time, so four cells need 5 columns for water
// levels and at least 9 for velocities. Water levels demand an exact match: five curves for four
// cells stop the run.
TEST_F(BoundarySeries, PerCellColumnsOfTsdFiles) {
  const std::string head = "TIME_SERIES\nWL \"h\" ";
  diag.dir().write("four.tsd", head + "5 2 \"03/01/2020 00:00:00\"\n0 1 2 3 4\n3600 5 6 7 8\n");
  diag.dir().write("five.tsd", head + "6 1 \"03/01/2020 00:00:00\"\n0 1 2 3 4 5\n");
  int n = 0;
  qel::Array1<float> t;
  qel::Array2<float> v, u;
  READ_MULTI_WSE_BND_SERIES(file("four.tsd"), "", 4, cells, n, t, v);
  EXPECT_EQ(column(v, 3, 2), (std::vector<float>{3.0f, 7.0f}));
  EXPECT_NE(fatal([&] { READ_MULTI_WSE_BND_SERIES(file("five.tsd"), "", 4, cells, n, t, v); })
                .find("ERROR: Problem reading multiple wse data\n"
                      "  Number of time-series curves must be equal to the number of boundary cells\n"),
            std::string::npos);
  // Velocities: two columns per cell; a last odd column is left over.
  diag.dir().write("vel9.tsd", head + "10 1 \"03/01/2020 00:00:00\"\n0 1 2 3 4 5 6 7 8 9\n");
  diag.dir().write("vel7.tsd", head + "8 1 \"03/01/2020 00:00:00\"\n0 1 2 3 4 5 6 7\n");
  READ_MULTI_WSEVEL_BND_SERIES(file("vel9.tsd"), "", 4, cells, n, t, u, v);
  EXPECT_EQ(u(1, 4), 7.0f);
  EXPECT_EQ(v(1, 4), 8.0f);
  EXPECT_NE(fatal([&] { READ_MULTI_WSEVEL_BND_SERIES(file("vel7.tsd"), "", 4, cells, n, t, u, v); })
                .find("ERROR: Problem reading multiple velocity data\n"),
            std::string::npos);
}

// Per-cell XMDF series are named by the input-grid number of the cell; a
// velocity is the mean of its two face values per component.
TEST_F(BoundarySeries, PerCellXmdfSeries) {
  qel::test::grid_cart_inactive_cell();  // active cells 1..5 are input cells 1, 3, 4, 5, 6
  qel::Array1<int> two(2);
  two(1) = 2;  // input cell 3
  two(2) = 2;  // the same cell again: the same series twice
  SeriesFile s;
  s.times = {0.0f, 1.0f};
  // Left and Right average to U: (1 + 3) / 2 = 2 and (1 + 2) / 2 = 1.5. Top and Bottom average to
  // V: (-1 + 1) / 2 = 0 and (0.5 + 0.5) / 2 = 0.5.
  s.properties = {{"WSE/WaterLevel_3", {0.1f, 0.2f}}, {"Left/Velocity_3", {1.0f, 1.0f}},
                  {"Right/Velocity_3", {3.0f, 2.0f}}, {"Top/Velocity_3", {-1.0f, 0.5f}},
                  {"Bottom/Velocity_3", {1.0f, 0.5f}}};
  write_series(file("cells.h5"), s);
  int n = 0;
  qel::Array1<float> t;
  qel::Array2<float> v, u;
  READ_MULTI_WSE_BND_SERIES(file("cells.h5"), "Series", 2, two, n, t, v);
  EXPECT_EQ(column(v, 1, 2), (std::vector<float>{0.1f, 0.2f}));
  EXPECT_EQ(column(v, 2, 2), column(v, 1, 2));
  READ_MULTI_WSEVEL_BND_SERIES(file("cells.h5"), "Series", 2, two, n, t, u, v);
  EXPECT_EQ(column(u, 1, 2), (std::vector<float>{2.0f, 1.5f}));
  EXPECT_EQ(column(v, 2, 2), (std::vector<float>{0.0f, 0.5f}));
  // The combined array is indexed (time, boundary cell, quantity), with quantity 1 for U, 2 for V
  // and 3 for the water level.
  qel::Array3<float> both;
  READ_MULTI_WSEVEL_XMDF(file("cells.h5"), "Series", 2, two, n, t, both);
  EXPECT_EQ(both(2, 1, 1), 1.5f);
  EXPECT_EQ(both(1, 2, 2), 0.0f);
  EXPECT_EQ(both(2, 2, 3), 0.2f);
  READ_MULTI_WSE_XMDF(file("cells.h5"), "Series", 1, two, n, t, v);
  READ_MULTI_VEL_XMDF(file("cells.h5"), "Series", 1, two, n, t, u, v);
  EXPECT_EQ(u(1, 1), 2.0f);

  // Active cell 5 is input cell 6, and the message must name the dataset by the input number. The
  // velocity message likewise says Velocity_6, without the face it was looked for under.
  two(2) = 5;  // input cell 6: no series in the file
  EXPECT_NE(fatal([&] { READ_MULTI_WSE_BND_SERIES(file("cells.h5"), "Series", 2, two, n, t, v); })
                .find(" ERROR: Dataset WaterLevel_6 not found\n  File: " + file("cells.h5") + "\n  Path: Series\n"),
            std::string::npos);
  EXPECT_NE(fatal([&] { READ_MULTI_WSEVEL_BND_SERIES(file("cells.h5"), "Series", 2, two, n, t, u, v); })
                .find(" ERROR: Dataset Velocity_6 not found\n"),
            std::string::npos);
}

TEST_F(BoundarySeries, UnusableSeriesAreRefused) {
  SeriesFile s;
  // Times 2 and 3 are equal, which is refused because times must increase strictly. "Flow" has the
  // full three values and so reaches that check; the two shorter properties are reported for their
  // length instead, although they share the same times.
  s.times = {0.0f, 1.0f, 1.0f};
  s.properties = {{"Flow", {1.0f, 2.0f, 3.0f}}, {"WaterLevel", {1.0f, 2.0f}}, {"WSE/WaterLevel_1", {1.0f}}};
  write_series(file("bad.h5"), s);
  SeriesFile nan_file;
  // These times increase, so the values are the sole reason for refusal. The bad entry sits at
  // time 3, 1, 2 and 3 in turn, and infinities count as well as NaN. Reading water level and
  // velocity together must report time 3, so the velocity is refused ahead of the water level's
  // NaN at time 2.
  nan_file.times = {0.0f, 1.0f, 2.0f};
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  nan_file.properties = {{"Flow", {1.0f, 2.0f, nan}},    {"WaterLevel", {inf, 2.0f, 3.0f}},
                         {"WSE/WaterLevel_1", {1.0f, nan, 3.0f}}, {"Left/Velocity_1", {1.0f, 1.0f, 1.0f}},
                         {"Right/Velocity_1", {1.0f, 1.0f, 1.0f}}, {"Top/Velocity_1", {1.0f, 1.0f, -inf}},
                         {"Bottom/Velocity_1", {1.0f, 1.0f, 1.0f}}};
  write_series(file("nan.h5"), nan_file);
  diag.dir().write("empty.tsd", "TIME_SERIES\nWL \"h\" 2 0 \"03/01/2020 00:00:00\"\n");
  // The times go back from 2 to 1. The per-cell reader gets the same file but must refuse it for
  // its type, since XYS is not accepted there.
  diag.dir().write("back.xys", "XYS 1 3\n0 1.0\n2 2.0\n1 4.0\n");
  int n = 0;
  qel::Array1<float> t, v;
  qel::Array2<float> m, u2, v2;
  qel::Array3<float> m3;
  // Each case pairs a reader call with the start of its expected message. "q.dat" and "none.h5"
  // are not written by this test: the first must be refused for its extension, the second because
  // it cannot be opened. The lambdas hold references to the locals above, so they must run within
  // this test.
  const struct {
    std::function<void()> read;
    std::string lines;
  } cases[] = {
      {[&] { READ_FLUX_BND_SERIES(file("q.dat"), "Q", n, t, v); },
       "ERROR: Unsupported boundary time series file type\n  File: " + file("q.dat") +
           "\n  Path: Q\n  File must be *.h5, *.xys or *.tsd\n"},
      {[&] { READ_MULTI_WSE_BND_SERIES(file("back.xys"), "", 4, cells, n, t, m); },
       "ERROR: Unsupported boundary time series file type\n"},
      {[&] { READ_FLUX_BND_SERIES(file("bad.h5"), "Series", n, t, v); },
       "ERROR: Boundary time series times must increase\n  File: " + file("bad.h5") +
           "\n  Path: Series\n  Time 3 is not later than time 2\n"},
      {[&] { READ_FLUX_BND_SERIES(file("back.xys"), "", n, t, v); },
       "ERROR: Boundary time series times must increase\n"},
      {[&] { READ_WSE_BND_SERIES(file("bad.h5"), "Series", n, t, v); },
       "ERROR: Boundary time series lengths differ\n"},
      {[&] { READ_MULTI_WSE_BND_SERIES(file("bad.h5"), "Series", 1, cells, n, t, m); },
       "ERROR: Boundary time series lengths differ\n"},
      // A value that is not a finite number, in each kind of XMDF series.
      {[&] { READ_FLUX_BND_SERIES(file("nan.h5"), "Series", n, t, v); },
       "ERROR: Boundary time series value is not a number\n  File: " + file("nan.h5") + "\n  Path: Series\n  Time 3\n"},
      {[&] { READ_WSE_BND_SERIES(file("nan.h5"), "Series", n, t, v); },
       "ERROR: Boundary time series value is not a number\n  File: " + file("nan.h5") + "\n  Path: Series\n  Time 1\n"},
      {[&] { READ_MULTI_WSE_BND_SERIES(file("nan.h5"), "Series", 1, cells, n, t, m); },
       "ERROR: Boundary time series value is not a number\n  File: " + file("nan.h5") + "\n  Path: Series\n  Time 2\n"},
      {[&] { READ_MULTI_WSEVEL_BND_SERIES(file("nan.h5"), "Series", 1, cells, n, t, u2, v2); },
       "ERROR: Boundary time series value is not a number\n  File: " + file("nan.h5") + "\n  Path: Series\n  Time 3\n"},
      {[&] { READ_MULTI_WSEVEL_XMDF(file("nan.h5"), "Series", 1, cells, n, t, m3); },
       "ERROR: Boundary time series value is not a number\n  File: " + file("nan.h5") + "\n  Path: Series\n  Time 3\n"},
      {[&] { READ_WSE_BND_SERIES(file("empty.tsd"), "", n, t, v); },
       "ERROR: Boundary time series holds no times\n  File: " + file("empty.tsd") + "\n"},
      {[&] { READ_MULTI_WSE_BND_SERIES(file("none.h5"), "Series", 1, cells, n, t, m); },
       "ERROR: Could not open boundary time series file\n"},
      {[&] { READ_MULTI_WSE_BND_SERIES(file("bad.h5"), "Other", 1, cells, n, t, m); },
       "ERROR: Could not open boundary time series group\n"},
  };
  for (const auto& c : cases) {
    const std::string text = fatal(c.read);
    // The added newline requires the message to begin at the start of a line; the full text is
    // shown when a case fails.
    EXPECT_NE(text.find("\n" + c.lines), std::string::npos) << text;
  }
}

// A run stopped because the file lacks the series group leaves the file
// closed: it can be written again at once.
TEST_F(BoundarySeries, FileWithoutTheGroupIsClosedWhenTheRunStops) {
  SeriesFile s;
  s.times = {0.0f, 1.0f};
  s.properties = {{"WaterLevel", {1.0f, 2.0f}}};
  write_series(file("other.h5"), s);
  int n = 0;
  qel::Array1<float> t;
  qel::Array2<float> m;
  // Counts the file handles open in the HDF5 library. Comparing with the count before the call,
  // not with zero, keeps the check independent of files opened elsewhere in the process.
  const ssize_t open_before = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE);
  EXPECT_NE(fatal([&] { READ_MULTI_WSE_BND_SERIES(file("other.h5"), "Other", 1, cells, n, t, m); })
                .find("ERROR: Could not open boundary time series group\n"),
            std::string::npos);
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE), open_before);
}
