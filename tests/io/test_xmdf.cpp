// The XMDF layer: round trips through files, groups, properties and dataset
// groups; the failure statuses with HDF5 kept silent; no identifier left open.
#include <gtest/gtest.h>

#include <hdf5.h>
#include <sys/resource.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "io/xmdf.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

using qel::test::TempDir;

namespace {

ssize_t open_objects() { return H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL); }

// Holds a file open for one test block and checks its close status.
struct OpenFile {
  hid_t id = H5I_INVALID_HID;
  OpenFile(const std::string& name, bool read_only) { EXPECT_EQ(xmdf::open_file(name, read_only, id), xmdf::OK); }
  ~OpenFile() {
    if (id >= 0) {
      EXPECT_EQ(xmdf::close_file(id), xmdf::OK);
    }
  }
};

class Xmdf : public ::testing::Test {
 protected:
  void SetUp() override {
    xmdf::initialize();
    ASSERT_EQ(open_objects(), 0);
  }
  void TearDown() override { EXPECT_EQ(open_objects(), 0) << "an HDF5 identifier was left open"; }
  TempDir dir;
};

// A file holding the attribute "File Type" = "Xmdf" alone, its text of
// variable or fixed length in the character set `cset`.
void write_file_type(const std::string& file, bool variable, H5T_cset_t cset) {
  hid_t raw = H5Fcreate(file.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  hid_t type = H5Tcopy(H5T_C_S1);
  H5Tset_size(type, variable ? H5T_VARIABLE : 4);
  H5Tset_cset(type, cset);
  hid_t space = H5Screate(H5S_SCALAR);
  hid_t attr = H5Acreate2(raw, "File Type", type, space, H5P_DEFAULT, H5P_DEFAULT);
  const char* text = "Xmdf";
  H5Awrite(attr, type, variable ? static_cast<const void*>(&text) : static_cast<const void*>(text));
  H5Aclose(attr);
  H5Sclose(space);
  H5Tclose(type);
  H5Fclose(raw);
}

}  // namespace

TEST_F(Xmdf, OpenFailuresGiveTheirStatusAndPrintNothing) {
  dir.write("text.h5", "not an hdf5 file\n");
  {  // an HDF5 file without the XMDF file type
    hid_t raw = H5Fcreate(dir.file("plain.h5").c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    H5Fclose(raw);
  }
  struct Case {
    std::string file;
    int status;
  } cases[] = {{dir.file("missing.h5"), xmdf::ERR_OPEN_FILE},
               {dir.file("text.h5"), xmdf::ERR_NOT_HDF5},
               {dir.file("plain.h5"), xmdf::ERR_NOT_XMDF},
               {"", xmdf::ERR_OPEN_FILE}};
  for (const auto& c : cases) {
    for (bool read_only : {true, false}) {
      hid_t id = 12345;
      ::testing::internal::CaptureStderr();
      const int status = xmdf::open_file(c.file, read_only, id);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.file;
      EXPECT_EQ(status, c.status) << c.file;
      EXPECT_EQ(id, 12345) << "identifier set on failure";
      EXPECT_EQ(open_objects(), 0) << c.file;
    }
  }
  // Creating without overwrite never replaces an existing file.
  hid_t id = H5I_INVALID_HID;
  EXPECT_EQ(xmdf::create_file(dir.file("text.h5"), false, id), xmdf::ERR_OPEN_FILE);
  EXPECT_EQ(qel::test::read_file(dir.file("text.h5")), "not an hdf5 file\n");
}

// The file type as other tools write it: h5py writes a Python text as a
// variable-length UTF-8 string, and a string's character set may be either
// for fixed-length strings too. Each is the file type "Xmdf". (The UTF-8
// forms come first: once a process has read a string of the other character
// set, HDF5 may take its conversion for theirs.)
TEST_F(Xmdf, FileTypeInEveryStringFormOpens) {
  struct Form {
    const char* name;
    bool variable;
    H5T_cset_t cset;
  } forms[] = {{"variable, UTF-8", true, H5T_CSET_UTF8},
               {"fixed, UTF-8", false, H5T_CSET_UTF8},
               {"variable, ASCII", true, H5T_CSET_ASCII},
               {"fixed, ASCII", false, H5T_CSET_ASCII}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    const std::string file = dir.file(std::string(form.variable ? "v" : "f") + (form.cset == H5T_CSET_UTF8 ? "u" : "a") + ".h5");
    write_file_type(file, form.variable, form.cset);
    hid_t id = H5I_INVALID_HID;
    EXPECT_EQ(xmdf::open_file(file, true, id), xmdf::OK);
    if (id >= 0) EXPECT_EQ(xmdf::close_file(id), xmdf::OK);
  }
}

TEST_F(Xmdf, MissingGroupsAndPropertiesFailSilently) {
  qel::test::write_grid_file(dir.file("g.h5"), {});
  OpenFile f(dir.file("g.h5"), true);
  ::testing::internal::CaptureStderr();
  hid_t g = H5I_INVALID_HID;
  int count = -7;
  float value = 0.0f;
  EXPECT_EQ(xmdf::open_group(f.id, "NoGrid/PROPERTIES", g), xmdf::ERR_NO_GROUP);
  EXPECT_EQ(xmdf::open_group(f.id, "MyGrid/NoSuch", g), xmdf::ERR_NO_GROUP);
  EXPECT_EQ(xmdf::open_group(f.id, "MyGrid/CoordsI", g), xmdf::ERR_NO_GROUP);  // a property, not a group
  EXPECT_EQ(xmdf::open_group(f.id, "", g), xmdf::ERR_NO_GROUP);
  ASSERT_EQ(xmdf::open_group(f.id, "MyGrid", g), xmdf::OK);
  EXPECT_EQ(xmdf::property_length(g, "Lats", count), xmdf::ERR_NO_PROPERTY);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(xmdf::read_property_float(g, "Lats", 1, &value), xmdf::ERR_NO_PROPERTY);
  EXPECT_EQ(xmdf::property_length(12345, "CoordsI", count), xmdf::ERR_BAD_ID);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(xmdf::close_group(g), xmdf::OK);
}

TEST_F(Xmdf, GridFileRoundTrip) {
  qel::test::GridFixture grid;
  grid.cell_types = {1, 1, 0, 1, -1, 1};
  qel::test::write_grid_file(dir.file("g.h5"), grid);

  OpenFile f(dir.file("g.h5"), true);
  hid_t g = H5I_INVALID_HID, props = H5I_INVALID_HID, coord = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "MyGrid", g), xmdf::OK);
  std::string type;
  EXPECT_EQ(xmdf::group_type(g, type), xmdf::OK);
  EXPECT_EQ(type, "GRID");
  int ni = 0, nj = 0;
  ASSERT_EQ(xmdf::property_length(g, "CoordsI", ni), xmdf::OK);
  ASSERT_EQ(xmdf::property_length(g, "CoordsJ", nj), xmdf::OK);
  std::vector<float> ci(ni), cj(nj);
  EXPECT_EQ(xmdf::read_property_float(g, "CoordsI", ni, ci.data()), xmdf::OK);
  EXPECT_EQ(xmdf::read_property_float(g, "CoordsJ", nj, cj.data()), xmdf::OK);
  EXPECT_EQ(ci, grid.coords_i);
  EXPECT_EQ(cj, grid.coords_j);

  // The card path "MyGrid/PROPERTIES/CellTypes" names group and property.
  ASSERT_EQ(xmdf::open_group(f.id, "MyGrid/PROPERTIES", props), xmdf::OK);
  int n = 0;
  ASSERT_EQ(xmdf::property_length(props, "CellTypes", n), xmdf::OK);
  std::vector<int> cells(n);
  EXPECT_EQ(xmdf::read_property_int(props, "CellTypes", n, cells.data()), xmdf::OK);
  EXPECT_EQ(cells, grid.cell_types);
  EXPECT_EQ(xmdf::read_property_int(props, "CellTypes", n + 1, cells.data()), xmdf::ERR_NOT_DATASET);
  EXPECT_EQ(xmdf::read_property_float(props, "CellTypes", n, ci.data()), xmdf::ERR_PROPERTY_TYPE);

  ASSERT_EQ(xmdf::open_coordinate_group(g, coord), xmdf::OK);
  int hu = -1, vu = -1, vd = -1, ver = -1;
  EXPECT_EQ(xmdf::read_coordinate_codes(coord, hu, vu, vd, ver), xmdf::OK);
  EXPECT_EQ(std::vector<int>({hu, vu, vd, ver}), std::vector<int>({2, 2, 0, 1}));
  int len = 0;
  std::string wkt;
  EXPECT_EQ(xmdf::wkt_length(coord, len), xmdf::OK);
  EXPECT_EQ(xmdf::read_wkt(coord, wkt), xmdf::OK);
  EXPECT_EQ(wkt, grid.wkt);
  EXPECT_EQ(len, static_cast<int>(grid.wkt.size()));

  hid_t depth = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "MyGrid/Datasets/Depth", depth), xmdf::OK);
  std::vector<float> d(6);
  EXPECT_EQ(xmdf::read_scalar_timestep(depth, 1, 6, d.data()), xmdf::OK);
  EXPECT_EQ(d, grid.depth);
  // Groups left open here are closed with the file (checked in TearDown).
}

TEST_F(Xmdf, GridWithoutCoordinateGroup) {
  qel::test::GridFixture grid;
  grid.with_coordinates = false;
  qel::test::write_grid_file(dir.file("g.h5"), grid);
  OpenFile f(dir.file("g.h5"), true);
  hid_t g = H5I_INVALID_HID, coord = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "MyGrid", g), xmdf::OK);
  EXPECT_LT(xmdf::open_coordinate_group(g, coord), 0);
}

TEST_F(Xmdf, PropertiesOfEveryTypeRoundTrip) {
  hid_t f = H5I_INVALID_HID, g = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::create_file(dir.file("p.h5"), false, f), xmdf::OK);
  ASSERT_EQ(xmdf::create_group(f, "Series/Inflow", g), xmdf::OK);
  const std::vector<float> flow = {1.5f, -2.25f, 3.0f};
  const std::vector<int> cells = {7, 8};
  const std::vector<double> times = {0.0, 1.0e9 + 0.125};
  EXPECT_EQ(xmdf::write_property_float(g, "Flow", 3, flow.data(), 4), xmdf::OK);  // deflated
  EXPECT_EQ(xmdf::write_property_int(g, "Cells", 2, cells.data()), xmdf::OK);
  EXPECT_EQ(xmdf::write_property_double(g, "Times", 2, times.data()), xmdf::OK);
  EXPECT_EQ(xmdf::write_property_float(g, "Empty", 0, nullptr), xmdf::OK);
  EXPECT_EQ(xmdf::write_property_string(g, "Name", "Bay inflow"), xmdf::OK);
  EXPECT_EQ(xmdf::write_property_int(g, "Cells", 1, cells.data()), xmdf::OK);  // replaces
  EXPECT_EQ(xmdf::create_group(f, "Series/Inflow", g), xmdf::ERR_CREATE_GROUP);
  EXPECT_EQ(xmdf::close_file(f), xmdf::OK);

  OpenFile in(dir.file("p.h5"), true);
  ASSERT_EQ(xmdf::open_group(in.id, "Series/Inflow", g), xmdf::OK);
  std::vector<float> f3(3);
  std::vector<double> d2(2);
  int n = -1, c = 0;
  EXPECT_EQ(xmdf::read_property_float(g, "Flow", 3, f3.data()), xmdf::OK);
  EXPECT_EQ(f3, flow);
  EXPECT_EQ(xmdf::read_property_double(g, "Times", 2, d2.data()), xmdf::OK);
  EXPECT_EQ(d2, times);
  EXPECT_EQ(xmdf::property_length(g, "Cells", n), xmdf::OK);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(xmdf::read_property_int(g, "Cells", 1, &c), xmdf::OK);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(xmdf::property_length(g, "Empty", n), xmdf::OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(xmdf::read_property_float(g, "Empty", 0, nullptr), xmdf::OK);
  std::string name;
  EXPECT_EQ(xmdf::read_property_string(g, "Name", name), xmdf::OK);
  EXPECT_EQ(name, "Bay inflow");
  EXPECT_EQ(xmdf::close_group(g), xmdf::OK);
}

TEST_F(Xmdf, ScalarAndVectorDatasetsRoundTrip) {
  const std::string file = dir.file("d.h5");
  qel::test::write_dataset(file, qel::test::scalar_dataset("Datasets/Eta", {0.0, 0.5, 1.0},
                                                           {{1, 2}, {3, 4}, {5, 6}}, 2451545.25));
  qel::test::write_dataset(file, qel::test::vector_dataset("Datasets/Vel", {0.0, 2.0},
                                                           {{1, 2, 3, 4}, {5, 6, 7, 8}}));
  OpenFile f(file, true);
  hid_t eta = H5I_INVALID_HID, vel = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "Datasets/Eta", eta), xmdf::OK);
  ASSERT_EQ(xmdf::open_group(f.id, "Datasets/Vel", vel), xmdf::OK);

  int nt = 0, kind = 0;
  EXPECT_EQ(xmdf::num_timesteps(eta, nt), xmdf::OK);
  EXPECT_EQ(nt, 3);
  EXPECT_EQ(xmdf::dataset_kind(vel, kind), xmdf::OK);
  EXPECT_EQ(kind, xmdf::VECTOR);
  std::vector<double> times(3);
  EXPECT_EQ(xmdf::read_times(eta, 3, times.data()), xmdf::OK);
  EXPECT_EQ(times, (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(xmdf::read_times(eta, 2, times.data()), xmdf::ERR_NOT_DATASET);
  std::vector<float> two(2), four(4);
  EXPECT_EQ(xmdf::read_scalar_timestep(eta, 3, 2, two.data()), xmdf::OK);
  EXPECT_EQ(two, (std::vector<float>{5, 6}));
  EXPECT_EQ(xmdf::read_scalar_timestep(eta, 4, 2, two.data()), xmdf::ERR_STEP_RANGE);
  EXPECT_EQ(xmdf::read_scalar_timestep(eta, 0, 2, two.data()), xmdf::ERR_STEP_RANGE);
  EXPECT_EQ(xmdf::read_scalar_timestep(eta, 1, 3, two.data()), xmdf::ERR_NOT_DATASET);
  EXPECT_EQ(xmdf::read_vector_timestep(vel, 2, 2, 2, four.data()), xmdf::OK);
  EXPECT_EQ(four, (std::vector<float>{5, 6, 7, 8}));
  // The wrong kind is no dataset of that kind.
  EXPECT_EQ(xmdf::read_scalar_timestep(vel, 1, 2, two.data()), xmdf::ERR_NOT_DATASET);
  EXPECT_EQ(xmdf::read_vector_timestep(eta, 1, 2, 2, four.data()), xmdf::ERR_NOT_DATASET);

  double reftime = 0.0;
  EXPECT_EQ(xmdf::read_reftime(eta, reftime), xmdf::OK);
  EXPECT_EQ(reftime, 2451545.25);
  reftime = 7.0;
  EXPECT_EQ(xmdf::read_reftime(vel, reftime), xmdf::ERR_NO_ATTRIBUTE);
  EXPECT_EQ(reftime, 7.0);

  // Mins and Maxs: a vector is ranged by magnitude.
  std::vector<float> mins(2), maxs(2);
  EXPECT_EQ(xmdf::read_mins(vel, 2, mins.data()), xmdf::OK);
  EXPECT_EQ(xmdf::read_maxs(vel, 2, maxs.data()), xmdf::OK);
  EXPECT_FLOAT_EQ(mins[0], std::sqrt(5.0f));
  EXPECT_FLOAT_EQ(maxs[1], std::sqrt(113.0f));

  // A group that is not a dataset.
  hid_t datasets = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "Datasets", datasets), xmdf::OK);
  EXPECT_EQ(xmdf::num_timesteps(datasets, nt), xmdf::ERR_NOT_DATASET);
}

TEST_F(Xmdf, AppendAcrossOpeningsKeepsEarlierSteps) {
  const std::string file = dir.file("sol.h5");
  for (int k = 1; k <= 3; ++k) {  // one opening of the file per output time, as the writers do
    hid_t f = H5I_INVALID_HID, ds = H5I_INVALID_HID;
    if (xmdf::open_file(file, false, f) < 0) {
      ASSERT_EQ(xmdf::create_file(file, false, f), xmdf::OK);
    }
    if (xmdf::open_group(f, "Simulation/Water_Elevation", ds) < 0) {
      ASSERT_EQ(xmdf::create_scalar_dataset(f, "Simulation/Water_Elevation", "m", "Hours", 1, ds), xmdf::CREATED);
      EXPECT_EQ(xmdf::write_null_value(ds, -999.0f), xmdf::OK);
      EXPECT_EQ(xmdf::write_scalar_data_location(ds, 0), xmdf::OK);
    }
    const float v[3] = {float(k), -999.0f, float(10 * k)};
    EXPECT_EQ(xmdf::write_scalar_timestep(ds, 0.25 * k, 3, v), xmdf::OK);
    EXPECT_EQ(xmdf::close_group(ds), xmdf::OK);
    EXPECT_EQ(xmdf::close_file(f), xmdf::OK);
  }
  {  // a step with another number of values fails and changes nothing
    OpenFile f(file, false);
    hid_t ds = H5I_INVALID_HID;
    ASSERT_EQ(xmdf::open_group(f.id, "Simulation/Water_Elevation", ds), xmdf::OK);
    const float v[4] = {1, 2, 3, 4};
    EXPECT_EQ(xmdf::write_scalar_timestep(ds, 9.0, 4, v), xmdf::ERR_NOT_DATASET);
    EXPECT_EQ(xmdf::write_vector_timestep(ds, 9.0, 2, 2, v), xmdf::ERR_NOT_DATASET);
  }
  OpenFile f(file, true);
  hid_t ds = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "Simulation/Water_Elevation", ds), xmdf::OK);
  int nt = 0;
  ASSERT_EQ(xmdf::num_timesteps(ds, nt), xmdf::OK);
  ASSERT_EQ(nt, 3);
  std::vector<double> times(3);
  std::vector<float> mins(3), maxs(3), v(3);
  EXPECT_EQ(xmdf::read_times(ds, 3, times.data()), xmdf::OK);
  EXPECT_EQ(times, (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_EQ(xmdf::read_mins(ds, 3, mins.data()), xmdf::OK);
  EXPECT_EQ(xmdf::read_maxs(ds, 3, maxs.data()), xmdf::OK);
  EXPECT_EQ(mins, (std::vector<float>{1, 2, 3}));  // -999 left out of the range
  EXPECT_EQ(maxs, (std::vector<float>{10, 20, 30}));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(xmdf::read_scalar_timestep(ds, k, 3, v.data()), xmdf::OK);
    EXPECT_EQ(v, (std::vector<float>{float(k), -999.0f, float(10 * k)}));
  }
  int loc = -1;
  EXPECT_EQ(xmdf::read_scalar_data_location(ds, loc), xmdf::OK);
  EXPECT_EQ(loc, 0);
  float null_value = 0.0f;
  EXPECT_EQ(xmdf::read_null_value(ds, null_value), xmdf::OK);
  EXPECT_EQ(null_value, -999.0f);
}

TEST_F(Xmdf, StepOfNullValuesOnlyGetsTheNullValueAsItsRange) {
  auto d = qel::test::scalar_dataset("D", {0.0}, {{-999.0f, -999.0f}});
  d.null_value = -999.0f;
  qel::test::write_dataset(dir.file("n.h5"), d);
  OpenFile f(dir.file("n.h5"), true);
  hid_t ds = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "D", ds), xmdf::OK);
  float lo = 0, hi = 0;
  EXPECT_EQ(xmdf::read_mins(ds, 1, &lo), xmdf::OK);
  EXPECT_EQ(xmdf::read_maxs(ds, 1, &hi), xmdf::OK);
  EXPECT_EQ(lo, -999.0f);
  EXPECT_EQ(hi, -999.0f);
}

TEST_F(Xmdf, CompressedDatasetIsDeflatedAndReadsBack) {
  std::vector<float> big(5000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = float(i % 7);
  auto d = qel::test::vector_dataset("Wave", {0.0}, {big});
  d.compression = 1;
  qel::test::write_dataset(dir.file("c.h5"), d);
  OpenFile f(dir.file("c.h5"), true);
  hid_t ds = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "Wave", ds), xmdf::OK);
  std::vector<float> back(5000);
  EXPECT_EQ(xmdf::read_vector_timestep(ds, 1, 2500, 2, back.data()), xmdf::OK);
  EXPECT_EQ(back, big);
  // The "Values" of the group carry the deflate filter.
  hid_t values = H5Dopen2(ds, "Values", H5P_DEFAULT);
  hid_t dcpl = H5Dget_create_plist(values);
  unsigned flags = 0, level[1] = {0};
  size_t nlevel = 1;
  EXPECT_EQ(H5Pget_filter_by_id2(dcpl, H5Z_FILTER_DEFLATE, &flags, &nlevel, level, 0, nullptr, nullptr), 0);
  EXPECT_EQ(level[0], 1u);
  H5Pclose(dcpl);
  H5Dclose(values);
}

TEST_F(Xmdf, VectorAttributes) {
  hid_t f = H5I_INVALID_HID, ds = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::create_file(dir.file("v.h5"), false, f), xmdf::OK);
  ASSERT_EQ(xmdf::create_vector_dataset(f, "Dataset/Roller_Stress", "none", "Hours", 0, ds), xmdf::CREATED);
  EXPECT_EQ(xmdf::write_vector_data_locations(ds, 3, 4), xmdf::OK);
  EXPECT_EQ(xmdf::write_vectors_in_local_coords(ds), xmdf::OK);
  EXPECT_EQ(xmdf::write_scalar_data_location(ds, 0), xmdf::ERR_NOT_DATASET);
  int i = 0, j = 0;
  bool local = false;
  std::string units, time_units;
  EXPECT_EQ(xmdf::read_vector_data_locations(ds, i, j), xmdf::OK);
  EXPECT_EQ(xmdf::read_vectors_in_local_coords(ds, local), xmdf::OK);
  EXPECT_EQ(xmdf::read_dataset_units(ds, units), xmdf::OK);
  EXPECT_EQ(xmdf::read_time_units(ds, time_units), xmdf::OK);
  EXPECT_EQ(std::vector<int>({i, j}), std::vector<int>({3, 4}));
  EXPECT_TRUE(local);
  EXPECT_EQ(units, "none");
  EXPECT_EQ(time_units, "Hours");
  int nt = -1;
  EXPECT_EQ(xmdf::num_timesteps(ds, nt), xmdf::OK);  // created, no step yet
  EXPECT_EQ(nt, 0);
  EXPECT_EQ(xmdf::close_file(f), xmdf::OK);  // closes the dataset group with it
}

TEST(XmdfCalendar, JulianDays) {
  struct Case {
    int era, y, mo, d, h, mi, s;
    double julian;
    int status;
  } cases[] = {
      {0, 2000, 1, 1, 12, 0, 0, 2451545.0, xmdf::OK},   // the J2000 epoch
      {0, 1899, 12, 30, 0, 0, 0, 2415018.5, xmdf::OK},  // day 0 of the model's day numbers
      {0, 2024, 2, 29, 18, 0, 0, 2460370.25, xmdf::OK},
      {0, 1582, 10, 15, 0, 0, 0, 2299160.5, xmdf::OK},  // first Gregorian day
      {0, 1582, 10, 4, 0, 0, 0, 2299159.5, xmdf::OK},   // last Julian day
      {0, 1500, 2, 29, 0, 0, 0, 2268991.5, xmdf::OK},   // a Julian leap day in a century year
      {0, 2000, 2, 29, 0, 0, 0, 2451603.5, xmdf::OK},
      // Days that do not exist are refused rather than slid into the next month.
      {0, 2001, 2, 29, 0, 0, 0, -1.0, xmdf::ERR_CALENDAR},
      {0, 1900, 2, 29, 0, 0, 0, -1.0, xmdf::ERR_CALENDAR},
      {0, 2023, 4, 31, 0, 0, 0, -1.0, xmdf::ERR_CALENDAR},
      {0, 1582, 10, 10, 0, 0, 0, -1.0, xmdf::ERR_CALENDAR},  // dropped by the reform
      {1, 2000, 1, 1, 0, 0, 0, -1.0, xmdf::ERR_CALENDAR},
      {0, 2000, 13, 1, 0, 0, 0, -1.0, xmdf::ERR_CALENDAR},
  };
  for (const auto& c : cases) {
    double julian = -1.0;
    EXPECT_EQ(xmdf::calendar_to_julian(c.era, c.y, c.mo, c.d, c.h, c.mi, c.s, julian), c.status) << c.y;
    EXPECT_EQ(julian, c.julian) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST_F(Xmdf, FailedAppendLeavesEarlierStepsReadable) {
  const std::string file = dir.file("a.h5");
  qel::test::write_dataset(file, qel::test::scalar_dataset("D", {1.0, 2.0}, {{1, 2}, {3, 4}}));
  {  // a write into a file opened read-only fails at the first growth
    OpenFile f(file, true);
    hid_t ds = H5I_INVALID_HID;
    ASSERT_EQ(xmdf::open_group(f.id, "D", ds), xmdf::OK);
    const float v[2] = {5, 6};
    ::testing::internal::CaptureStderr();
    EXPECT_LT(xmdf::write_scalar_timestep(ds, 3.0, 2, v), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  qel::test::write_dataset(file, qel::test::scalar_dataset("D", {3.0}, {{5, 6}}));  // a later append still works
  OpenFile f(file, true);
  hid_t ds = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "D", ds), xmdf::OK);
  int nt = 0;
  std::vector<double> times(3);
  std::vector<float> v(2);
  ASSERT_EQ(xmdf::num_timesteps(ds, nt), xmdf::OK);
  EXPECT_EQ(nt, 3);
  EXPECT_EQ(xmdf::read_times(ds, 3, times.data()), xmdf::OK);
  EXPECT_EQ(times, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(xmdf::read_scalar_timestep(ds, 2, 2, v.data()), xmdf::OK);
  EXPECT_EQ(v, (std::vector<float>{3, 4}));
}

TEST_F(Xmdf, FailuresOnAnotherThreadPrintNothing) {
  // HDF5 is built thread-safe: each thread has its own error-printing switch.
  // An append to a file opened read-only fails inside HDF5, which would print.
  qel::test::write_dataset(dir.file("d.h5"), qel::test::scalar_dataset("D", {1.0}, {{1, 2}}));
  ::testing::internal::CaptureStderr();
  int status = 0;
  std::thread([&] {
    hid_t f = H5I_INVALID_HID, ds = H5I_INVALID_HID;
    status = xmdf::open_file(dir.file("d.h5"), true, f);
    if (status == xmdf::OK && xmdf::open_group(f, "D", ds) == xmdf::OK) {
      const float v[2] = {3, 4};
      status = xmdf::write_scalar_timestep(ds, 2.0, 2, v);
    }
    if (f >= 0) xmdf::close_file(f);
  }).join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_LT(status, 0);
}

// Files of other tools may hold several strings in a property or several
// values in an attribute where one is read: refused, never read past the
// one-value buffer.
TEST_F(Xmdf, ObjectsHoldingSeveralValuesWhereOneIsReadAreRefused) {
  const std::string file = dir.file("m.h5");
  qel::test::write_dataset(file, qel::test::scalar_dataset("D", {0.0}, {{1, 2}}));
  {
    hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, 8);
    const hsize_t dims[1] = {64};
    hid_t space = H5Screate_simple(1, dims, nullptr);
    const std::vector<char> text(8 * 64, 'x');
    const std::vector<double> days(64, 2451545.0);
    hid_t d = H5Dcreate2(f, "D/Names", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text.data());
    H5Dclose(d);
    hid_t group = H5Gopen2(f, "D", H5P_DEFAULT);
    hid_t a = H5Acreate2(group, "Reftime", H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(a, H5T_NATIVE_DOUBLE, days.data());
    H5Aclose(a);
    H5Adelete(group, "TimeUnits");
    a = H5Acreate2(group, "TimeUnits", type, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(a, type, text.data());
    H5Aclose(a);
    H5Gclose(group);
    H5Sclose(space);
    H5Tclose(type);
    H5Fclose(f);
  }
  OpenFile f(file, true);
  hid_t ds = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "D", ds), xmdf::OK);
  int n = -1;
  EXPECT_EQ(xmdf::property_length(ds, "Names", n), xmdf::OK);
  EXPECT_EQ(n, 64);  // an array of strings: its extent
  std::string text = "kept", units;
  EXPECT_EQ(xmdf::read_property_string(ds, "Names", text), xmdf::ERR_NOT_DATASET);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(xmdf::read_time_units(ds, units), xmdf::ERR_NOT_DATASET);
  double reftime = -1.0;
  EXPECT_EQ(xmdf::read_reftime(ds, reftime), xmdf::ERR_NOT_DATASET);
  EXPECT_EQ(reftime, -1.0);
}

// A dataset holds data only where it was written: chunks never written, or a
// contiguous dataset never written, read back as fill values. Written data,
// compressed or not, in whole chunks or in chunks cut by the extent, is held.
TEST_F(Xmdf, StoredValuesTellWrittenDataFromFillValues) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;  // after the grid file is written
    bool types_stored, depths_stored;
  };
  const std::string types = "MyGrid/PROPERTIES/CellTypes", depths = "MyGrid/Datasets/Depth/Values";
  const Case cases[] = {
      {"as written by the layer", [](const std::string&) {}, true, true},
      {"no chunk written",
       [&](const std::string& f) { qel::test::declare_unwritten_dataset(f, types, true, {6000}, 1000); }, false,
       true},
      {"five of six chunks written",
       [&](const std::string& f) { qel::test::declare_unwritten_dataset(f, types, true, {6000}, 1000, 5); }, false,
       true},
      {"every chunk written, the last cut by the extent",
       [&](const std::string& f) { qel::test::declare_unwritten_dataset(f, types, true, {2500}, 1000, 3); }, true,
       true},
      {"depths of no step written",
       [&](const std::string& f) { qel::test::declare_unwritten_dataset(f, depths, false, {1, 6}, 4); }, true,
       false},
      {"contiguous dataset never written",
       [&](const std::string& f) {
         const hid_t file = H5Fopen(f.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
         H5Ldelete(file, types.c_str(), H5P_DEFAULT);
         const hsize_t n = 6;
         const hid_t space = H5Screate_simple(1, &n, nullptr);
         H5Dclose(H5Dcreate2(file, types.c_str(), H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
         H5Sclose(space);
         H5Fclose(file);
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.file("g.h5");
    qel::test::write_grid_file(name, qel::test::GridFixture{});
    c.make(name);
    OpenFile f(name, true);
    hid_t props = H5I_INVALID_HID, depth = H5I_INVALID_HID;
    ASSERT_EQ(xmdf::open_group(f.id, "MyGrid/PROPERTIES", props), xmdf::OK);
    ASSERT_EQ(xmdf::open_group(f.id, "MyGrid/Datasets/Depth", depth), xmdf::OK);
    bool stored = !c.types_stored;
    EXPECT_EQ(xmdf::property_stored(props, "CellTypes", stored), xmdf::OK);
    EXPECT_EQ(stored, c.types_stored);
    stored = !c.depths_stored;
    EXPECT_EQ(xmdf::values_stored(depth, stored), xmdf::OK);
    EXPECT_EQ(stored, c.depths_stored);
  }
  // Compressed data is held, however few bytes it takes.
  std::vector<float> flat(50000, 2.0f);
  auto d = qel::test::scalar_dataset("Flat", {0.0}, {flat});
  d.compression = 9;
  qel::test::write_dataset(dir.file("c.h5"), d);
  OpenFile f(dir.file("c.h5"), true);
  hid_t ds = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_group(f.id, "Flat", ds), xmdf::OK);
  bool stored = false;
  EXPECT_EQ(xmdf::values_stored(ds, stored), xmdf::OK);
  EXPECT_TRUE(stored);
  EXPECT_EQ(xmdf::property_stored(ds, "NoSuchProperty", stored), xmdf::ERR_NO_PROPERTY);
}

// A variable-length text (as h5py writes the file type) whose stored
// character size is damaged to a gigabyte is refused before it is read: the
// file is no XMDF file, and opening it takes no more memory than a sound
// one. (A run of the build before took 2 to 4 GB and half a minute before
// "Could not open XMDF Boundary ID File".)
TEST_F(Xmdf, TextOfADamagedCharacterSizeIsRefusedBeforeItIsRead) {
  const std::string file = dir.file("strings.h5");
  write_file_type(file, true, H5T_CSET_ASCII);
  hid_t id = H5I_INVALID_HID;
  ASSERT_EQ(xmdf::open_file(file, true, id), xmdf::OK);
  EXPECT_EQ(xmdf::close_file(id), xmdf::OK);
  // The stored type of the text: a variable-length string (class 9), then
  // its character, an integer of one byte (class 0, size 1).
  std::string bytes = qel::test::read_file(file);
  const std::string character("\x10\x00\x00\x00\x01\x00\x00\x00", 8);
  const size_t at = bytes.find(character, bytes.find("File Type"));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 4, 4, std::string("\x00\x00\x00\x3e", 4));
  dir.write("damaged.h5", bytes);

  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  id = 12345;
  EXPECT_EQ(xmdf::open_file(dir.file("damaged.h5"), true, id), xmdf::ERR_NOT_XMDF);
  EXPECT_EQ(id, 12345);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB taken by the open";
}
