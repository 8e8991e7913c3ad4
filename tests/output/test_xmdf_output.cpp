// The XMDF solution-dataset writers, read back with plain HDF5 calls, with
// h5dump and with h5py.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "flow/flow.h"
#include "grid/face_interp.h"
#include "h5_read.h"
#include "output/xmdf_output.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

namespace h5 = qel::test::h5;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

constexpr float null = -999.0f;

// The 3 x 2 Cartesian grid with input cell 2 inactive (active cells 1..5 are
// input cells 1, 3, 4, 5, 6) and the flow arrays on it; active cell 3 (input
// cell 4) is dry.
void cartesian_with_land_and_dry_cell() {
  qel::test::grid_cart_inactive_cell();
  FLOW_DEFAULTS();
  ALLOCATE_FLOW_ARRAYS();
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::iwet(3) = 0;
  OUTPUT_DATA::xmdf_compression = 0;
  FLOW_DATA::reftime = 2451545.25;
}

// A field whose value at cell i is a + b i.
qel::Array1<float> field(float a, float b) {
  qel::Array1<float> f(GRID_DATA::ncellsd);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) f(i) = a + b * static_cast<float>(i);
  return f;
}

class XmdfWriters : public ::testing::Test {
 protected:
  void SetUp() override { cartesian_with_land_and_dry_cell(); }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    EXPECT_EQ(h5::open_objects(), 0);
  }
  DiagFileScope diag;
  std::string file() const { return diag.dir().file("run_sol.h5"); }
};

}  // namespace

TEST_F(XmdfWriters, ScalarStepsOnTheInputGrid) {
  ASSERT_EQ(GRID_DATA::ncellsfull, 6);
  ASSERT_EQ(GRID_DATA::full2act(2), 0);
  const auto eta = field(0.5f, 1.0f);  // 1.5, 2.5, 3.5, ...
  WRITE_XMDF_SCALAR(file(), "Simulation/", "Water_Elevation", eta, "m", 0.1f, 0);
  WRITE_XMDF_SCALAR(file(), "Simulation/", "Depth", eta, "m", 0.1f, 1);
  // A second opening of the file appends to the dataset.
  const auto later = field(10.0f, 0.0f);
  WRITE_XMDF_SCALAR(file(), "Simulation/", "Water_Elevation", later, "m", 0.5f, 0);

  const std::string ds = "/Simulation/Water_Elevation";
  // Times: the doubles of the single-precision times.
  EXPECT_EQ(h5::values<double>(file(), ds + "/Times"), (std::vector<double>{double(0.1f), 0.5}));
  EXPECT_EQ(h5::dims(file(), ds + "/Values"), (std::vector<hsize_t>{2, 6}));
  // Land (input 2) and the dry cell (input 4) hold the null value in a
  // wet-cells dataset.
  EXPECT_EQ(h5::values<float>(file(), ds + "/Values"),
            (std::vector<float>{1.5f, null, 2.5f, null, 4.5f, 5.5f, 10, null, 10, null, 10, 10}));
  EXPECT_EQ(h5::values<float>(file(), ds + "/Mins"), (std::vector<float>{1.5f, 10}));
  EXPECT_EQ(h5::values<float>(file(), ds + "/Maxs"), (std::vector<float>{5.5f, 10}));
  // In an all-cells dataset the dry cell holds its value; land stays null.
  EXPECT_EQ(h5::values<float>(file(), "/Simulation/Depth/Values"),
            (std::vector<float>{1.5f, null, 2.5f, 3.5f, 4.5f, 5.5f}));

  EXPECT_EQ(h5::attr_string(file(), "/", "File Type"), "Xmdf");
  EXPECT_EQ(h5::attr_string(file(), ds, "Grouptype"), "DATASET SCALAR");
  EXPECT_EQ(h5::attr_string(file(), ds, "DatasetUnits"), "m");
  EXPECT_EQ(h5::attr_string(file(), ds, "TimeUnits"), "Hours");
  EXPECT_EQ(h5::attr<double>(file(), ds, "Reftime"), 2451545.25);
  EXPECT_EQ(h5::attr<int>(file(), ds, "DataLocation"), 0);
  EXPECT_EQ(h5::values<float>(file(), ds + "/PROPERTIES/nullvalue"), (std::vector<float>{null}));
  // Compression off is the deflate level 0.
  EXPECT_EQ(h5::attr<int>(file(), ds, "DatasetCompression"), 0);
}

TEST_F(XmdfWriters, AllNullStepHasTheNullValueAsItsRange) {
  FLOW_DATA::iwet.fill(0);
  WRITE_XMDF_SCALAR(file(), "Simulation/", "Water_Elevation", field(1, 1), "m", 0.0f, 0);
  EXPECT_EQ(h5::values<float>(file(), "/Simulation/Water_Elevation/Mins"), (std::vector<float>{null}));
  EXPECT_EQ(h5::values<float>(file(), "/Simulation/Water_Elevation/Maxs"), (std::vector<float>{null}));
}

TEST_F(XmdfWriters, VectorPairsAndCompression) {
  OUTPUT_DATA::xmdf_compression = 1;
  WRITE_XMDF_VECTOR(file(), "Simulation/", "Current_Velocity", field(0, 1), field(0, -2), "m/s", 2.0f, 0);
  const std::string ds = "/Simulation/Current_Velocity";
  EXPECT_EQ(h5::dims(file(), ds + "/Values"), (std::vector<hsize_t>{1, 6, 2}));
  // x before y for each point; both components null at land and dry points.
  EXPECT_EQ(h5::values<float>(file(), ds + "/Values"),
            (std::vector<float>{1, -2, null, null, 2, -4, null, null, 4, -8, 5, -10}));
  // A vector's range is that of its magnitudes.
  EXPECT_FLOAT_EQ(h5::values<float>(file(), ds + "/Mins")[0], std::sqrt(5.0f));
  EXPECT_FLOAT_EQ(h5::values<float>(file(), ds + "/Maxs")[0], std::sqrt(125.0f));
  EXPECT_EQ(h5::attr_string(file(), ds, "Grouptype"), "DATASET VECTOR");
  EXPECT_EQ(h5::attr_string(file(), ds, "DatasetUnits"), "m/s");
  EXPECT_EQ(h5::attr<int>(file(), ds, "LocalCoords"), 1);
  EXPECT_EQ(h5::attr<int>(file(), ds, "DataLocationI"), 0);
  EXPECT_EQ(h5::attr<int>(file(), ds, "DataLocationJ"), 0);
  EXPECT_EQ(h5::attr<int>(file(), ds, "DatasetCompression"), 1);
  EXPECT_EQ(h5::deflate_level(file(), ds + "/Values"), 1);
}

// Paths are kept whole: two names that agree in their first 100 characters
// are two datasets.
TEST_F(XmdfWriters, LongPathsAreNotCut) {
  const std::string head(120, 'a');
  WRITE_XMDF_SCALAR(file(), "Simulation/", head + "_one", field(1, 0), "m", 0.0f, 1);
  WRITE_XMDF_SCALAR(file(), "Simulation/", head + "_two", field(2, 0), "m", 0.0f, 1);
  EXPECT_EQ(h5::dims(file(), "/Simulation/" + head + "_one/Values"), (std::vector<hsize_t>{1, 6}));
  EXPECT_EQ(h5::dims(file(), "/Simulation/" + head + "_two/Values"), (std::vector<hsize_t>{1, 6}));
}

TEST_F(XmdfWriters, FileInTheWayEndsTheRun) {
  struct Case {
    std::string content;
    bool vector;
    std::string message;
  };
  // A text file and an HDF5 file that is no XMDF file.
  diag.dir().write("text.h5", "not an HDF5 file\n");
  {
    h5::Handle f(H5Fcreate(diag.dir().file("plain.h5").c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose);
  }
  for (const char* name : {"text.h5", "plain.h5"}) {
    const std::string path = diag.dir().file(name);
    EXPECT_EQ(run_expecting_stop([&] { WRITE_XMDF_SCALAR(path, "Simulation/", "Water_Elevation", field(1, 1), "m",
                                                         0.0f, 0); }),
              1);
    EXPECT_EQ(run_expecting_stop([&] { WRITE_XMDF_VECTOR(path, "Simulation/", "Current_Velocity", field(1, 1),
                                                         field(1, 1), "m/s", 0.0f, 0); }),
              1);
  }
  EXPECT_EQ(qel::test::read_file(diag.dir().file("text.h5")), "not an HDF5 file\n");
  const std::string text = diag.text();
  EXPECT_NE(text.find("ERROR: Could not create scalar dataset:\nSimulation/Water_Elevation\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("ERROR: Could not create vector dataset:\nSimulation/Current_Velocity\n"), std::string::npos);
}

// A step that cannot be appended (a vector into a scalar dataset, another
// number of points) ends the run naming the file and the path; the steps
// written before stay readable.
TEST_F(XmdfWriters, StepThatCannotBeWrittenEndsTheRun) {
  WRITE_XMDF_SCALAR(file(), "Simulation/", "Water_Elevation", field(1, 1), "m", 0.0f, 0);
  EXPECT_EQ(run_expecting_stop([&] { WRITE_XMDF_VECTOR(file(), "Simulation/", "Water_Elevation", field(1, 1),
                                                       field(1, 1), "m/s", 1.0f, 0); }),
            1);
  EXPECT_NE(diag.text().find("ERROR: Could not write XMDF dataset\n  File: " + file() +
                             "\n  Path: Simulation/Water_Elevation\n"),
            std::string::npos)
      << diag.text();
  EXPECT_EQ(h5::values<double>(file(), "/Simulation/Water_Elevation/Times"), (std::vector<double>{0.0}));
}

// A mesh writes one value per node: the weighted mean of the cells around it.
TEST_F(XmdfWriters, MeshNodes) {
  RELEASE_FLOW_ARRAYS();
  qel::test::TempDir dir;
  // The triangle/quad mesh with a seventh node that no element uses.
  std::string mesh = qel::test::mesh_tri_quad_text();
  mesh.insert(mesh.find("NS 3"), "ND 7 50.0 50.0 1.0\n");
  qel::test::read_mesh(dir, mesh);
  ASSERT_GT(GRID_DATA::ncellpoly, 0);
  ASSERT_EQ(GRID_DATA::ncellsfull, 7);
  INTERP_WEIGHTS_INIT();
  FLOW_DEFAULTS();
  ALLOCATE_FLOW_ARRAYS();
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::iwet(1) = 0;  // the quad; nodes 1 and 4 lie on it alone
  const auto two = field(2, 0);
  WRITE_XMDF_SCALAR(file(), "S/", "wet", two, "m", 0.0f, 0);
  WRITE_XMDF_SCALAR(file(), "S/", "all", two, "m", 0.0f, 1);
  WRITE_XMDF_VECTOR(file(), "S/", "vec", two, field(-1, 0), "m", 0.0f, 0);
  EXPECT_EQ(h5::values<float>(file(), "/S/wet/Values"), (std::vector<float>{null, 2, 2, null, 2, 2, null}));
  // Every cell counts in mode 1; a node without cells holds 0.
  const auto all = h5::values<float>(file(), "/S/all/Values");
  ASSERT_EQ(all.size(), 7u);
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(all[static_cast<size_t>(k)], 2.0f) << "node " << k + 1;
  EXPECT_EQ(all[6], 0.0f);
  const auto vec = h5::values<float>(file(), "/S/vec/Values");
  ASSERT_EQ(vec.size(), 14u);
  EXPECT_EQ(vec[0], null);
  EXPECT_EQ(vec[1], null);
  EXPECT_FLOAT_EQ(vec[2], 2.0f);
  EXPECT_FLOAT_EQ(vec[3], -1.0f);
}

// The file as other tools see it.
TEST_F(XmdfWriters, H5dumpAndH5pyReadTheFile) {
  WRITE_XMDF_SCALAR(file(), "Simulation/", "Water_Elevation", field(0.5f, 1), "m", 0.0f, 0);
  WRITE_XMDF_SCALAR(file(), "Simulation/", "Water_Elevation", field(1.5f, 1), "m", 1.0f, 0);
  WRITE_XMDF_VECTOR(file(), "Simulation/", "Current_Velocity", field(0, 1), field(0, -2), "m/s", 1.0f, 0);

  ASSERT_NE(std::string(QEL_H5DUMP), "") << "h5dump not found (scripts/setup.sh installs hdf5-tools)";
  const auto dump = qel::test::run_program(QEL_H5DUMP, {"-H", file()});
  EXPECT_EQ(dump.exit_status, 0) << dump.output;
  EXPECT_NE(dump.output.find("GROUP \"Water_Elevation\""), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("GROUP \"Current_Velocity\""), std::string::npos) << dump.output;

  ASSERT_NE(std::string(QEL_H5PY_PYTHON), "") << "python3 with h5py not found (scripts/setup.sh installs it)";
  const auto py = qel::test::run_program(
      QEL_H5PY_PYTHON, {std::string(QEL_SOURCE_DIR) + "/tests/output/read_solution.py", file()});
  EXPECT_EQ(py.exit_status, 0) << py.output;
  EXPECT_EQ(py.output,
            "Simulation/Current_Velocity vector m/s Hours times [1.0] shape (1, 6, 2) null -999.0\n"
            "Simulation/Water_Elevation scalar m Hours times [0.0, 1.0] shape (2, 6) null -999.0\n"
            "Water_Elevation step 2: [2.5, -999.0, 3.5, -999.0, 5.5, 6.5]\n");
}
