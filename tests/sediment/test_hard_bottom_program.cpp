// A hard bottom given on part of a 2dm mesh through the qel program: a node
// dataset holds -999 where it gives none, and an element takes the mean of
// its nodes that give one. Not part of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "boundary/bnd_file_fixture.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

namespace h5 = qel::test::h5;
using qel::test::read_file;
using qel::test::TempDir;

namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

// A channel of 10 x 2 squares of 100 m, 2 m deep, one class of 0.2 mm sand,
// a hard bottom 2.05 m deep at the nodes x <= 400 m and -999 (none) at the
// others, the water driven from a level of 0.3 m on its west side to -0.3 m
// on its east side. The elements of the columns x 400 .. 500 m have two nodes
// with a hard bottom and two without: they take 2.05 m and erode to it as
// the elements west of them do. (They took the mean of 2.05 and -999 with
// the rest, -498.475 m, above their bed: "Specified hard bottom above bed
// elevation" for elements 5 and 15, and their bed was fixed.) The Cartesian
// grid of the same cells takes each cell's value as given, and stays as it
// was.
TEST(HardBottomProgram, PartOfAMeshGivenKeepsItsEdgeElementsErodible) {
  const struct {
    bool mesh;
    const char* scheme;
  } rows[] = {{true, "TWO-LEVEL"}, {true, "THREE-LEVEL"}, {false, "TWO-LEVEL"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.mesh ? "mesh, " : "grid, ") + row.scheme);
    TempDir dir;
    std::string text = qel::test::mesh_quad_text(10, 2, 100.0, [](double) { return 2.0; });
    text += "NS 1 12 -23\nNS 11 22 -33\n";
    std::vector<float> hard;
    if (row.mesh) {
      for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 10; ++i) hard.push_back(100 * i <= 400 ? 2.05f : -999.0f);
      dir.write("mesh.2dm", text);
    } else {
      // The grid's cells: those x < 400 m given, as the mesh's elements
      // wholly inside the part given.
      for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 10; ++i) hard.push_back(100 * i <= 400 ? 2.05f : -999.0f);
      dir.write("run.tel", qel::test::tel_grid_text(10, 2, [](int) { return 2.0; }));
      dir.write("run.bid", "");
    }
    qel::test::write_dataset(dir.file("hb.h5"), qel::test::scalar_dataset("Datasets/HardBottom", {0.0}, {hard}));
    const std::string west = row.mesh ? "NODESTRING mesh.2dm 1" : "CELLSTRING run.bid 1";
    const std::string east = row.mesh ? "NODESTRING mesh.2dm 2" : "CELLSTRING run.bid 2";
    if (!row.mesh) dir.write("run.bid", qel::test::bid_text({{1, 11}, {10, 20}}));
    dir.write("run.qelcards",
              std::string("QEL_VERSION 1.0\n") + (row.mesh ? "GRID_FILE mesh.2dm\n" : "") +
                  "STARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RUN 1 hrs\nRAMP_DURATION 0.25 hrs\n"
                  "HYDRO_TIMESTEP 60 sec\nMANNINGS_N_CONSTANT 0.025\nTEMPORAL_SCHEME " + row.scheme +
                  "\nCALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\nMORPH_ACCEL_FACTOR 10\n"
                  "HARDBOTTOM_DATASET hb.h5 Datasets/HardBottom\nHOT_START_TIME 1\n"
                  "BOUNDARY_BEGIN\n  " + west + "\n  WSE_BEGIN\n    WSE_CONSTANT 0.3\n  WSE_END\nBOUNDARY_END\n"
                  "BOUNDARY_BEGIN\n  " + east + "\n  WSE_BEGIN\n    WSE_CONSTANT -0.3\n  WSE_END\nBOUNDARY_END\n"
                  "END_PARAMETERS\n");
    const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(count_of(diag, "Specified hard bottom above bed elevation"), 0) << diag.substr(0, 4000);
    // The bed of each element at 1 h: none below its hard bottom; the edge
    // elements eroded, as their neighbours west of them did.
    const auto zb = h5::values<float>(dir.file("Hot_Start.h5"), "/Restart/Sediment/zb");
    ASSERT_GE(zb.size(), 20u);
    const int last_given = row.mesh ? 5 : 4;  // the columns with a hard bottom
    for (int j = 0; j < 2; ++j)
      for (int i = 1; i <= last_given; ++i) {
        const float z = zb[static_cast<size_t>(10 * j + i - 1)];
        EXPECT_GE(z, -2.05f - 1e-5f) << "element " << 10 * j + i;
        EXPECT_LT(z, -2.0f - 1e-3f) << "element " << 10 * j + i;
      }
  }
}
