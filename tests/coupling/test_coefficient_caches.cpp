// The cache files of the interpolation coefficients: their records byte by
// byte, the second start that reads them, and every change of grids,
// distances or file contents that must lead to a new calculation.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "coupling/coupling_fixture.h"
#include "coupling/interp_coefficients.h"
#include "support/grid_fixtures.h"

namespace {

using namespace WAVE_FIELD_DATA;
using qel::test::Bytes;
using qel::test::int_record;
using qel::test::read_records;
using qel::test::record_ints;

// Builds the payload of a record of 4-byte floats from their bit patterns, so that comparing it
// with a record read from file is exact: a weight off in its last digit fails, where a comparison
// with a tolerance would pass.
Bytes float_record(const std::vector<float>& values) {
  Bytes r;
  for (float v : values) {
    const Bytes w = qel::test::word_bytes(std::bit_cast<std::uint32_t>(v));
    r.insert(r.end(), w.begin(), w.end());
  }
  return r;
}

// These lines tell the tests which way a routine went: it prints its reading line when it takes
// the cache and its calculating line when it works the coefficients out again.
const std::string kReadF2W = "Reading flow-to-wave interpolation coefficients";
const std::string kReadW2F = "Reading wave-to-flow interpolation coefficients";
const std::string kCalcF2W = "Calculating flow-to-wave interpolation coefficients";
const std::string kCalcW2F = "Calculating wave-to-flow interpolation coefficients";

// Copies the array's values out, so that the copy still holds them after the array itself is
// overwritten.
template <class T>
std::vector<T> contents(const qel::Array3<T>& a) {
  return std::vector<T>(a.data(), a.data() + a.size());
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The routines work on global grids, distances and file names, so SetUp sets these again before
// each test, and start() plays one program start on whatever state the test has left.
class CoefficientCaches : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Cartesian flow grid of unequal columns with a land cell, turned 30
    // degrees; an 8 x 6 wave grid of unequal cells turned 10 degrees over it.
    qel::test::grid_cart(5, 4, {4, 10, 15, 23, 28}, {5, 9, 16, 20},
                         {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                         std::vector<float>(20, 2.0f));
    GRID_DATA::xorigin = 500.0f;
    GRID_DATA::yorigin = 300.0f;
    GRID_DATA::grid_angle = 30.0f;
    GRID_DATA::grid_mod_number = 3;
    FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
    FLOW_DATA::iwet.fill(1);
    // The east column is an open boundary: wave nodes beyond it extrapolate
    // (count 0), those beyond the other sides take none (count -1).
    BND_DATA::n_open_bnd = 1;
    BND_DATA::open_bnd.allocate(1);
    auto& rec = BND_DATA::open_bnd(1);
    // The lists get room for every cell, while nbcells says how many entries count. The ++ before
    // the index fills them from entry 1.
    rec.nbcells = 0;
    rec.cells.allocate(GRID_DATA::ncells);
    rec.faces.allocate(GRID_DATA::ncells);
    for (int c = 1; c <= GRID_DATA::ncells; ++c)
      if (GRID_DATA::cell_i(c) == 5) rec.cells(++rec.nbcells) = c;
    STEER_DATA::f2w_extrap_mode = STEER_DATA::w2f_extrap_mode = 1;
    STEER_DATA::f2w_extrap_dist = 9.0f;
    STEER_DATA::w2f_extrap_dist = 7.0f;
    // The wave grid's origin is given in the flow grid's own axes, 7 m and 5 m outside its corner,
    // so that the wave grid begins beyond the flow grid. Its cells add up to 38 m by 27 m.
    const qel::test::World o = qel::test::to_world(500.0, 300.0, 30.0, -7.0, -5.0);
    qel::test::set_wave_grid(static_cast<float>(o.x), static_cast<float>(o.y), 10.0f, {5, 4, 6, 3, 5, 4, 6, 5},
                             {4, 5, 3, 6, 4, 5});
    // Both caches go to the test's own directory, so a test's first start finds no file and has to
    // calculate.
    f2w_file = dir.file("Intpcoef_flwav.bin");
    w2f_file = dir.file("Intpcoef_wavfl.bin");
  }

  // The diagnostic lines of one start of the two coefficient routines.
  std::string start() {
    // Closed before it is removed, so that the next lines go to a new file and the text returned
    // is that of this start alone.
    RUN_DATA::diag_unit.close();
    std::filesystem::remove(RUN_DATA::diag_file);
    // Flow to wave comes first; the tests that compare the whole text rely on this order.
    FLOW_TO_WAVE_COEFFICIENTS();
    WAVE_TO_FLOW_COEFFICIENTS();
    return diag.text();
  }

  qel::test::TempDir dir;
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

TEST_F(CoefficientCaches, FirstStartCalculatesSecondReads) {
  const std::string distance_f2w = qel::text::free_line({"   Extrapolation distance: ", 9.0f, " m"});
  const std::string distance_w2f = qel::text::free_line({"   Extrapolation distance: ", 7.0f, " m"});
  EXPECT_EQ(start(), "\n" + kCalcF2W + "\n" + distance_f2w + "\n\nSaving flow-to-wave interpolation coefficients\n\n" +
                         kCalcW2F + "\n" + distance_w2f + "\n\nSaving wave-to-flow interpolation coefficients\n\n");
  const auto cells = contents(f2w_cells);
  const auto weights = contents(f2w_weights);
  const auto pairs = w2f_cells.storage();
  const auto corner = w2f_weights.storage();
  // Junk in one array of each direction: the comparisons below can then hold only if the second
  // start really fills these arrays from the files, not because the first start's values are still
  // in memory.
  f2w_cells.fill(-5);
  w2f_weights.fill(-5.0f);
  // The whole text is compared, so a start that reads the caches must print no calculating,
  // distance or saving line.
  EXPECT_EQ(start(), "\n" + kReadF2W + "\n\n\n" + kReadW2F + "\n\n");
  EXPECT_EQ(contents(f2w_cells), cells);
  EXPECT_EQ(contents(f2w_weights), weights);
  EXPECT_EQ(w2f_cells.storage(), pairs);
  EXPECT_EQ(w2f_weights.storage(), corner);
}

// The records as the file tables give them.
TEST_F(CoefficientCaches, RecordsByteByByte) {
  start();
  const auto f = read_records(f2w_file);
  // Five leading records, three for each of the 48 wave cells and the grid record at the end: 5 +
  // 144 + 1 = 150.
  ASSERT_EQ(f.size(), static_cast<std::size_t>(5 + 3 * ni * nj + 1));
  EXPECT_EQ(f[0], int_record({7}));
  // The grid modification number set in SetUp; a file with another number is calculated again.
  EXPECT_EQ(f[1], int_record({3}));
  EXPECT_EQ(f[2], int_record({GRID_DATA::ncells, GRID_DATA::ncellsd, 8, 6}));
  EXPECT_EQ(f[3], float_record({9.0f}));
  EXPECT_EQ(f[4], int_record({4}));
  const std::string raw = qel::test::read_file(f2w_file);
  // The raw bytes show the framing that read_records takes off: the length 4, the 4-byte value 7,
  // then the length 4 again, low byte first.
  EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 12), (Bytes{4, 0, 0, 0, 7, 0, 0, 0, 4, 0, 0, 0}));
  // Per wave cell, i outer and j inner: the count, then max(count, 1) cells
  // and weights; counts 0 and -1 keep one entry.
  int seen_zero = 0, seen_none = 0;
  std::size_t r = 5;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j, r += 3) {
      // A count of 3 gives cell and weight records of 12 bytes each; counts of 0 and -1 both give
      // m = 1, hence 4 bytes.
      const int n = f2w_cells(0, i, j), m = std::max(n, 1);
      ASSERT_EQ(f[r], int_record({n})) << i << "," << j;
      ASSERT_EQ(f[r + 1].size(), 4u * m);
      ASSERT_EQ(f[r + 2].size(), 4u * m);
      EXPECT_EQ(record_ints(f[r + 1])[0], f2w_cells(1, i, j));
      seen_zero += n == 0;
      seen_none += n == -1;
    }
  // Makes sure that the grids of SetUp give both special counts; without them the loop would pass
  // and prove nothing about those cases.
  EXPECT_GT(seen_zero, 0);
  EXPECT_GT(seen_none, 0);
  // The grid record: wave origin, angle, widths, heights, then two checksum words.
  std::vector<float> grid = {wave_xorigin, wave_yorigin, 10.0f, 5, 4, 6, 3, 5, 4, 6, 5, 4, 5, 3, 6, 4, 5};
  const Bytes last = f.back();
  // 3 + 8 + 6 = 17 floats and two checksum words, 76 bytes. Only the 68 bytes of the floats are
  // compared below.
  ASSERT_EQ(last.size(), 4u * (grid.size() + 2));
  EXPECT_EQ(Bytes(last.begin(), last.begin() + 4 * static_cast<long>(grid.size())), float_record(grid));

  const auto w = read_records(w2f_file);
  ASSERT_EQ(w.size(), static_cast<std::size_t>(4 + 2 * GRID_DATA::ncellsd + 1));
  EXPECT_EQ(w[0], int_record({6}));
  EXPECT_EQ(w[1], int_record({3}));
  EXPECT_EQ(w[2], int_record({GRID_DATA::ncells, GRID_DATA::ncellsd, 8, 6}));
  EXPECT_EQ(w[3], float_record({7.0f}));
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    // Two records a cell after the four leading ones: cell 1 has its index pair in w[4] and its
    // weights in w[5], cell 2 in w[6] and w[7].
    EXPECT_EQ(w[static_cast<std::size_t>(2 + 2 * c)], int_record({w2f_cells(1, c), w2f_cells(2, c)}));
    EXPECT_EQ(w[static_cast<std::size_t>(3 + 2 * c)],
              float_record({w2f_weights(1, c), w2f_weights(2, c), w2f_weights(3, c), w2f_weights(4, c)}));
  }
  EXPECT_EQ(w.back(), last);  // the same grid record
  // No temporary file may stay beside a finished cache.
  EXPECT_FALSE(std::filesystem::exists(f2w_file + ".tmp"));
}

// Each change leads to a new calculation of the caches it concerns and a new
// file that the next start reads; a change just inside a tolerance keeps the
// cache.
TEST_F(CoefficientCaches, WhatInvalidatesACache) {
  start();
  // The bytes of both files for the unchanged set-up, which every case below must end with again.
  const std::string pristine_f2w = qel::test::read_file(f2w_file);
  const std::string pristine_w2f = qel::test::read_file(w2f_file);
  // The longest list the array can hold for one wave cell.
  const int cap = f2w_cells.ubound(1);
  // The first wave cell with a list of cells, and its records.
  std::size_t listed = 0;
  // r follows the record layout, three records a wave cell from record 5. Once set, `listed` is
  // the count's record, with the cells at listed + 1 and the weights at listed + 2; 0 can stand
  // for "none found" as no count lies before record 5.
  for (int i = 1, r = 5; i <= ni && listed == 0; ++i)
    for (int j = 1; j <= nj; ++j, r += 3)
      if (f2w_cells(0, i, j) >= 1) {
        listed = static_cast<std::size_t>(r);
        break;
      }
  ASSERT_GT(listed, 0u);
  // Changes chosen records and writes the whole file again, so that a refusal comes from the
  // values in it, not from a file cut short.
  auto edit_f2w = [&](const std::function<void(std::vector<Bytes>&)>& edit) {
    auto rec = read_records(f2w_file);
    edit(rec);
    qel::test::write_records(f2w_file, rec);
  };
  // In this file r[4] and r[6] are the index pairs of flow cells 1 and 2.
  auto edit_w2f = [&](const std::function<void(std::vector<Bytes>&)>& edit) {
    auto rec = read_records(w2f_file);
    edit(rec);
    qel::test::write_records(w2f_file, rec);
  };
  // Half the file keeps the leading records, so the read fails only later, within the
  // coefficients.
  auto truncate = [](const std::string& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  };
  // A case changes a global or a file before a start and says which caches must be calculated
  // again. Cases that edit files need no undo, since the new calculation replaces the file. The
  // distance steps sit at the tolerances, and float rounding takes them just past: 9.0f + 0.001f
  // is about 9.0010004 and 7.0f - 0.0001f about 6.9998999.
  struct Case {
    const char* what;
    std::function<void()> change, undo;
    bool f2w, w2f;  // recalculated
  } cases[] = {
      {"flow-to-wave distance up by 0.001 m", [] { STEER_DATA::f2w_extrap_dist = 9.0f + 0.001f; },
       [] { STEER_DATA::f2w_extrap_dist = 9.0f; }, true, false},
      {"flow-to-wave distance up by 0.0009 m", [] { STEER_DATA::f2w_extrap_dist = 9.0f + 0.0009f; },
       [] { STEER_DATA::f2w_extrap_dist = 9.0f; }, false, false},
      {"wave-to-flow distance down by 0.0001 m", [] { STEER_DATA::w2f_extrap_dist = 7.0f - 0.0001f; },
       [] { STEER_DATA::w2f_extrap_dist = 7.0f; }, false, true},
      {"wave-to-flow distance up by 0.00009 m", [] { STEER_DATA::w2f_extrap_dist = 7.0f + 0.00009f; },
       [] { STEER_DATA::w2f_extrap_dist = 7.0f; }, false, false},
      {"truncated flow-to-wave body", [&] { truncate(f2w_file); }, [] {}, true, false},
      {"truncated wave-to-flow body", [&] { truncate(w2f_file); }, [] {}, false, true},
      {"count above the list length",
       [&] {
         edit_f2w([&](std::vector<Bytes>& r) {
           // The cell and weight records get the same cap + 1 entries as the count, so the three
           // agree and only the array's limit is broken.
           std::vector<int> cells(static_cast<std::size_t>(cap + 1), 1);
           r[listed] = int_record({cap + 1});
           r[listed + 1] = int_record(cells);
           r[listed + 2] = float_record(std::vector<float>(cells.size(), 0.1f));
         });
       },
       [] {}, true, false},
      {"count below -1", [&] { edit_f2w([&](std::vector<Bytes>& r) { r[listed] = int_record({-2}); }); }, [] {},
       true, false},
      {"flow cell beyond ncellsd",
       [&] {
         edit_f2w([&](std::vector<Bytes>& r) {
           auto v = record_ints(r[listed + 1]);
           // One past the last valid index, the nearest value that must be refused.
           v.back() = GRID_DATA::ncellsd + 1;
           r[listed + 1] = int_record(v);
         });
       },
       [] {}, true, false},
      {"flow cell 0 in a list",
       [&] {
         edit_f2w([&](std::vector<Bytes>& r) {
           auto v = record_ints(r[listed + 1]);
           // Cell numbers start at 1, so a list with a count of 1 or more may not hold a 0.
           v.front() = 0;
           r[listed + 1] = int_record(v);
         });
       },
       [] {}, true, false},
      {"wave column beyond ni", [&] { edit_w2f([&](std::vector<Bytes>& r) { r[4] = int_record({ni + 1, 1}); }); },
       [] {}, false, true},
      {"wave row beyond nj", [&] { edit_w2f([&](std::vector<Bytes>& r) { r[6] = int_record({-1, -(nj + 1)}); }); },
       [] {}, false, true},
      {"mixed signs", [&] { edit_w2f([&](std::vector<Bytes>& r) { r[4] = int_record({2, -1}); }); }, [] {}, false,
       true},
      {"no grid record",
       [&] {
         // Takes off the last record alone: all coefficients are still there, but nothing tells
         // which grids they belong to.
         edit_f2w([](std::vector<Bytes>& r) { r.pop_back(); });
         edit_w2f([](std::vector<Bytes>& r) { r.pop_back(); });
       },
       [] {}, true, true},
      {"moved wave grid", [] { wave_xorigin += 1.0f; }, [] { wave_xorigin -= 1.0f; }, true, true},
      {"turned wave grid", [] { wave_angle = 10.5f; }, [] { wave_angle = 10.0f; }, true, true},
      {"wider wave column", [] { wdx(2) = 4.5f; }, [] { wdx(2) = 4.0f; }, true, true},
      {"moved flow grid", [] { GRID_DATA::yorigin = 302.0f; }, [] { GRID_DATA::yorigin = 300.0f; }, true, true},
      {"new grid modification number", [] { GRID_DATA::grid_mod_number = 4; }, [] { GRID_DATA::grid_mod_number = 3; },
       true, true},
  };
  // The cases share the two files and the globals, so each one has to put everything back before
  // the next begins.
  for (const auto& c : cases) {
    c.change();
    const std::string text = start();
    // Calculating and reading exclude each other, and a change that concerns one direction must
    // leave the other reading its cache.
    EXPECT_EQ(has(text, kCalcF2W), c.f2w) << c.what;
    EXPECT_EQ(has(text, kReadF2W), !c.f2w) << c.what;
    EXPECT_EQ(has(text, kCalcW2F), c.w2f) << c.what;
    EXPECT_EQ(has(text, kReadW2F), !c.w2f) << c.what;
    // The new files are read by the next start.
    EXPECT_EQ(start(), "\n" + kReadF2W + "\n\n\n" + kReadW2F + "\n\n") << c.what;
    c.undo();
    // Back to the first grids and distances: the files as they were.
    start();
    // Holds for the changes within a tolerance too: their start only read the cache, so the file
    // still has the first distance, not the slightly changed one.
    EXPECT_EQ(qel::test::read_file(f2w_file), pristine_f2w) << c.what;
    EXPECT_EQ(qel::test::read_file(w2f_file), pristine_w2f) << c.what;
  }
}

// The automatic distances: twice the square root of the mean cell area flow
// to wave, twice the largest wave-cell side wave to flow.
TEST_F(CoefficientCaches, AutomaticDistances) {
  // In mode 2 the routines replace the 9 m and 7 m of SetUp by distances of their own.
  STEER_DATA::f2w_extrap_mode = STEER_DATA::w2f_extrap_mode = 2;
  start();
  EXPECT_FLOAT_EQ(STEER_DATA::f2w_extrap_dist, 2.0f * std::sqrt(GRID_DATA::areaavg));
  // The largest side of the wave cells is 6 m, so 2 x 6 = 12 m.
  EXPECT_FLOAT_EQ(STEER_DATA::w2f_extrap_dist, 12.0f);
  // The file holds the distance worked out, which a later start compares with its own.
  EXPECT_EQ(read_records(w2f_file)[3], float_record({12.0f}));
}

TEST_F(CoefficientCaches, UnwritableCacheWarnsAndGoesOn) {
  // The directories of this path do not exist, so the file cannot be created.
  f2w_file = dir.file("no/such/dir/Intpcoef_flwav.bin");
  const std::string text = start();
  EXPECT_TRUE(has(text, "WARNING: Could not save interpolation coefficients to")) << text;
  EXPECT_TRUE(has(text, f2w_file));
  // The failed save must not keep the second routine from running.
  EXPECT_TRUE(has(text, kCalcW2F));
  int listed = 0;  // the coefficients are there for the run
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) listed += f2w_cells(0, i, j) >= 1;
  EXPECT_GT(listed, 10);
}

TEST_F(CoefficientCaches, GridWithoutSimpleOrPolygonCellsStops) {
  // With both counts at zero the two routines have to stop with status 1, and the message must
  // name the grid file.
  GRID_DATA::ncellsimple = 0;
  GRID_DATA::ncellpoly = 0;
  GRID_DATA::grid_file = "/runs/bay/bay_grid.h5";
  const int status = qel::test::run_expecting_stop([] { FLOW_TO_WAVE_COEFFICIENTS(); });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(has(diag.text(), "ERROR: ")) << diag.text();
  EXPECT_TRUE(has(diag.text(), "/runs/bay/bay_grid.h5"));
  EXPECT_EQ(qel::test::run_expecting_stop([] { WAVE_TO_FLOW_COEFFICIENTS(); }), 1);
}

}  // namespace
