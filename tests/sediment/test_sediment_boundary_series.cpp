// Sediment series read from XMDF cellstring groups: the two kinds of a
// boundary series (per-class names with two digits included), the record
// order of the three places, sources and their warning, explicit strings
// resolved to open-boundary faces, and the fatal paths of bad input.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "RUN_DATA.h"
#include "base/platform.h"
#include "io/xmdf.h"
#include "sediment/sediment.h"
#include "sediment_state_fixture.h"
#include "support/run_helpers.h"

using namespace SED_DATA;

namespace {

// One series group as the test writes it: float properties by name, and
// optionally "Cells" (input-grid numbers).
struct Group {
  std::string path;
  std::map<std::string, std::vector<float>> floats;
  std::vector<int> cells;
};

void write_groups(const std::string& file, const std::vector<Group>& groups) {
  hid_t fid = -1;
  ASSERT_EQ(xmdf::create_file(file, true, fid), 0);
  for (const Group& g : groups) {
    hid_t gid = -1;
    ASSERT_EQ(xmdf::create_group(fid, g.path, gid), 0);
    for (const auto& [name, v] : g.floats)
      ASSERT_EQ(xmdf::write_property_float(gid, name, static_cast<int>(v.size()), v.data()), 0);
    if (!g.cells.empty()) {
      ASSERT_EQ(xmdf::write_property_int(gid, "Cells", static_cast<int>(g.cells.size()), g.cells.data()), 0);
    }
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
}

class SeriesReading : public qel::test::SedimentStateTest {
 protected:
  // A 3 x 3 grid of 10 m cells whose west and east sides are open strings.
  void SetUp() override {
    SedimentStateTest::SetUp();
    grid(3, 3, 10.0f);
    classes({0.2e-3f, 0.4e-3f});
    open_strings({west_side(3), east_side()});
    RUN_DATA::flow_path = dir.dir();
    RUN_DATA::params_file = dir.file("case_mp.h5");
  }
  void TearDown() override {
    BND_DATA::n_flux_bnd = BND_DATA::n_wse_bnd = 0;
    BND_DATA::flux_bnd.deallocate();
    BND_DATA::wse_bnd.deallocate();
    RUN_DATA::flow_path.clear();
    RUN_DATA::params_file.clear();
    sed_bnd.deallocate();
    SedimentStateTest::TearDown();
  }
  static std::vector<std::pair<int, int>> east_side() {
    std::vector<std::pair<int, int>> pairs;
    for (int j = 1; j <= 3; ++j) pairs.push_back({cell(3, j), face(cell(3, j), 2)});
    return pairs;
  }
  // Flow boundary records of one kind on the strings given, each naming
  // its group in `file`.
  template <class Rec>
  static void flow_boundaries(int& n, qel::Array1<Rec>& bnd, const std::string& file,
                              std::vector<std::pair<std::string, int>> groups_and_strings) {
    n = static_cast<int>(groups_and_strings.size());
    bnd.allocate(n);
    for (int b = 1; b <= n; ++b) {
      const auto& [group, s] = groups_and_strings[static_cast<size_t>(b - 1)];
      bnd(b).bid_file = file;
      bnd(b).bid_path = group;
      bnd(b).nbcells = BND_DATA::open_bnd(s).nbcells;
      bnd(b).cells = BND_DATA::open_bnd(s).cells;
      bnd(b).faces = BND_DATA::open_bnd(s).faces;
    }
  }
  static std::vector<int> cells_of(const sed_bnd_rec& r) {
    std::vector<int> v;
    for (int j = 1; j <= r.ncells; ++j) v.push_back(r.cells(j));
    return v;
  }
  static std::vector<int> cells_of_string(int s) {
    std::vector<int> v;
    for (int j = 1; j <= BND_DATA::open_bnd(s).nbcells; ++j) v.push_back(BND_DATA::open_bnd(s).cells(j));
    return v;
  }
  // Reads expecting a stop with exit status 1 and these consecutive lines.
  void expect_stop(const std::vector<std::string>& lines) {
    RUN_DATA::diag_unit.close();
    std::filesystem::remove(RUN_DATA::diag_file);
    qel::ConsoleCapture capture;
    EXPECT_EQ(qel::test::run_expecting_stop([] { READ_SEDIMENT_BOUNDARY_DATA(); }), 1);
    std::string joined;
    for (const auto& l : lines) joined += l + "\n";
    EXPECT_NE(scope.text().find(joined), std::string::npos) << scope.text();
  }
  // The diagnostic file and the input files share the test's directory.
  qel::test::DiagFileScope scope;
  const qel::test::TempDir& dir = scope.dir();
};

TEST_F(SeriesReading, RecordsFollowThePlacesInOrderWithTheirKinds) {
  // Explicit string on the east side (input cells 3, 6, 9), per class; the
  // flux boundary on the west side with a total series; the water-level
  // boundary on the east side with a total series; a group without
  // "Sed_Times" and a missing group carry none.
  write_groups(dir.file("sed.h5"),
               {{"Strings/East", {{"Sed_Times", {0, 1}}, {"Sediment_1", {1, 2}}, {"Sediment_2", {3, 4}}}, {3, 6, 9}},
                {"Strings/Plain", {{"Sediment", {1, 2}}}, {3, 6, 9}}});
  write_groups(dir.file("bnd.h5"), {{"West", {{"Sed_Times", {0, 2, 5}}, {"Sediment", {5, 6, 7}}}, {1, 4, 7}},
                                    {"East", {{"Sed_Times", {1}}, {"Sediment", {9}}}, {3, 6, 9}},
                                    {"Bare", {}, {1, 4, 7}}});
  write_groups(dir.file("src.h5"), {{"Src", {{"Sed_Times", {0, 3}}, {"Sediment", {0.5f, 0.25f}}}, {5}}});
  // Flux boundaries: one with a series, one whose group has none.
  flow_boundaries(BND_DATA::n_flux_bnd, BND_DATA::flux_bnd, dir.file("bnd.h5"), {{"Bare", 1}, {"West", 1}});
  flow_boundaries(BND_DATA::n_wse_bnd, BND_DATA::wse_bnd, dir.file("bnd.h5"), {{"East", 2}});
  n_flux_cs = 3;
  flux_cs_file = "sed.h5";  // beside the card file
  flux_cs_names = {"Strings/East", "Strings/Plain", "Strings/Missing"};
  n_source_cs = 1;
  source_cs_file = dir.file("src.h5");
  source_cs_names = {"Src"};

  READ_SEDIMENT_BOUNDARY_DATA();
  ASSERT_EQ(n_flux_cs, 3);
  ASSERT_EQ(n_sed_cs, 4);
  ASSERT_EQ(sed_bnd.size(), 4);
  EXPECT_EQ(sed_bnd(1).kind, 2);
  EXPECT_EQ(cells_of(sed_bnd(1)), cells_of_string(2));
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(sed_bnd(1).faces(j), BND_DATA::open_bnd(2).faces(j));
  EXPECT_FLOAT_EQ(sed_bnd(1).values(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(sed_bnd(1).values(1, 2), 3.0f);
  EXPECT_EQ(sed_bnd(2).kind, 1);
  EXPECT_EQ(cells_of(sed_bnd(2)), cells_of_string(1));
  EXPECT_EQ(sed_bnd(2).ntimes, 3);
  EXPECT_FLOAT_EQ(sed_bnd(2).times(3), 5.0f);
  EXPECT_FLOAT_EQ(sed_bnd(2).values(3, 1), 7.0f);
  EXPECT_EQ(sed_bnd(3).kind, 1);
  EXPECT_EQ(sed_bnd(3).ntimes, 1);
  EXPECT_EQ(cells_of(sed_bnd(3)), cells_of_string(2));
  EXPECT_EQ(sed_bnd(4).kind, 3);
  EXPECT_EQ(cells_of(sed_bnd(4)), std::vector<int>{5});  // stored as read
  for (int b = 1; b <= 4; ++b) EXPECT_EQ(sed_bnd(b).itime, 1);
  ASSERT_EQ(sed_bnd_rate.size(), 8u);
  for (int b = 1; b <= 4; ++b)
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(sed_bnd_rate(b, k), 0.0f);
  EXPECT_NE(scope.text().find("WARNING: Sediment source cell string is not applied: Src\n"), std::string::npos)
      << scope.text();
}

TEST_F(SeriesReading, PerClassNamesCarryTheClassNumberWithoutPadding) {
  nsed = 12;
  std::map<std::string, std::vector<float>> props = {{"Sed_Times", {0, 1}}};
  for (int k = 1; k <= 12; ++k) props["Sediment_" + std::to_string(k)] = {float(k), float(100 + k)};
  write_groups(dir.file("bnd.h5"), {{"West", props, {}}});
  flow_boundaries(BND_DATA::n_flux_bnd, BND_DATA::flux_bnd, dir.file("bnd.h5"), {{"West", 1}});
  READ_SEDIMENT_BOUNDARY_DATA();
  ASSERT_EQ(n_flux_cs, 1);
  EXPECT_EQ(sed_bnd(1).kind, 2);
  for (int k = 1; k <= 12; ++k) EXPECT_FLOAT_EQ(sed_bnd(1).values(2, k), float(100 + k)) << k;
  EXPECT_EQ(sed_bnd_rate.size(), 12u);
}

TEST_F(SeriesReading, NoSeriesAnywhereGivesNoRecords) {
  // A flow boundary whose file is not XMDF yields nothing, silently.
  dir.write("bnd.bid", "1\n3\n1 4 7\n");
  flow_boundaries(BND_DATA::n_flux_bnd, BND_DATA::flux_bnd, dir.file("bnd.bid"), {{"1", 1}});
  READ_SEDIMENT_BOUNDARY_DATA();
  EXPECT_EQ(n_flux_cs, 0);
  EXPECT_EQ(n_sed_cs, 0);
  EXPECT_EQ(sed_bnd_rate.size(), 0u);
}

TEST_F(SeriesReading, BadInputStopsNamingFileGroupAndPosition) {
  const std::string bnd = dir.file("bnd.h5");
  struct Case {
    std::string label;
    Group group;
    std::vector<std::string> lines;
  };
  const std::string invalid = "ERROR: Invalid input format for sediment boundary condition";
  const std::vector<Case> cases = {
      {"a missing class", {"West", {{"Sed_Times", {0, 1}}, {"Sediment_1", {1, 2}}}, {}},
       {invalid, "  File: " + bnd, "  Group: West", "  Property Sediment_2 is missing"}},
      {"times out of order", {"West", {{"Sed_Times", {0, 2, 2}}, {"Sediment", {1, 2, 3}}}, {}},
       {invalid, "  File: " + bnd, "  Group: West", "  Sed_Times do not increase at position 3"}},
      {"a total shorter than the times", {"West", {{"Sed_Times", {0, 1, 2}}, {"Sediment", {1, 2}}}, {}},
       {invalid, "  File: " + bnd, "  Group: West", "  Property Sediment has 2 values, Sed_Times 3"}},
      {"a class longer than the times",
       {"West", {{"Sed_Times", {0, 1}}, {"Sediment_1", {1, 2}}, {"Sediment_2", {1, 2, 3}}}, {}},
       {invalid, "  File: " + bnd, "  Group: West", "  Property Sediment_2 has 3 values, Sed_Times 2"}},
      // An inflow rate is a finite number of kg/s, 0 or more.
      {"a total that is not a number", {"West", {{"Sed_Times", {0, 1}}, {"Sediment", {1, NAN}}}, {}},
       {invalid, "  File: " + bnd, "  Group: West", "  Property Sediment at position 2 is not a finite rate of 0 or more: NaN"}},
      {"an infinite class rate",
       {"West", {{"Sed_Times", {0, 1}}, {"Sediment_1", {INFINITY, 2}}, {"Sediment_2", {1, 2}}}, {}},
       {invalid, "  File: " + bnd, "  Group: West", "  Property Sediment_1 at position 1 is not a finite rate of 0 or more: Infinity"}},
      {"a negative class rate", {"West", {{"Sed_Times", {0, 1}}, {"Sediment_1", {1, 2}}, {"Sediment_2", {1, -0.5}}}, {}},
       {invalid, "  File: " + bnd, "  Group: West", "  Property Sediment_2 at position 2 is not a finite rate of 0 or more: -0.5000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_groups(bnd, {c.group});
    flow_boundaries(BND_DATA::n_flux_bnd, BND_DATA::flux_bnd, bnd, {{"West", 1}});
    expect_stop(c.lines);
  }
}

TEST_F(SeriesReading, ExplicitStringsNeedCellsOnAnOpenBoundary) {
  const std::string file = dir.file("sed.h5");
  const std::string invalid = "ERROR: Invalid input format for sediment boundary condition";
  write_groups(file, {{"NoCells", {{"Sed_Times", {0}}, {"Sediment", {1}}}, {}},
                      // The south row: ghost faces, but no open boundary.
                      {"South", {{"Sed_Times", {0}}, {"Sediment", {1}}}, {1, 2, 3}}});
  n_flux_cs = 1;
  flux_cs_file = file;
  flux_cs_names = {"NoCells"};
  expect_stop({invalid, "  File: " + file, "  Group: NoCells", "  The group has no Cells"});
  flux_cs_names = {"South"};
  expect_stop({invalid, "  File: " + file, "  Group: South", "  Cell 1 has no face on an open boundary"});
}

TEST_F(SeriesReading, MissingFilesAreNamedResolved) {
  struct Case {
    bool source;
    std::string given, resolved;
  };
  const Case cases[] = {
      {false, "flux.h5", dir.file("flux.h5")},  // beside the card file
      {false, "", dir.file("case_mp.h5")},      // the model-parameters file
      {true, "src.h5", dir.file("src.h5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    n_flux_cs = c.source ? 0 : 1;
    n_source_cs = c.source ? 1 : 0;
    (c.source ? source_cs_file : flux_cs_file) = c.given;
    (c.source ? source_cs_names : flux_cs_names) = {"G"};
    expect_stop({std::string(c.source ? "ERROR: Could not find sediment source file: "
                                      : "ERROR: Could not find sediment boundary flux file: ") +
                 c.resolved});
  }
}

TEST_F(SeriesReading, BadSourceSeriesStopsWithTheSourceMessage) {
  const std::string file = dir.file("src.h5");
  write_groups(file, {{"Src", {{"Sed_Times", {0}}, {"Sediment_1", {1}}}, {4}}});
  n_source_cs = 1;
  source_cs_file = file;
  source_cs_names = {"Src"};
  expect_stop({"ERROR: Invalid input format for sediment source", "  File: " + file, "  Group: Src",
               "  Property Sediment_2 is missing"});
}

}  // namespace
