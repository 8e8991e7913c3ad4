// Test helper: small XMDF files written through the model's XMDF layer.
#include "support/xmdf_fixture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "io/xmdf.h"

namespace qel::test {

// Builds grids and datasets in memory and writes them to HDF5 files. The builders fill GridFixture
// and DatasetFixture; write_grid_file writes the grid's groups, closes the file and passes the
// depths to write_dataset, which opens it again by name. In these writers check turns a negative
// status into an exception and FileGuard closes the file while it unwinds.
// declare_unwritten_dataset calls the HDF5 library itself, closes its own handles and needs a file
// that already exists.
GridFixture uniform_grid(int ni, int nj, float dx, float dy, const std::function<float(int, int)>& depth) {
  GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= ni; ++i) grid.coords_i.push_back(dx * static_cast<float>(i));
  for (int j = 1; j <= nj; ++j) grid.coords_j.push_back(dy * static_cast<float>(j));
  grid.cell_types = std::vector<int>(static_cast<size_t>(ni * nj), 1);
  grid.depth.clear();
  // Rows outside, columns inside, so i runs fastest as in cell_types: in a 3 x 2 grid, cell (2, 2)
  // lands at index 4.
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) grid.depth.push_back(depth(i, j));
  return grid;
}

namespace {

void check(int status, const std::string& what) {
  if (status < 0) throw std::runtime_error("xmdf fixture: " + what + " failed with status " + std::to_string(status));
}

// Closes the file (and with it every group opened in it) on every path.
struct FileGuard {
  hid_t id = H5I_INVALID_HID;
  ~FileGuard() {
    // A negative id means the file never opened or was already closed by the writer, which then
    // resets the id.
    if (id >= 0) xmdf::close_file(id);
  }
};

}  // namespace

DatasetFixture scalar_dataset(std::string path, std::vector<double> times, std::vector<std::vector<float>> steps,
                              std::optional<double> reftime) {
  DatasetFixture d;
  d.path = std::move(path);
  d.kind = xmdf::SCALAR;
  d.times = std::move(times);
  d.steps = std::move(steps);
  d.reftime = reftime;
  return d;
}

DatasetFixture vector_dataset(std::string path, std::vector<double> times, std::vector<std::vector<float>> steps,
                              std::optional<double> reftime) {
  // The steps are taken over as they are, so the caller must already have the two components of
  // each cell side by side.
  DatasetFixture d = scalar_dataset(std::move(path), std::move(times), std::move(steps), reftime);
  d.kind = xmdf::VECTOR;
  d.units = "m/s";
  return d;
}

void write_empty_file(const std::string& file) {
  FileGuard f;
  check(xmdf::create_file(file, true, f.id), "create " + file);
}

void write_grid_file(const std::string& file, const GridFixture& grid) {
  FileGuard f;
  check(xmdf::create_file(file, true, f.id), "create " + file);
  hid_t g = H5I_INVALID_HID, props = H5I_INVALID_HID, coords = H5I_INVALID_HID, sets = H5I_INVALID_HID;
  check(xmdf::create_group(f.id, grid.name, g, "GRID"), "grid group");
  check(xmdf::write_property_float(g, "CoordsI", static_cast<int>(grid.coords_i.size()), grid.coords_i.data()),
        "CoordsI");
  check(xmdf::write_property_float(g, "CoordsJ", static_cast<int>(grid.coords_j.size()), grid.coords_j.data()),
        "CoordsJ");
  check(xmdf::create_property_group(g, props), "PROPERTIES");
  check(xmdf::write_property_int(props, "CellTypes", static_cast<int>(grid.cell_types.size()),
                                 grid.cell_types.data()),
        "CellTypes");
  if (grid.with_coordinates) {
    check(xmdf::create_coordinate_group(g, coords), "Coordinates");
    check(xmdf::write_coordinate_codes(coords, grid.horizontal_units, grid.vertical_units, grid.vertical_datum,
                                       grid.version),
          "coordinate codes");
    check(xmdf::write_wkt(coords, grid.wkt), "WKT");
  }
  check(xmdf::create_group(g, "Datasets", sets, "MULTI DATASETS"), "Datasets");
  // Closed here because write_dataset opens the same file by name. The comma expression then
  // stores the invalid id, so the guard does not close the file a second time.
  f.id = (xmdf::close_file(f.id), H5I_INVALID_HID);  // groups go with the file

  DatasetFixture depth = scalar_dataset(grid.name + "/Datasets/Depth", {0.0}, {grid.depth});
  write_dataset(file, depth);
}

void write_dataset(const std::string& file, const DatasetFixture& d) {
  // Tested before the file is touched, so a mismatch leaves it unchanged; the loop below uses one
  // index for both lists.
  if (d.times.size() != d.steps.size()) throw std::runtime_error("xmdf fixture: times and steps differ in count");
  FileGuard f;
  if (std::filesystem::exists(file))
    check(xmdf::open_file(file, false, f.id), "open " + file);
  else
    check(xmdf::create_file(file, false, f.id), "create " + file);
  hid_t ds = H5I_INVALID_HID;
  // A failed open is the sign that the dataset is not there yet, so this status does not go
  // through check. Units, time units, compression and the null value take effect only on creation;
  // a later call that appends steps leaves them as they were.
  if (xmdf::open_group(f.id, d.path, ds) < 0) {
    const int s = d.kind == xmdf::VECTOR
                      ? xmdf::create_vector_dataset(f.id, d.path, d.units, d.time_units, d.compression, ds)
                      : xmdf::create_scalar_dataset(f.id, d.path, d.units, d.time_units, d.compression, ds);
    check(s, "create dataset " + d.path);
    if (d.null_value) check(xmdf::write_null_value(ds, *d.null_value), "null value");
  }
  // Unlike the null value, a given reference time is also written when the dataset already
  // existed.
  if (d.reftime) check(xmdf::write_reftime(ds, *d.reftime), "reference time");
  for (size_t k = 0; k < d.steps.size(); ++k) {
    const auto& v = d.steps[k];
    // The count is in pairs: 6 floats make 3 vectors. The size of a vector step must therefore be
    // even.
    const int s = d.kind == xmdf::VECTOR
                      ? xmdf::write_vector_timestep(ds, d.times[k], static_cast<int>(v.size() / 2), 2, v.data())
                      : xmdf::write_scalar_timestep(ds, d.times[k], static_cast<int>(v.size()), v.data());
    check(s, "time step " + std::to_string(k + 1) + " of " + d.path);
  }
}

void declare_unwritten_dataset(const std::string& file, const std::string& path, bool integer,
                               const std::vector<unsigned long long>& dims, unsigned long long chunk,
                               int written_chunks) {
  xmdf::initialize();
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (f < 0) throw std::runtime_error("xmdf fixture: open " + file);
  const int rank = static_cast<int>(dims.size());
  std::vector<hsize_t> extent(dims.begin(), dims.end()), chunks(dims.size(), 1);
  // Chunks are 1 long in every dimension but the last: extent {2, 1000} with chunk 100 gives
  // chunks of 1 x 100. dims must not be empty, and HDF5 refuses a chunk longer than a fixed
  // extent, so chunk may not exceed the last dimension.
  chunks.back() = static_cast<hsize_t>(chunk);
  const hid_t type = integer ? H5T_NATIVE_INT : H5T_NATIVE_FLOAT;
  // HDF5 will not create a dataset under a name in use, so the old link goes first. The result is
  // ignored, which lets a path that holds nothing pass.
  H5Ldelete(f, path.c_str(), H5P_DEFAULT);
  const hid_t space = H5Screate_simple(rank, extent.data(), nullptr);
  const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
  H5Pset_chunk(dcpl, rank, chunks.data());
  const hid_t d = H5Dcreate2(f, path.c_str(), type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
  // From here a failure is only remembered, so that the handles below are closed before the
  // exception is thrown.
  bool ok = d >= 0;
  // The first chunks written, along the last dimension of the first row.
  const std::vector<char> zeros(static_cast<size_t>(chunk) * 4, 0);
  for (int c = 0; ok && c < written_chunks; ++c) {
    std::vector<hsize_t> start(dims.size(), 0), count(dims.size(), 1);
    start.back() = static_cast<hsize_t>(c) * chunk;
    // With a last extent of 250 and chunks of 100, chunk c = 2 starts at 200 and is cut to 50. The
    // subtraction is unsigned, so written_chunks must not run past the last chunk, here 3.
    count.back() = std::min<hsize_t>(chunk, extent.back() - start.back());  // the last chunk cut by the extent
    const hid_t fspace = H5Dget_space(d);
    // One-dimensional whatever the rank of the dataset: HDF5 asks only that the memory and file
    // selections hold the same number of values.
    const hid_t mspace = H5Screate_simple(1, &count.back(), nullptr);
    H5Sselect_hyperslab(fspace, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr);
    ok = H5Dwrite(d, type, mspace, fspace, H5P_DEFAULT, zeros.data()) >= 0;
    H5Sclose(mspace);
    H5Sclose(fspace);
  }
  if (d >= 0) H5Dclose(d);
  H5Pclose(dcpl);
  H5Sclose(space);
  H5Fclose(f);
  if (!ok) throw std::runtime_error("xmdf fixture: unwritten dataset " + path + " in " + file);
}

}  // namespace qel::test
