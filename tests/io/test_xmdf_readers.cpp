// XMDF dataset readers: the step each member reads, its time, number of steps
// and reference time, the mapping onto active cells, and the failure rules
// that differ between the members.
#include <gtest/gtest.h>

#include <hdf5.h>

#include <functional>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "io/xmdf.h"
#include "base/text_format.h"
#include "io/xmdf_readers.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;

namespace {

// A 3 x 2 input grid whose cells 2 and 5 are inactive: active cells 1..4 are
// input cells 1, 3, 4, 6.
class XmdfReaders : public ::testing::Test {
 protected:
  // The readers take the grid size and the cell map from the GRID_DATA globals, so these have to
  // be in place before a reader is called. With ncellpoly at 0 the six values of a step are taken
  // as cells of the grid; the mesh tests below raise it.
  void SetUp() override {
    GRID_DATA::ncellsfull = 6;
    GRID_DATA::ncells = 4;
    GRID_DATA::ncellpoly = 0;
    GRID_DATA::full2act.allocate(6);
    // Entry f - 1 holds the active number of input cell f, and 0 marks an inactive cell. The
    // nonzero entries run from 1 to ncells without gaps, so input cell 6 lands in active cell 4.
    const int map[6] = {1, 0, 2, 3, 0, 4};
    for (int f = 1; f <= 6; ++f) GRID_DATA::full2act(f) = map[f - 1];
    file = diag.dir().file("data.h5");
    // Five steps of a scalar (value = 10 * step + input cell) and a vector
    // (components step + cell, -(step + cell)), with a reference time on the scalar.
    std::vector<std::vector<float>> s, v;
    std::vector<double> times;
    // The times are multiples of 0.5, which float holds exactly, so the tests can compare them
    // with EXPECT_EQ.
    for (int k = 1; k <= 5; ++k) {
      times.push_back(0.5 * k);
      s.emplace_back();
      v.emplace_back();
      for (int c = 1; c <= 6; ++c) {
        // The cell number stays below 10, so the tens digit gives the step and the last digit the
        // input cell: 34 is step 3, cell 4. A wrong step and a wrong mapping therefore look
        // different in a failure.
        s.back().push_back(float(10 * k + c));
        // The two components of a cell lie next to each other, giving 12 floats per step. Opposite
        // signs make swapped components show up.
        v.back().push_back(float(k + c));
        v.back().push_back(-float(k + c));
      }
    }
    qel::test::write_dataset(file, qel::test::scalar_dataset("Datasets/Eta", times, s, 2451545.5));
    qel::test::write_dataset(file, qel::test::vector_dataset("Datasets/Vel", times, v));
    // One step holding the values of step 1 of Eta (11 to 16) but the time 7.25, so its time
    // cannot be confused with one of Eta's.
    qel::test::write_dataset(file, qel::test::scalar_dataset("Datasets/One", {7.25}, {s[0]}));
    // Three values where the grid has six input cells, and below it two pairs where six are
    // needed; both are there to be refused.
    qel::test::write_dataset(file, qel::test::scalar_dataset("Datasets/Short", {0.0}, {{1, 2, 3}}));
    qel::test::write_dataset(file, qel::test::vector_dataset("Datasets/VShort", {0.0}, {{1, 2, 3, 4}}));
  }
  // The globals outlive the test object, so they are emptied here or the next test would start
  // with this one's grid. The two mesh arrays are released too, although just the mesh test
  // allocates them.
  void TearDown() override {
    GRID_DATA::ncellsfull = GRID_DATA::ncells = GRID_DATA::ncellpoly = 0;
    GRID_DATA::full2act.deallocate();
    GRID_DATA::ncface.deallocate();
    GRID_DATA::cell2node.deallocate();
    // Passing H5F_OBJ_ALL as the file counts identifiers over all open files of the process. This
    // holds the readers to closing what they opened, also when a read ended in a stop.
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0) << "an HDF5 identifier was left open";
  }
  // Copies the array into a vector, which gtest can compare and print element by element.
  static std::vector<float> active(const qel::Array1<float>& a) { return {a.data(), a.data() + a.size()}; }

  // Members are built before SetUp runs, which matters because SetUp puts the data file into this
  // scope's directory.
  DiagFileScope diag;
  std::string file;
};

std::string file_line(const std::string& f) { return "   File: " + f; }

}  // namespace

TEST_F(XmdfReaders, StepReadersReturnThatStepAndItsTime) {
  ConsoleCapture console;
  qel::Array1<float> a(4), u(4), v(4);
  float time = 0.0f;
  // Starts at a value other than success, so a 0 afterwards shows that the reader set it.
  int status = -9;
  // The twenty trailing blanks must be dropped from the path before the dataset is looked up.
  READ_XMDF_SCALAR_STEP(file, "Datasets/Eta" + std::string(20, ' '), 3, time, a, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(time, 1.5f);
  EXPECT_EQ(active(a), (std::vector<float>{31, 33, 34, 36}));  // inactive cells 2 and 5 dropped
  READ_XMDF_VECTOR_STEP(file, "Datasets/Vel", 4, time, u, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(time, 2.0f);
  // Step 4 plus input cells 1, 3, 4 and 6.
  EXPECT_EQ(active(u), (std::vector<float>{5, 7, 8, 10}));
  EXPECT_EQ(active(v), (std::vector<float>{-5, -7, -8, -10}));
  // The readers without a step argument deliver the first step: 10 * 1 + 1 = 11 for cell 1.
  READ_XMDF_SCALAR(file, "Datasets/Eta", a, status);
  EXPECT_EQ(active(a), (std::vector<float>{11, 13, 14, 16}));
  READ_XMDF_VECTOR(file, "Datasets/Vel", u, v, status);
  EXPECT_EQ(active(u), (std::vector<float>{2, 4, 5, 7}));
  EXPECT_EQ(status, 0);
  // Vel has no reference time, yet nothing is printed: these members do not return one and so do
  // not warn about it.
  EXPECT_EQ(console.text(), "");
}

TEST_F(XmdfReaders, LastReadersReturnLastStepCountAndReferenceTime) {
  ConsoleCapture console;
  qel::Array1<float> a(4), u(4), v(4);
  int nsteps = 0, status = -9;
  double reftime = 0.0;
  float time = 0.0f;
  READ_XMDF_SCALAR_LAST(file, "Datasets/Eta", nsteps, a, reftime, time, status);
  // Comparing tuples checks the four results in one statement and prints them together on a
  // failure. The last time is 0.5 * 5 = 2.5.
  EXPECT_EQ(std::tuple(nsteps, time, reftime, status), std::tuple(5, 2.5f, 2451545.5, 0));
  EXPECT_EQ(active(a), (std::vector<float>{51, 53, 54, 56}));

  READ_XMDF_SCALAR_LAST(file, "Datasets/One", nsteps, a, reftime, time, status);  // one step, no reference time
  // A missing reference time is not a failure: it comes back as -999.0 with a warning, and status
  // stays 0.
  EXPECT_EQ(std::tuple(nsteps, time, reftime, status), std::tuple(1, 7.25f, -999.0, 0));
  EXPECT_EQ(active(a), (std::vector<float>{11, 13, 14, 16}));
  const std::string warning = "\nWARNING: Could not read reference time from\n" + file_line(file) +
                              "\n   Path: Datasets/One\n\n";
  EXPECT_EQ(console.text(), warning);

  READ_XMDF_VECTOR_LAST(file, "Datasets/Vel", nsteps, u, v, reftime, time, status);
  EXPECT_EQ(std::tuple(nsteps, time, reftime, status), std::tuple(5, 2.5f, -999.0, 0));
  EXPECT_EQ(active(v), (std::vector<float>{-6, -8, -9, -11}));
  // The warnings for One and Vel must have gone to the diagnostic file and the console with the
  // same text.
  EXPECT_EQ(diag.text(), console.text());
}

TEST_F(XmdfReaders, MissingDatasetWarnsInLastReadersAndStopsTheOthers) {
  ConsoleCapture console;
  qel::Array1<float> a(4), u(4), v(4);
  // The outputs get recognisable values first, so that the check after the call can show they were
  // left untouched.
  a(1) = 42.0f;
  int nsteps = 77, status = 0;
  double reftime = 3.0;
  float time = 4.0f;
  READ_XMDF_SCALAR_LAST(file, "Datasets/Nothing", nsteps, a, reftime, time, status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(std::tuple(nsteps, reftime, time, a(1)), std::tuple(77, 3.0, 4.0f, 42.0f));
  // Cleared so that the -2 below has to come from the vector reader and not from the call before.
  status = 0;
  READ_XMDF_VECTOR_LAST(file, "Datasets/Nothing", nsteps, u, v, reftime, time, status);
  EXPECT_EQ(status, -2);
  const std::string warning =
      "\nWARNING: Could not open dataset from\n" + file_line(file) + "\n   Path: Datasets/Nothing\n\n";
  EXPECT_EQ(console.text(), warning + warning);

  // The lambdas hold references to the locals above, so they have to run inside this test body.
  const std::vector<std::function<void()>> others = {
      [&] { READ_XMDF_SCALAR(file, "Datasets/Nothing", a, status); },
      [&] { READ_XMDF_SCALAR_STEP(file, "Datasets/Nothing", 1, time, a, status); },
      [&] { READ_XMDF_VECTOR(file, "Datasets/Nothing", u, v, status); },
      [&] { READ_XMDF_VECTOR_STEP(file, "Datasets/Nothing", 1, time, u, v, status); },
  };
  for (const auto& reader : others) {
    // A fresh capture per reader makes its message start at position 0 of the text.
    ConsoleCapture stop_console;
    EXPECT_EQ(run_expecting_stop(reader), 1);
    // 44 is the length of the expected text up to and including "File:"; the path after it varies
    // with the temporary directory.
    EXPECT_EQ(stop_console.text().substr(0, 44),
              "\nERROR: Could not open dataset from\n   File:");
    // Counted after each reader as well as in TearDown, so a leak is seen at the reader that
    // caused it.
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
  }
}

TEST_F(XmdfReaders, UnopenableFileStops) {
  qel::Array1<float> a(4);
  int status = 0;
  ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([&] { READ_XMDF_SCALAR(file + ".none", "Datasets/Eta", a, status); }), 1);
  // The comparison ends where the "   Press" text begins. If that text were absent, find would
  // give npos and the whole output would be compared.
  EXPECT_EQ(console.text().substr(0, console.text().find("   Press")),
            "\nERROR: Could not open file:\n" + file + ".none\n");  // trailing blank of the text not written
}

// Values that cannot be read (a step beyond the last, a dataset of another
// length, a vector read as a scalar) end the run, each member with its text.
TEST_F(XmdfReaders, UnreadableValuesStopWithEachMembersText) {
  qel::Array1<float> a(4), u(4), v(4);
  int status = 0, nsteps = 0;
  float time = 0.0f;
  double reftime = 0.0;
  // first_line is the text after "ERROR: ", and last_line is a complete line that must follow
  // somewhere in the message. Both differ between members, down to "Time Step" against "Time
  // step".
  struct Case {
    std::function<void()> read;
    std::string first_line, last_line;
  } cases[] = {
      {[&] { READ_XMDF_SCALAR(file, "Datasets/Short", a, status); }, "Could not read scalar dataset from",
       "   Path: Datasets/Short"},
      {[&] { READ_XMDF_SCALAR(file, "Datasets/Vel", a, status); }, "Could not read scalar dataset from",
       "   Path: Datasets/Vel"},
      {[&] { READ_XMDF_SCALAR_STEP(file, "Datasets/Eta", 6, time, a, status); }, "Could not read scalar time step",
       "   Time Step:            6"},
      {[&] { READ_XMDF_SCALAR_LAST(file, "Datasets/Short", nsteps, a, reftime, time, status); },
       "Could not read last time step scalar values from", "   Time step:            1"},
      {[&] { READ_XMDF_VECTOR(file, "Datasets/Eta", u, v, status); }, "Could not read vector dataset from",
       "   Path: Datasets/Eta"},
      {[&] { READ_XMDF_VECTOR_STEP(file, "Datasets/Vel", 9, time, u, v, status); },
       "Could not vector time step values", "   Time step:            9"},
      // The vector last-step reader stops like its scalar twin.
      {[&] { READ_XMDF_VECTOR_LAST(file, "Datasets/VShort", nsteps, u, v, reftime, time, status); },
       "Could not read last time step vector values from", "   Time step:            1"},
      {[&] { READ_XMDF_VECTOR_LAST(file, "Datasets", nsteps, u, v, reftime, time, status); },
       "Could not read vector number of times from", "   Path: Datasets"},
      {[&] { READ_XMDF_SCALAR_LAST(file, "Datasets", nsteps, a, reftime, time, status); },
       "Could not read scalar number of times from", "   Path: Datasets"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop(c.read), 1) << c.first_line;
    const std::string text = console.text();
    // 8 is the length of "\nERROR: " and the extra 1 is the line break, so the first line has to
    // match up to its end.
    EXPECT_EQ(text.substr(0, 8 + c.first_line.size() + 1), "\nERROR: " + c.first_line + "\n");
    EXPECT_NE(text.find(file_line(file) + "\n"), std::string::npos) << text;
    // The line breaks on both sides force a match of the whole line, so a step of 6 is not
    // satisfied by 60.
    EXPECT_NE(text.find("\n" + c.last_line + "\n"), std::string::npos) << text;
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0) << c.first_line;
  }
}

// A dataset of another length names both counts; on a mesh the datasets
// hold one value per node, and the count it should have is the mesh's nodes.
TEST_F(XmdfReaders, DatasetOfAnotherLengthNamesWhatItShouldHold) {
  struct Case {
    int ncellpoly;
    const char* label;
  } cases[] = {{0, "  Cells of the grid:"}, {4, "  Nodes of the mesh:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // This count alone turns the label from cells to nodes. The mesh arrays stay unallocated,
    // because the run is expected to stop at the length check before the values are mapped.
    GRID_DATA::ncellpoly = c.ncellpoly;
    qel::Array1<float> a(4);
    int status = 0;
    ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([&] { READ_XMDF_SCALAR(file, "Datasets/Short", a, status); }), 1);
    // The 3 is the length of Short and the 6 is ncellsfull, which serves as the number of cells in
    // one case and of nodes in the other.
    const std::string counts = qel::text::free_line({"  Values in the dataset:", 3, c.label, 6});
    EXPECT_NE(console.text().find(counts + "\n"), std::string::npos) << console.text();
  }
}

// A "Times" that cannot be read as numbers: the time is -999.0 with a
// warning (with the step line in the vector step and last-step readers), and
// the values are still delivered.
TEST_F(XmdfReaders, UnreadableTimeGivesMinus999AndAWarning) {
  for (const char* path : {"/Datasets/Eta/Times", "/Datasets/Vel/Times"}) {
    hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    // The old link has to go first, since HDF5 refuses to create a dataset under a name that
    // exists.
    H5Ldelete(f, path, H5P_DEFAULT);
    const hsize_t dims[1] = {5};
    hid_t space = H5Screate_simple(1, dims, nullptr);
    // HDF5 converts no strings to numbers, so a numeric read of this dataset fails although it
    // exists and has the right five entries. Nothing needs to be written into it.
    hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, 4);
    hid_t d = H5Dcreate2(f, path, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dclose(d);
    H5Tclose(type);
    H5Sclose(space);
    H5Fclose(f);
  }
  qel::Array1<float> a(4), u(4), v(4);
  float time = 0.0f;
  int status = -9, nsteps = 0;
  double reftime = 0.0;
  const std::string head = "\nWARNING: Could not read time stamp from\n" + file_line(file) + "\n   Path: ";
  struct Case {
    std::function<void()> read;
    std::string expected;
  } cases[] = {
      {[&] { READ_XMDF_SCALAR_STEP(file, "Datasets/Eta", 2, time, a, status); }, head + "Datasets/Eta\n\n"},
      {[&] { READ_XMDF_VECTOR_STEP(file, "Datasets/Vel", 2, time, u, v, status); },
       head + "Datasets/Vel\n   Time step:            2\n\n"},
      {[&] { READ_XMDF_SCALAR_LAST(file, "Datasets/Eta", nsteps, a, reftime, time, status); },
       head + "Datasets/Eta\n   Time step:            5\n\n"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    // Both are reset so that the checks see what this case's call wrote.
    time = 0.0f;
    status = -9;
    c.read();
    EXPECT_EQ(console.text(), c.expected);
    EXPECT_EQ(time, -999.0f);
    EXPECT_EQ(status, 0);
  }
  // These depend on the order of the cases: a was filled by step 2 and then overwritten by the
  // last-step reader with step 5, while u still holds step 2.
  EXPECT_EQ(active(a), (std::vector<float>{51, 53, 54, 56}));
  EXPECT_EQ(active(u), (std::vector<float>{3, 5, 6, 8}));
}

TEST_F(XmdfReaders, MeshDatasetsGoThroughTheNodeToCellMap) {
  // A mesh whose cell c has the corner nodes c and c + 1: each cell value is
  // the mean of its two nodes.
  GRID_DATA::ncellpoly = 4;
  // ncellsfull stays 6 and now counts nodes, so the same datasets fit. Node 6 belongs to no cell.
  GRID_DATA::ncells = 4;
  GRID_DATA::ncface.allocate(4);
  GRID_DATA::cell2node.allocate(2, 4);
  for (int c = 1; c <= 4; ++c) {
    // ncface is the number of corner nodes of a cell, and cell2node holds them in the first rows
    // of that cell's column, numbered from 1.
    GRID_DATA::ncface(c) = 2;
    GRID_DATA::cell2node(1, c) = c;
    GRID_DATA::cell2node(2, c) = c + 1;
  }
  qel::Array1<float> a(4), u(4), v(4);
  int status = 0;
  READ_XMDF_SCALAR(file, "Datasets/Eta", a, status);
  // Cell 1 gives (11 + 12) / 2 = 11.5. The map from SetUp is still allocated but must not be
  // applied, or cell 2 would not give 12.5.
  EXPECT_EQ(active(a), (std::vector<float>{11.5f, 12.5f, 13.5f, 14.5f}));
  READ_XMDF_VECTOR(file, "Datasets/Vel", u, v, status);
  EXPECT_EQ(active(u), (std::vector<float>{2.5f, 3.5f, 4.5f, 5.5f}));
  EXPECT_EQ(active(v), (std::vector<float>{-2.5f, -3.5f, -4.5f, -5.5f}));
}

TEST_F(XmdfReaders, TimeSeriesReadsNamedArray) {
  {
    // The group is not closed separately below, so the count in TearDown also requires close_file
    // to release it.
    hid_t f = H5I_INVALID_HID, g = H5I_INVALID_HID;
    ASSERT_EQ(xmdf::open_file(file, false, f), 0);
    ASSERT_EQ(xmdf::create_group(f, "Boundaries/Flow_1", g), 0);
    const float t[3] = {0.0f, 1.0f, 2.5f};
    ASSERT_EQ(xmdf::write_property_float(g, "Times", 3, t), 0);
    // An empty property still exists in the file, which lets the test tell a count of 0 from a
    // property that is missing.
    ASSERT_EQ(xmdf::write_property_float(g, "Flow", 0, nullptr), 0);
    ASSERT_EQ(xmdf::close_file(f), 0);
  }
  int count = -1;
  // Left without a size: the reader has to fit it to the property, to 3 values first and then down
  // to 0.
  qel::Array1<float> values;
  READ_XMDF_TIME_SERIES(file, "Boundaries/Flow_1   ", "Times  ", count, values);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(active(values), (std::vector<float>{0.0f, 1.0f, 2.5f}));
  READ_XMDF_TIME_SERIES(file, "Boundaries/Flow_1", "Flow", count, values);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values.size(), 0);

  // A missing property (or group, or file) ends the run naming all three.
  ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([&] { READ_XMDF_TIME_SERIES(file, "Boundaries/Flow_1", "WaterLevel", count, values); }),
            1);
  EXPECT_EQ(console.text().substr(0, console.text().find("   Press")),
            "\nERROR: Could not read time series from\n" + file_line(file) +
                "\n   Group: Boundaries/Flow_1\n   Property: WaterLevel\n");
  EXPECT_EQ(run_expecting_stop([&] { READ_XMDF_TIME_SERIES(file, "Nowhere", "Times", count, values); }), 1);
  EXPECT_EQ(count, 0);
}
