// xmdf_datasets.cpp - XMDF dataset groups: creation with their fixed
// attributes, appending time steps, and reading steps, times, ranges and
// reference time back. Layout in docs/xmdf.md:
//   Times  float64 [nt]          time of each step in the group's time units
//   Values float32 [nt][n]       scalar; [nt][n][2] vector (components adjacent)
//   Mins   float32 [nt]          smallest value (vector: magnitude) of each step
//   Maxs   float32 [nt]          largest value of each step
// "Times" is the count of steps; it is written last when a step is appended,
// so a step that fails half-way never becomes visible.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <zlib.h>

#include "io/xmdf.h"
#include "io/xmdf_internal.h"

namespace xmdf {

using namespace detail;

namespace {

// These names and the two type strings are part of the file layout. Creating, appending and
// reading all go through the same constants, so changing one makes the datasets of existing files
// unreadable to this code.
constexpr const char* kGrouptype = "Grouptype";
constexpr const char* kScalarType = "DATASET SCALAR";
constexpr const char* kVectorType = "DATASET VECTOR";
constexpr const char* kTimes = "Times";
constexpr const char* kValues = "Values";
constexpr const char* kMins = "Mins";
constexpr const char* kMaxs = "Maxs";
constexpr const char* kReftime = "Reftime";
constexpr const char* kCompression = "DatasetCompression";
constexpr const char* kNullValue = "nullvalue";
// Counted in steps, not bytes: 64 times take 512 bytes and 64 minima 256. The 65th step starts a
// second chunk in each series.
constexpr hsize_t kSeriesChunk = 64;  // chunk of the one-dimensional per-step series

// An empty, growable one-dimensional series of the given type.
int create_series(hid_t group, const char* name, hid_t file_type) {
  // The extent starts at 0 and has no upper limit, so each append can add a row. HDF5 allows an
  // unlimited dimension only with chunked storage, so the create call would fail without
  // H5Pset_chunk.
  const hsize_t dims[1] = {0}, maxdims[1] = {H5S_UNLIMITED}, chunk[1] = {kSeriesChunk};
  Id space(H5Screate_simple(1, dims, maxdims));
  Id dcpl(H5Pcreate(H5P_DATASET_CREATE));
  if (!space.valid() || !dcpl.valid() || H5Pset_chunk(dcpl.get(), 1, chunk) < 0) return ERR_CREATE_DATASET;
  // The type on disk is the caller's fixed little-endian one. HDF5 converts from this machine's
  // floats and doubles when a row is written.
  Id dset(H5Dcreate2(group, name, file_type, space.get(), H5P_DEFAULT, dcpl.get(), H5P_DEFAULT));
  return dset.valid() ? OK : ERR_CREATE_DATASET;
}

// Builds everything a dataset group needs before its first step, except "Values", whose second
// dimension is not known until write_timestep gets a step.
int create_dataset(hid_t parent_id, std::string_view path, const char* grouptype, std::string_view units,
                   std::string_view time_units, int compression, hid_t& dataset_id) {
  hid_t raw = H5I_INVALID_HID;
  // Any reason for the group not being created, an existing group included, is reported as the one
  // status ERR_CREATE_DATASET.
  if (create_group(parent_id, path, raw, grouptype) != OK) return ERR_CREATE_DATASET;
  Id group(raw);
  // Brings the level into -1 .. 9: -3 becomes -1 and 12 becomes 9. A level of 0 stays 0, which is
  // not the same as -1, since write_timestep still adds the deflate filter for it.
  const int level = compression < 0 ? -1 : std::min(compression, 9);
  // The chain stops at the first call that fails. The compression level is kept as an attribute
  // because "Values" is created later, perhaps in another opening of the file, and write_timestep
  // reads the level from there.
  if (write_attr_string(group.get(), "TimeUnits", time_units) != OK ||
      write_attr_string(group.get(), "DatasetUnits", units) != OK ||
      write_attr_int(group.get(), kCompression, level) != OK || write_attr_int(group.get(), "Data Type", 0) != OK ||
      create_series(group.get(), kTimes, H5T_IEEE_F64LE) != OK ||
      create_series(group.get(), kMins, H5T_IEEE_F32LE) != OK ||
      create_series(group.get(), kMaxs, H5T_IEEE_F32LE) != OK)
    return ERR_CREATE_DATASET;
  // Ownership passes to the caller here. Without release() the guard would close the group on
  // return and the caller would hold a dead identifier.
  dataset_id = group.release();
  return CREATED;
}

// The kind of an open dataset group, or ERR_NOT_DATASET.
int kind_of(hid_t dataset_id, int& kind) {
  // The identifier is checked first, so one that is not open gives its own status and not
  // ERR_NOT_DATASET. `kind` is set only when OK is returned.
  if (int s = check_location(dataset_id); s != OK) return s;
  std::string type;
  if (read_attr_string(dataset_id, kGrouptype, type) != OK) return ERR_NOT_DATASET;
  if (type == kScalarType)
    kind = SCALAR;
  else if (type == kVectorType)
    kind = VECTOR;
  else
    return ERR_NOT_DATASET;
  return OK;
}

// Guards the routines that make sense for one kind only: a vector dataset passed to a scalar
// routine gives ERR_NOT_DATASET before anything is read or written.
int require_kind(hid_t dataset_id, int wanted) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  return kind == wanted ? OK : ERR_NOT_DATASET;
}

// Number of steps: the extent of "Times".
int step_count(hid_t dataset_id, hsize_t& nt) {
  Id times = open_dataset(dataset_id, kTimes);
  if (!times.valid()) return ERR_NOT_DATASET;
  const long long n = element_count(times.get());
  // Must come before the cast: a negative count turned into the unsigned hsize_t would look like
  // an enormous number of steps.
  if (n < 0) return ERR_READ;
  nt = static_cast<hsize_t>(n);
  return OK;
}

// Whether an open dataset holds numbers of a size a number has (see
// number_type): the read converts them, to float or double, only then.
bool holds_numbers(hid_t dset) {
  // Integers are accepted as well as floats, because HDF5 converts between the two when reading.
  // Strings and compound types are turned away here and give the callers ERR_PROPERTY_TYPE.
  Id type(H5Dget_type(dset));
  return type.valid() && (number_type(type.get(), H5T_FLOAT) || number_type(type.get(), H5T_INTEGER));
}

// Extents of "Values" (rank 2 for a scalar, 3 for a vector).
int values_extent(hid_t values, int rank_wanted, hsize_t* dims) {
  Id space(H5Dget_space(values));
  // The rank is checked before the extents are fetched, since HDF5 writes one entry per dimension
  // into `dims`. A dataset of higher rank than expected would otherwise write past the caller's
  // array.
  if (!space.valid() || H5Sget_simple_extent_ndims(space.get()) != rank_wanted) return ERR_NOT_DATASET;
  return H5Sget_simple_extent_dims(space.get(), dims, nullptr) < 0 ? ERR_READ : OK;
}

// Writes `count` elements of `data` at row `row` of a dataset whose extent
// along the first dimension was just grown to row + 1.
int write_row(hid_t dset, int rank, const hsize_t* row_dims, hsize_t row, hid_t mem_type, const void* data) {
  // The file space has to be fetched after the dataset was grown. A dataspace taken earlier keeps
  // the old extent, and the new row would lie outside it.
  Id file_space(H5Dget_space(dset));
  if (!file_space.valid()) return ERR_WRITE;
  hsize_t start[3] = {row, 0, 0};
  // Only the second and third entries of row_dims are used. For row 4 of a vector dataset with 100
  // points, the start is {4, 0, 0} and the count {1, 100, 2}, so 200 floats are taken from `data`.
  // For a series the count is a single value.
  hsize_t count[3] = {1, rank > 1 ? row_dims[1] : 1, rank > 2 ? row_dims[2] : 1};
  if (H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0) return ERR_WRITE;
  Id mem_space(H5Screate_simple(rank, count, nullptr));
  if (!mem_space.valid()) return ERR_WRITE;
  return H5Dwrite(dset, mem_type, mem_space.get(), file_space.get(), H5P_DEFAULT, data) < 0 ? ERR_WRITE : OK;
}

int grow(hid_t dset, int rank, const hsize_t* dims_now, hsize_t rows) {
  // `rows` is the new total, not an increment, so the same call also shrinks a dataset;
  // write_timestep relies on that to undo an append. Entries beyond `rank` are ignored by HDF5.
  hsize_t dims[3] = {rows, rank > 1 ? dims_now[1] : 0, rank > 2 ? dims_now[2] : 0};
  return H5Dset_extent(dset, dims) < 0 ? ERR_WRITE : OK;
}

// Range of one step, leaving out null values; a step of nothing but null
// values gets the null value as its minimum and maximum.
void step_range(int n, int ncomp, const float* values, bool has_null, float null_value, float& vmin,
                float& vmax) {
  // Tells whether a value has been ranged yet. The first one that is not null replaces both
  // starting values, so these never mix into the range: 5, -999, 2 with a null value of -999 gives
  // 2 and 5.
  bool any = false;
  vmin = vmax = has_null ? null_value : 0.0f;
  for (int i = 0; i < n; ++i) {
    float v;
    if (ncomp == 1) {
      if (has_null && values[i] == null_value) continue;
      v = values[i];
    } else {
      // Point i has its components at 2i and 2i + 1, so point 2 is values[4] and values[5]. One
      // null component drops the whole point, as no magnitude can be formed from the other alone.
      // The pair (3, 4) is ranged as 5.
      const float a = values[2 * i], b = values[2 * i + 1];
      if (has_null && (a == null_value || b == null_value)) continue;
      v = std::sqrt(a * a + b * b);  // vectors are ranged by magnitude
    }
    if (!any || v < vmin) vmin = v;
    if (!any || v > vmax) vmax = v;
    any = true;
  }
}

// Appends in three stages: check the arguments and the existing series, create "Values" if this is
// the first step, then grow and write. Nothing is grown until the checks have passed, so a
// rejected step leaves the stored ones alone.
int write_timestep(hid_t dataset_id, int kind, double time, int n, int ncomp, const float* values) {
  if (int s = require_kind(dataset_id, kind); s != OK) return s;
  if (n < 1 || values == nullptr || ncomp != (kind == VECTOR ? 2 : 1)) return ERR_NOT_DATASET;
  hsize_t nt = 0;
  if (int s = step_count(dataset_id, nt); s != OK) return s;
  Id times = open_dataset(dataset_id, kTimes);
  Id mins = open_dataset(dataset_id, kMins);
  Id maxs = open_dataset(dataset_id, kMaxs);
  if (!times.valid() || !mins.valid() || !maxs.valid()) return ERR_NOT_DATASET;
  // "Mins" and "Maxs" may be longer than "Times" but not shorter. With 5 times and 6 minima, as an
  // interrupted append can leave them, the sixth minimum is overwritten by this step. With 4
  // minima, the fifth would be a gap that was never written.
  if (element_count(mins.get()) < static_cast<long long>(nt) || element_count(maxs.get()) < static_cast<long long>(nt))
    return ERR_NOT_DATASET;

  // "Values" is made by the first step, when the number of values is known;
  // one chunk holds one step, deflated at the group's compression level.
  const int rank = kind == VECTOR ? 3 : 2;
  // The extent for a dataset still to be created: no rows yet, `n` values in each, and 2
  // components, which a scalar's rank of 2 leaves out. If "Values" exists, values_extent replaces
  // these numbers with the stored ones.
  hsize_t vdims[3] = {0, static_cast<hsize_t>(n), 2};
  Id vals = open_dataset(dataset_id, kValues);
  if (vals.valid()) {
    if (int s = values_extent(vals.get(), rank, vdims); s != OK) return s;
    // A step of another size would not fit the fixed second dimension. Rows beyond `nt` are
    // accepted, as for the ranges, and are overwritten or cut off by the growth to nt + 1.
    if (vdims[1] != static_cast<hsize_t>(n) || (rank == 3 && vdims[2] != 2) || vdims[0] < nt) return ERR_NOT_DATASET;
  } else {
    int level = -1;
    read_attr_int(dataset_id, kCompression, level);
    // Only the number of steps can grow; the number of values is fixed by the first step for the
    // life of the dataset.
    const hsize_t maxdims[3] = {H5S_UNLIMITED, vdims[1], vdims[2]};
    const hsize_t chunk[3] = {1, vdims[1], vdims[2]};
    Id space(H5Screate_simple(rank, vdims, maxdims));
    Id dcpl(H5Pcreate(H5P_DATASET_CREATE));
    if (!space.valid() || !dcpl.valid() || H5Pset_chunk(dcpl.get(), rank, chunk) < 0) return ERR_WRITE;
    // The filter can be chosen only when the dataset is created, so a compression attribute
    // changed later has no effect on an existing "Values". HDF5 refuses levels above 9, hence the
    // limit on what was read from the file.
    if (level >= 0 && H5Pset_deflate(dcpl.get(), std::min(level, 9)) < 0) return ERR_WRITE;
    vals.reset(H5Dcreate2(dataset_id, kValues, H5T_IEEE_F32LE, space.get(), H5P_DEFAULT, dcpl.get(), H5P_DEFAULT));
    if (!vals.valid()) return ERR_WRITE;
  }

  float null_value = 0.0f;
  // Any failure to read the null value counts as having none, and every value is then ranged. The
  // null value must be written before the first step to take effect on all ranges, because the
  // ranges of earlier steps are not computed again.
  const bool has_null = read_null_value(dataset_id, null_value) == OK;
  float vmin = 0.0f, vmax = 0.0f;
  step_range(n, ncomp, values, has_null, null_value, vmin, vmax);

  // Grow and write Values, Mins, Maxs, and Times last: Times is the step count.
  // A chunk reaches the file only when its dataset is flushed or closed, and
  // that write can fail (a full disk): each series is flushed before Times
  // grows, so a step whose values did not reach the file is never listed.
  const hsize_t one[1] = {0};
  const auto flush = [](const Id& dset) { return H5Dflush(dset.get()) < 0 ? ERR_WRITE : OK; };
  // Each call runs only if those before it succeeded, so `status` keeps the first failure. With 4
  // steps stored, every dataset grows to 5 rows and the row at index 4 is written.
  int status = grow(vals.get(), rank, vdims, nt + 1);
  if (status == OK) status = write_row(vals.get(), rank, vdims, nt, H5T_NATIVE_FLOAT, values);
  if (status == OK) status = flush(vals);
  if (status == OK) status = grow(mins.get(), 1, one, nt + 1);
  if (status == OK) status = write_row(mins.get(), 1, one, nt, H5T_NATIVE_FLOAT, &vmin);
  if (status == OK) status = grow(maxs.get(), 1, one, nt + 1);
  if (status == OK) status = write_row(maxs.get(), 1, one, nt, H5T_NATIVE_FLOAT, &vmax);
  if (status == OK) status = flush(mins);
  if (status == OK) status = flush(maxs);
  if (status == OK) status = grow(times.get(), 1, one, nt + 1);
  if (status == OK) status = write_row(times.get(), 1, one, nt, H5T_NATIVE_DOUBLE, &time);
  if (status == OK) status = flush(times);
  // `nt` is still the count from before this append, so shrinking to it removes just the new row.
  // The results of these calls are dropped so that the caller gets the failure that started the
  // undo.
  if (status != OK) {
    // Undo: every series back to the earlier steps.
    grow(vals.get(), rank, vdims, nt);
    grow(mins.get(), 1, one, nt);
    grow(maxs.get(), 1, one, nt);
    grow(times.get(), 1, one, nt);
    return status;
  }
  // The loop goes on after a failed close, so all four handles are closed explicitly and a single
  // failure is enough to report ERR_WRITE.
  for (Id* dset : {&vals, &mins, &maxs, &times})
    if (dset->close() != OK) status = ERR_WRITE;
  return status;
}

// Shared by times, minima and maxima. The length always comes from "Times", whichever series is
// read, so rows that an unfinished append left in another series are not returned.
int read_series(hid_t dataset_id, const char* name, int count, hid_t mem_type, void* out) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  hsize_t nt = 0;
  if (int s = step_count(dataset_id, nt); s != OK) return s;
  // The sign is tested first, since -1 cast to hsize_t would be a huge number. The count must
  // match exactly because `out` is filled with `nt` values.
  if (count < 0 || static_cast<hsize_t>(count) != nt) return ERR_NOT_DATASET;
  if (count == 0) return OK;
  Id dset = open_dataset(dataset_id, name);
  if (!dset.valid()) return ERR_NOT_DATASET;
  if (!holds_numbers(dset.get())) return ERR_PROPERTY_TYPE;
  hsize_t dims[1] = {0};
  // A series shorter than "Times" is refused; a longer one is accepted, and only its first `nt`
  // rows are selected below.
  if (values_extent(dset.get(), 1, dims) != OK || dims[0] < nt) return ERR_NOT_DATASET;
  Id file_space(H5Dget_space(dset.get()));
  const hsize_t start[1] = {0}, cnt[1] = {nt};
  if (H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, cnt, nullptr) < 0) return ERR_READ;
  Id mem_space(H5Screate_simple(1, cnt, nullptr));
  return H5Dread(dset.get(), mem_type, mem_space.get(), file_space.get(), H5P_DEFAULT, out) < 0 ? ERR_READ : OK;
}

int read_timestep(hid_t dataset_id, int kind, int k, int n, int ncomp, float* values) {
  if (int s = require_kind(dataset_id, kind); s != OK) return s;
  if (ncomp != (kind == VECTOR ? 2 : 1) || n < 0) return ERR_NOT_DATASET;
  hsize_t nt = 0;
  if (int s = step_count(dataset_id, nt); s != OK) return s;
  // Steps count from 1: with 5 steps stored, 0 and 6 are both refused. Testing k < 1 first also
  // keeps negative numbers away from the unsigned cast.
  if (k < 1 || static_cast<hsize_t>(k) > nt) return ERR_STEP_RANGE;
  Id vals = open_dataset(dataset_id, kValues);
  if (!vals.valid()) return ERR_NOT_DATASET;
  if (!holds_numbers(vals.get())) return ERR_PROPERTY_TYPE;
  const int rank = kind == VECTOR ? 3 : 2;
  hsize_t dims[3] = {0, 0, 0};
  if (int s = values_extent(vals.get(), rank, dims); s != OK) return s;
  // The buffer was sized by the caller from `n`, so the stored extent has to agree before the
  // read. A larger row would be written past the buffer's end.
  if (dims[0] < nt || dims[1] != static_cast<hsize_t>(n) || (rank == 3 && dims[2] != 2)) return ERR_NOT_DATASET;
  if (n == 0) return OK;
  Id file_space(H5Dget_space(vals.get()));
  // Step 3 is the row at index 2. The selection covers one whole row, so a vector step fills 2n
  // floats and a scalar step n.
  const hsize_t start[3] = {static_cast<hsize_t>(k - 1), 0, 0};
  const hsize_t cnt[3] = {1, dims[1], rank == 3 ? dims[2] : 1};
  if (H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, cnt, nullptr) < 0) return ERR_READ;
  Id mem_space(H5Screate_simple(rank, cnt, nullptr));
  return H5Dread(vals.get(), H5T_NATIVE_FLOAT, mem_space.get(), file_space.get(), H5P_DEFAULT, values) < 0 ? ERR_READ
                                                                                                          : OK;
}

}  // namespace

int create_scalar_dataset(hid_t parent_id, std::string_view path, std::string_view units,
                          std::string_view time_units, int compression, hid_t& dataset_id) {
  return create_dataset(parent_id, path, kScalarType, units, time_units, compression, dataset_id);
}

int create_vector_dataset(hid_t parent_id, std::string_view path, std::string_view units,
                          std::string_view time_units, int compression, hid_t& dataset_id) {
  return create_dataset(parent_id, path, kVectorType, units, time_units, compression, dataset_id);
}

int dataset_kind(hid_t dataset_id, int& kind) { return kind_of(dataset_id, kind); }

// Reads one step at a time into a single buffer, so memory use depends on the size of a step and
// not on their number. `crc` is set only after everything was read.
int dataset_checksum(hid_t dataset_id, std::uint32_t& crc) {
  int kind = 0, n = 0, nt = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  if (int s = num_timesteps(dataset_id, nt); s != OK) return s;
  // A dataset without steps has no "Values" yet, so num_values fails for it. That is accepted when
  // `nt` is 0: `n` stays 0 and the loop does not run.
  if (int s = num_values(dataset_id, n); s != OK && nt > 0) return s;
  const int ncomp = kind == VECTOR ? 2 : 1;
  uLong sum = crc32(0L, Z_NULL, 0);
  std::vector<float> values(static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(ncomp));
  for (int k = 1; k <= nt; ++k) {
    if (int s = read_timestep(dataset_id, kind, k, n, ncomp, values.data()); s != OK) return s;
    // zlib continues from the sum passed in, so feeding the steps one after another gives the same
    // result as one pass over all the bytes joined together. The order of steps therefore matters,
    // and the times must come after them.
    sum = crc32(sum, reinterpret_cast<const Bytef*>(values.data()), static_cast<uInt>(values.size() * sizeof(float)));
  }
  std::vector<double> times(static_cast<size_t>(nt));
  if (nt > 0) {
    if (int s = read_series(dataset_id, kTimes, nt, H5T_NATIVE_DOUBLE, times.data()); s != OK) return s;
    sum = crc32(sum, reinterpret_cast<const Bytef*>(times.data()), static_cast<uInt>(times.size() * sizeof(double)));
  }
  crc = static_cast<std::uint32_t>(sum);
  return OK;
}

int write_reftime(hid_t dataset_id, double reftime) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  return write_attr_double(dataset_id, kReftime, reftime);
}

int read_reftime(hid_t dataset_id, double& reftime) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  return read_attr_double(dataset_id, kReftime, reftime);
}

int write_null_value(hid_t dataset_id, float null_value) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  hid_t raw = H5I_INVALID_HID;
  // The subgroup is made on first use and reused afterwards, so setting the null value again
  // replaces the property in the same group.
  int status = open_group(dataset_id, "PROPERTIES", raw);
  if (status != OK) status = create_property_group(dataset_id, raw);
  if (status != OK) return status;
  Id props(raw);
  return write_property_float(props.get(), kNullValue, 1, &null_value, -1);
}

int read_null_value(hid_t dataset_id, float& null_value) {
  hid_t raw = H5I_INVALID_HID;
  // Having no "PROPERTIES" group is the usual state of a dataset without a null value, so it is
  // reported like a missing property and not as a missing group.
  if (open_group(dataset_id, "PROPERTIES", raw) != OK) return ERR_NO_PROPERTY;
  Id props(raw);
  return read_property_float(props.get(), kNullValue, 1, &null_value);
}

int write_scalar_data_location(hid_t dataset_id, int location) {
  if (int s = require_kind(dataset_id, SCALAR); s != OK) return s;
  return write_attr_int(dataset_id, "DataLocation", location);
}

int write_vector_data_locations(hid_t dataset_id, int location_i, int location_j) {
  if (int s = require_kind(dataset_id, VECTOR); s != OK) return s;
  if (int s = write_attr_int(dataset_id, "DataLocationI", location_i); s != OK) return s;
  return write_attr_int(dataset_id, "DataLocationJ", location_j);
}

int read_scalar_data_location(hid_t dataset_id, int& location) {
  if (int s = require_kind(dataset_id, SCALAR); s != OK) return s;
  return read_attr_int(dataset_id, "DataLocation", location);
}

int read_vector_data_locations(hid_t dataset_id, int& location_i, int& location_j) {
  if (int s = require_kind(dataset_id, VECTOR); s != OK) return s;
  // Both codes are read into local variables first, so a failure on the second leaves both of the
  // caller's values unchanged.
  int i = 0, j = 0;
  if (int s = read_attr_int(dataset_id, "DataLocationI", i); s != OK) return s;
  if (int s = read_attr_int(dataset_id, "DataLocationJ", j); s != OK) return s;
  location_i = i;
  location_j = j;
  return OK;
}

int write_vectors_in_local_coords(hid_t dataset_id) {
  if (int s = require_kind(dataset_id, VECTOR); s != OK) return s;
  return write_attr_int(dataset_id, "LocalCoords", 1);
}

int read_vectors_in_local_coords(hid_t dataset_id, bool& local) {
  if (int s = require_kind(dataset_id, VECTOR); s != OK) return s;
  int flag = 0;
  const int s = read_attr_int(dataset_id, "LocalCoords", flag);
  // An absent attribute means the components are not along the grid's axes: `local` becomes false
  // and the status OK. Other failures also set it to false but are returned, so the status must be
  // checked before the flag is used.
  local = (s == OK && flag != 0);
  return s == ERR_NO_ATTRIBUTE ? OK : s;
}

int read_time_units(hid_t dataset_id, std::string& time_units) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  return read_attr_string(dataset_id, "TimeUnits", time_units);
}

int read_dataset_units(hid_t dataset_id, std::string& units) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  return read_attr_string(dataset_id, "DatasetUnits", units);
}

int write_scalar_timestep(hid_t dataset_id, double time, int n, const float* values) {
  return write_timestep(dataset_id, SCALAR, time, n, 1, values);
}

// `ncomp` is passed on unchanged so that write_timestep can refuse anything but 2. The scalar
// routine has no such argument and passes 1 itself.
int write_vector_timestep(hid_t dataset_id, double time, int n, int ncomp, const float* values) {
  return write_timestep(dataset_id, VECTOR, time, n, ncomp, values);
}

int num_values(hid_t dataset_id, int& count) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  Id vals = open_dataset(dataset_id, kValues);
  if (!vals.valid()) return ERR_NOT_DATASET;
  hsize_t dims[3] = {0, 0, 0};
  if (int s = values_extent(vals.get(), kind == VECTOR ? 3 : 2, dims); s != OK) return s;
  // The second extent is the number of points for both kinds: {10, 250, 2} gives 250, not 500.
  // Before the first step there is no "Values", and the call ends above with ERR_NOT_DATASET.
  count = static_cast<int>(dims[1]);
  return OK;
}

int values_stored(hid_t dataset_id, bool& stored) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  Id vals = open_dataset(dataset_id, kValues);
  if (!vals.valid()) return ERR_NOT_DATASET;
  stored = all_values_stored(vals.get());
  return OK;
}

int read_back_steps(hid_t dataset_id, int& step, double& time) {
  // Set before anything can fail, so a failure up to and including the reading of the times
  // reports step 0 and time 0.
  step = 0;
  time = 0.0;
  int kind = 0, nt = 0, n = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  if (int s = num_timesteps(dataset_id, nt); s != OK) return s;
  // Has to return before num_values is called, which fails on a dataset that has no steps and so
  // no "Values".
  if (nt == 0) return OK;
  std::vector<double> times(static_cast<size_t>(nt));
  if (int s = read_series(dataset_id, kTimes, nt, H5T_NATIVE_DOUBLE, times.data()); s != OK) return s;
  std::vector<float> mins(static_cast<size_t>(nt)), maxs(static_cast<size_t>(nt));
  // The ranges of a block of steps share a chunk: a range that cannot be
  // read is laid at the block's first step.
  const auto ranges_fail = [&](int s) {
    step = 1;
    time = times[0];
    return s;
  };
  if (int s = read_series(dataset_id, kMins, nt, H5T_NATIVE_FLOAT, mins.data()); s != OK) return ranges_fail(s);
  if (int s = read_series(dataset_id, kMaxs, nt, H5T_NATIVE_FLOAT, maxs.data()); s != OK) return ranges_fail(s);
  // Unreadable extents of "Values" affect all steps alike, so they are also reported at step 1.
  if (int s = num_values(dataset_id, n); s != OK) return ranges_fail(s);
  const int ncomp = kind == VECTOR ? 2 : 1;
  std::vector<float> values(static_cast<size_t>(n) * static_cast<size_t>(ncomp));
  // The values are thrown away; the read itself is the test, since it makes HDF5 fetch and inflate
  // each step's chunk. Going in order makes the reported step the first bad one.
  for (int k = 1; k <= nt; ++k) {
    if (int s = read_timestep(dataset_id, kind, k, n, ncomp, values.data()); s != OK) {
      step = k;
      time = times[static_cast<size_t>(k - 1)];
      return s;
    }
  }
  return OK;
}

int num_timesteps(hid_t dataset_id, int& count) {
  int kind = 0;
  if (int s = kind_of(dataset_id, kind); s != OK) return s;
  hsize_t nt = 0;
  if (int s = step_count(dataset_id, nt); s != OK) return s;
  count = static_cast<int>(nt);
  return OK;
}

// Callers get the count from num_timesteps first and size the buffer with it, as any other count
// is refused. The same holds for the minima and maxima below.
int read_times(hid_t dataset_id, int count, double* times) {
  return read_series(dataset_id, kTimes, count, H5T_NATIVE_DOUBLE, times);
}
int read_mins(hid_t dataset_id, int count, float* mins) {
  return read_series(dataset_id, kMins, count, H5T_NATIVE_FLOAT, mins);
}
int read_maxs(hid_t dataset_id, int count, float* maxs) {
  return read_series(dataset_id, kMaxs, count, H5T_NATIVE_FLOAT, maxs);
}

int read_scalar_timestep(hid_t dataset_id, int k, int n, float* values) {
  return read_timestep(dataset_id, SCALAR, k, n, 1, values);
}

// `values` must have room for 2n floats, the two components of each point side by side, in the
// same order as write_vector_timestep takes them.
int read_vector_timestep(hid_t dataset_id, int k, int n, int ncomp, float* values) {
  return read_timestep(dataset_id, VECTOR, k, n, ncomp, values);
}

}  // namespace xmdf
