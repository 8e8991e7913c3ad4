// xmdf.h - the XMDF layer: the one way the model reads and writes XMDF files
// (HDF5 files in the XMDF layout of docs/xmdf.md).
//
// Handles. Every file, group and dataset group is a plain HDF5 identifier
// (hid_t) handed out by an open or create call and given back to the matching
// close call, so callers work with "identifier + status" exactly as the model
// is written. Two rules keep identifiers from leaking:
//   - a file is opened with the strong close degree, so closing a file also
//     closes every group still open inside it;
//   - every routine here closes whatever it opened internally on every return
//     path (an RAII guard, xmdf::Id, does this; callers may use it too).
//
// Statuses. Every routine returns an int status: 0 on success, negative on
// failure (the codes below). The two dataset-creating routines return 1 on
// success, since their callers count a status above zero as success.
//
// HDF5's automatic error printing is switched off on the first call of any
// routine here on each thread (the library is thread-safe, with one error
// stack per thread), so probing for a group or property that may be absent prints
// nothing.
//
// Reals are single precision; times, reference times and Julian days double.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

namespace xmdf {

// ---- Status codes ----------------------------------------------------------------
inline constexpr int OK = 0;
inline constexpr int CREATED = 1;                  // a dataset group was created
inline constexpr int ERR_OPEN_FILE = -4000;        // missing or unopenable file, or one that exists when creating
inline constexpr int ERR_NOT_HDF5 = -4001;         // the file is not an HDF5 file
inline constexpr int ERR_NOT_XMDF = -4002;         // HDF5 file without "File Type" = "Xmdf"
inline constexpr int ERR_CLOSE = -4003;            // HDF5 refused to close an identifier
inline constexpr int ERR_BAD_ID = -4004;           // the identifier is not an open file or group
inline constexpr int ERR_CALENDAR = -4010;         // a calendar date that cannot be converted
inline constexpr int ERR_NO_GROUP = -4101;         // no group at the path (or an empty path)
inline constexpr int ERR_CREATE_GROUP = -4102;     // the group cannot be created (or already exists)
inline constexpr int ERR_NO_PROPERTY = -4201;      // no property of that name
inline constexpr int ERR_PROPERTY_TYPE = -4202;    // property not of the asked type
inline constexpr int ERR_READ = -4203;             // HDF5 read failed
inline constexpr int ERR_WRITE = -4204;            // HDF5 write failed
inline constexpr int ERR_NO_ATTRIBUTE = -4205;     // attribute absent (e.g. no reference time)
inline constexpr int ERR_SIZE = -4206;             // an object claims more bytes than its file can hold
inline constexpr int ERR_NOT_DATASET = -4304;      // group is no dataset of that kind, or a count does not fit
inline constexpr int ERR_STEP_RANGE = -4305;       // time step outside 1 .. number of steps
inline constexpr int ERR_CREATE_DATASET = -4306;   // the dataset group cannot be created

// Dataset kinds, as the model passes them.
inline constexpr int SCALAR = 1;
inline constexpr int VECTOR = 2;

// Owns one HDF5 identifier and closes it (with the close call that fits its
// type) when it goes out of scope. Closing an invalid or already-closed
// identifier does nothing.
class Id {
 public:
  Id() = default;
  explicit Id(hid_t id) : id_(id) {}
  ~Id() { reset(); }
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;
  Id(Id&& other) noexcept : id_(other.release()) {}
  Id& operator=(Id&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = other.release();
    }
    return *this;
  }
  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }
  hid_t release() {
    hid_t id = id_;
    id_ = H5I_INVALID_HID;
    return id;
  }
  void reset(hid_t id = H5I_INVALID_HID);  // closes the one held, takes `id`
  // Closes the one held and says whether the close succeeded: closing a
  // dataset writes the chunks still cached, so a handle that wrote data is
  // closed through this, never left to the destructor. OK or ERR_CLOSE.
  int close();

 private:
  hid_t id_ = H5I_INVALID_HID;
};

// Switches off HDF5's error printing on the calling thread (done by every
// routine; callable early).
void initialize();

// ---- Files ------------------------------------------------------------------------------
// Opens an existing XMDF file, read-only or for reading and writing.
// ERR_OPEN_FILE missing/unopenable, ERR_NOT_HDF5, ERR_NOT_XMDF.
int open_file(std::string_view name, bool read_only, hid_t& file_id);
// Creates a new XMDF file ("File Type" "Xmdf", "File Version" 2.0). Without
// `overwrite` an existing file is never replaced (ERR_OPEN_FILE).
int create_file(std::string_view name, bool overwrite, hid_t& file_id);
// Closes the file and every group still open in it.
int close_file(hid_t file_id);
// Writes what the library holds of the file to the disk, the file's own
// records (its end among them) included, so that every step written so far
// reads back even when a later write fails and the file is never closed.
// `id`: the file or any object open in it. OK or ERR_WRITE.
int flush_file(hid_t id);

// A file the library never closed (a run killed while writing it) may hold
// data past the end its superblock records, which is where the library would
// place what is written next. `cut` is true when the recorded end lies before
// the file's size.
int end_short_of_data(hid_t file_id, bool& cut);
// Moves the file's end to its size, so that everything it holds is read and
// new data goes after it. On a file opened read-only this reads past the
// recorded end and changes nothing on disk; opened for writing, the end is
// recorded when the file is closed. OK or ERR_WRITE.
int end_after_all_data(hid_t file_id);

// ---- Groups -----------------------------------------------------------------------------
// Opens the group at `path` below a file or an open group ("a/b/c"; a leading
// "/" is from the file's root). ERR_NO_GROUP when absent, a dataset, or empty.
int open_group(hid_t parent_id, std::string_view path, hid_t& group_id);
// Creates a group with the given "Grouptype" (default "Generic"); missing
// groups on the way are created as "Generic". ERR_CREATE_GROUP if it exists.
int create_group(hid_t parent_id, std::string_view path, hid_t& group_id,
                 std::string_view grouptype = "Generic");
int close_group(hid_t group_id);
// The "Grouptype" attribute of a group.
int group_type(hid_t group_id, std::string& grouptype);
// Creates the "PROPERTIES" subgroup of a group (Grouptype "PROPERTIES").
int create_property_group(hid_t group_id, hid_t& prop_group_id);
// The names of the links directly inside a group, in name order.
int child_names(hid_t group_id, std::vector<std::string>& names);

// ---- Properties (one-dimensional HDF5 datasets directly inside a group) ------------------
// Number of values; for a property of one string the number of characters.
int property_length(hid_t group_id, std::string_view name, int& count);
// Read exactly `count` values (ERR_NOT_DATASET when the stored length differs).
int read_property_float(hid_t group_id, std::string_view name, int count, float* values);
int read_property_int(hid_t group_id, std::string_view name, int count, int* values);
int read_property_double(hid_t group_id, std::string_view name, int count, double* values);
// A string whose stored size is more than the file can hold: ERR_SIZE, before
// any buffer is sized from it.
int read_property_string(hid_t group_id, std::string_view name, std::string& text);
// True in `stored` when the file holds every value of the property: a
// chunked dataset whose chunks were never written reads back as fill values,
// which are no data (a small file could otherwise name a huge grid).
int property_stored(hid_t group_id, std::string_view name, bool& stored);
// Write (or replace) a property. `compression`: -1 none, 0..9 deflate level.
int write_property_float(hid_t group_id, std::string_view name, int count, const float* values,
                         int compression = -1);
int write_property_int(hid_t group_id, std::string_view name, int count, const int* values,
                       int compression = -1);
int write_property_double(hid_t group_id, std::string_view name, int count, const double* values,
                          int compression = -1);
int write_property_string(hid_t group_id, std::string_view name, std::string_view text);

// ---- Dataset groups ----------------------------------------------------------------------
// Create a scalar or a vector (2-component) dataset group at `path` below
// `parent_id`, with its units, time units ("Seconds", "Minutes", "Hours",
// "Days") and compression (-1 none, else the deflate level 0..9).
// Returns CREATED (1) and the open dataset group, or a negative status.
int create_scalar_dataset(hid_t parent_id, std::string_view path, std::string_view units,
                          std::string_view time_units, int compression, hid_t& dataset_id);
int create_vector_dataset(hid_t parent_id, std::string_view path, std::string_view units,
                          std::string_view time_units, int compression, hid_t& dataset_id);
// SCALAR or VECTOR, ERR_NOT_DATASET for any other group.
int dataset_kind(hid_t dataset_id, int& kind);

int write_reftime(hid_t dataset_id, double reftime);
int read_reftime(hid_t dataset_id, double& reftime);  // ERR_NO_ATTRIBUTE when none
int write_null_value(hid_t dataset_id, float null_value);  // PROPERTIES/nullvalue
int read_null_value(hid_t dataset_id, float& null_value);  // ERR_NO_PROPERTY when none
int write_scalar_data_location(hid_t dataset_id, int location);
int write_vector_data_locations(hid_t dataset_id, int location_i, int location_j);
int read_scalar_data_location(hid_t dataset_id, int& location);
int read_vector_data_locations(hid_t dataset_id, int& location_i, int& location_j);
// Declares the vector components to be along the grid's local axes.
int write_vectors_in_local_coords(hid_t dataset_id);
int read_vectors_in_local_coords(hid_t dataset_id, bool& local);
int read_time_units(hid_t dataset_id, std::string& time_units);
int read_dataset_units(hid_t dataset_id, std::string& units);

// Append one step: its time and `n` values (vector: `n` pairs, components of
// one value adjacent, `ncomp` must be 2). Grows "Times", "Values", "Mins" and
// "Maxs" together; works on a dataset written in an earlier opening of the
// file; a failed append leaves the earlier steps as they were.
// ERR_NOT_DATASET for the wrong kind or an `n` that differs from the earlier steps.
int write_scalar_timestep(hid_t dataset_id, double time, int n, const float* values);
int write_vector_timestep(hid_t dataset_id, double time, int n, int ncomp, const float* values);

// CRC-32 (zlib's) of the bytes of every step's values, as floats of this
// machine, then of every step's time: a dataset edited after it was written
// no longer matches.
int dataset_checksum(hid_t dataset_id, std::uint32_t& crc);

// Reads back every step of a dataset group: its times, minima, maxima and
// each step's values (a chunk that does not inflate fails). On failure
// `step` is the first step that could not be read (1-based; 0 when the times
// themselves cannot be) and `time` its time (h, when known).
int read_back_steps(hid_t dataset_id, int& step, double& time);

int num_timesteps(hid_t dataset_id, int& count);
// True in `stored` when the file holds every value of every step (as
// property_stored).
int values_stored(hid_t dataset_id, bool& stored);
// Values per time step of a scalar or vector dataset (points, not components).
int num_values(hid_t dataset_id, int& count);
// `count` must equal the number of steps (ERR_NOT_DATASET otherwise).
int read_times(hid_t dataset_id, int count, double* times);
int read_mins(hid_t dataset_id, int count, float* mins);
int read_maxs(hid_t dataset_id, int count, float* maxs);
// Step k counted from 1; `n` must equal the dataset's number of values.
int read_scalar_timestep(hid_t dataset_id, int k, int n, float* values);
int read_vector_timestep(hid_t dataset_id, int k, int n, int ncomp, float* values);

// ---- Sizes a damaged file claims ------------------------------------------------------------
// The bytes a dataset or attribute claims, its extent times the size of its
// type, must fit in its file: in the file's length, or for a dataset whose
// chunks pass through deflate, in the length times deflate's largest
// expansion (1,032; a pipeline that deflates twice is counted once, as no
// writer packs deflated bytes again). One damaged byte of a stored size or
// extent makes a file of kilobytes claim gigabytes, which a reader would
// allocate and clear before any read failed. A dataset whose stored bytes
// may grow more on reading (a filter other than deflate, shuffle and the
// checksum) or lie outside the file (external storage) is not bounded by the
// file. Its chunks are bounded too: every chunk the file stores takes at
// least the 8 bytes of its address in the file's index, and the library
// visits each chunk of a read one by one, so an extent of a million
// one-value chunks in a file of kilobytes takes half a minute and gigabytes
// to read before any value fails.
//
// Only what a reader reads is looked at, by name: opening every object of a
// file reaches objects no reader needs, and the library itself dies on
// some damaged ones (an attribute whose type size was set to 0).
struct StoredShape {
  long long elements = 0;          // the values its extent holds
  unsigned long long claimed = 0;  // bytes: the elements times the size of its type
  bool fits = true;                // the claim within what the file can hold (or not bounded by it)
  bool bounded = true;             // the file's length bounds the claim (no filter that may expand more)
  bool decodable = true;           // every filter of its pipeline can be read back by this build
  long long chunks = 0;            // the chunks its extent needs (0 when not chunked)
  bool chunks_fit = true;          // no more chunks than the file can hold
};
// The shape of the dataset at `name` below `loc` (a file or group), told
// from its header alone: no value is read. ERR_NO_PROPERTY when there is no
// object of that name; ERR_READ when there is one whose type, extent or
// storage cannot be told (a damaged header).
int stored_shape(hid_t loc, std::string_view name, StoredShape& shape);
// ERR_SIZE, with its bytes in `claimed`, when the attribute `name` of `loc`
// claims more than its file can hold; OK when it fits, is absent or its size
// cannot be told (its reader then fails).
int attribute_claim(hid_t loc, const char* name, unsigned long long& claimed);

// ---- Coordinates (the projection kept beside a grid) ------------------------------------
// The "Coordinates" subgroup of a group. ERR_NO_GROUP when absent.
int open_coordinate_group(hid_t group_id, hid_t& coord_id);
int create_coordinate_group(hid_t group_id, hid_t& coord_id);
// The int properties "HorizontalUnits", "VerticalUnits", "VerticalDatum" and
// "Version"; a code that is absent is left as it was (status of the first failure).
int read_coordinate_codes(hid_t coord_id, int& horizontal_units, int& vertical_units, int& vertical_datum,
                          int& version);
int write_coordinate_codes(hid_t coord_id, int horizontal_units, int vertical_units, int vertical_datum,
                           int version);
// The projection's well-known text (string property "WKT", at most 1000 characters).
int wkt_length(hid_t coord_id, int& length);
int read_wkt(hid_t coord_id, std::string& wkt);
int write_wkt(hid_t coord_id, std::string_view wkt);

// ---- Calendar ----------------------------------------------------------------------------------
// Julian day (days since noon, 1 January 4713 BC, proleptic Julian calendar
// before 15 October 1582, Gregorian from then on) of a calendar date and
// time. `era` 0 is the only era supported (years of the common era, from 1);
// any other era or a date that does not exist (30 February, 5 October 1582)
// gives ERR_CALENDAR.
int calendar_to_julian(int era, int year, int month, int day, int hour, int minute, int second,
                       double& julian);

}  // namespace xmdf
