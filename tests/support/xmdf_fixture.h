// Test helper: writes small XMDF files (through the model's own XMDF layer)
// for the tests that read grids and datasets. Not part of the model.
//
//   GridFixture g;                  // 3 x 2 grid, all cells ocean
//   g.cell_types[4] = 0;            // cell 5 land
//   write_grid_file(dir.file("g.h5"), g);
//   write_dataset(dir.file("g.h5"), scalar_dataset("MyGrid/Datasets/Eta", {0.0, 1.0}, {{...}, {...}}));
//
// Every writer throws std::runtime_error naming the failed step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

// A Cartesian grid group "<name>" with CoordsI/CoordsJ, PROPERTIES/CellTypes,
// the Coordinates group and the dataset Datasets/Depth (one step at time 0).
struct GridFixture {
  std::string name = "MyGrid";
  std::vector<float> coords_i = {10.0f, 20.0f, 30.0f};  // far edge of each column
  std::vector<float> coords_j = {10.0f, 20.0f};         // far edge of each row
  std::vector<int> cell_types = std::vector<int>(6, 1);  // ni * nj, i fastest
  std::vector<float> depth = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  bool with_coordinates = true;
  int horizontal_units = 2, vertical_units = 2, vertical_datum = 0, version = 1;
  std::string wkt = "PROJCS[\"UTM_Zone_17_North\",GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_North_American_1983\","
                    "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]]]]";
};

// One dataset group: its steps (scalar: n values each; vector: n pairs,
// components adjacent) and times, with or without a reference time.
struct DatasetFixture {
  std::string path;  // full path in the file, e.g. "Datasets/Water_Elevation"
  int kind = 1;      // 1 scalar, 2 vector
  std::vector<double> times;
  std::vector<std::vector<float>> steps;
  std::optional<double> reftime;
  std::optional<float> null_value;
  std::string units = "m";
  std::string time_units = "Hours";
  int compression = -1;
};

DatasetFixture scalar_dataset(std::string path, std::vector<double> times, std::vector<std::vector<float>> steps,
                              std::optional<double> reftime = std::nullopt);
DatasetFixture vector_dataset(std::string path, std::vector<double> times, std::vector<std::vector<float>> steps,
                              std::optional<double> reftime = std::nullopt);

// The dataset with its times stamped in seconds.
inline DatasetFixture in_seconds(DatasetFixture d) {
  d.time_units = "Seconds";
  return d;
}

// A grid of ni x nj cells of dx x dy m, all active, depth(i, j) in column i
// of row j.
GridFixture uniform_grid(int ni, int nj, float dx, float dy, const std::function<float(int, int)>& depth);

// Creates (replaces) `file` holding the grid.
void write_grid_file(const std::string& file, const GridFixture& grid);
// Adds the dataset to `file`, creating the file when it does not exist; an
// existing dataset group at the path gets the steps appended.
void write_dataset(const std::string& file, const DatasetFixture& dataset);
// Creates (replaces) an XMDF file with nothing in it but its file attributes.
void write_empty_file(const std::string& file);

// Replaces the dataset at `path` (a property, or a dataset group's "Values")
// with a chunked one of the given extent whose chunks are never written: it
// reads back as fill values, a few bytes in the file however large it is.
// `written_chunks` chunks from the start are written (zeros), the rest not.
void declare_unwritten_dataset(const std::string& file, const std::string& path, bool integer,
                               const std::vector<unsigned long long>& dims, unsigned long long chunk,
                               int written_chunks = 0);

}  // namespace qel::test
