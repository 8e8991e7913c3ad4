// xmdf.cpp - the XMDF layer: files, groups, properties, attributes, the
// coordinate group and the calendar conversion. Dataset groups are in
// xmdf_datasets.cpp. The on-disk layout is described in docs/xmdf.md.
#include "io/xmdf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "io/xmdf_internal.h"

namespace xmdf {

namespace {

constexpr const char* kFileType = "File Type";
constexpr const char* kFileVersion = "File Version";
constexpr const char* kGrouptype = "Grouptype";
constexpr float kFileVersionValue = 2.0f;

}  // namespace

void Id::reset(hid_t id) {
  if (id_ >= 0) {
    switch (H5Iget_type(id_)) {
      case H5I_FILE: H5Fclose(id_); break;
      case H5I_GROUP: H5Gclose(id_); break;
      case H5I_DATASET: H5Dclose(id_); break;
      case H5I_DATASPACE: H5Sclose(id_); break;
      case H5I_DATATYPE: H5Tclose(id_); break;
      case H5I_ATTR: H5Aclose(id_); break;
      case H5I_GENPROP_LST: H5Pclose(id_); break;
      default: break;  // already closed (e.g. by the strong close of its file)
    }
  }
  id_ = id;
}

int Id::close() {
  if (id_ < 0) return OK;
  herr_t status = 0;
  switch (H5Iget_type(id_)) {
    case H5I_FILE: status = H5Fclose(id_); break;
    case H5I_GROUP: status = H5Gclose(id_); break;
    case H5I_DATASET: status = H5Dclose(id_); break;
    case H5I_DATASPACE: status = H5Sclose(id_); break;
    case H5I_DATATYPE: status = H5Tclose(id_); break;
    case H5I_ATTR: status = H5Aclose(id_); break;
    case H5I_GENPROP_LST: status = H5Pclose(id_); break;
    default: break;
  }
  id_ = H5I_INVALID_HID;
  return status < 0 ? ERR_CLOSE : OK;
}

void initialize() {
  // The HDF5 library is built thread-safe, and then every thread has its own
  // error stack with printing on: switch it off once on each calling thread.
  thread_local bool silenced = false;
  if (!silenced) silenced = H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr) >= 0;
}

namespace detail {

int check_location(hid_t id) {
  initialize();
  if (id < 0) return ERR_BAD_ID;
  const H5I_type_t type = H5Iget_type(id);
  return (type == H5I_FILE || type == H5I_GROUP) ? OK : ERR_BAD_ID;
}

bool link_exists(hid_t loc, std::string_view path) {
  // Walk the path one component at a time: H5Lexists on "a/b" fails when
  // "a" is missing, and an error is as good as "no" here.
  std::string sofar;
  size_t start = 0;
  if (!path.empty() && path.front() == '/') {
    sofar = "/";
    start = 1;
  }
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!sofar.empty() && sofar.back() != '/') sofar += '/';
      sofar.append(path.substr(start, end - start));
      if (H5Lexists(loc, sofar.c_str(), H5P_DEFAULT) <= 0) return false;
      if (H5Oexists_by_name(loc, sofar.c_str(), H5P_DEFAULT) <= 0) return false;
    }
    start = end + 1;
  }
  return !sofar.empty() && sofar != "/";
}

Id open_dataset(hid_t loc, std::string_view name) {
  const std::string n(name);
  if (n.empty() || !link_exists(loc, n)) return Id();
  return Id(H5Dopen2(loc, n.c_str(), H5P_DEFAULT));
}

long long element_count(hid_t dset) {
  Id space(H5Dget_space(dset));
  if (!space.valid()) return -1;
  const hssize_t n = H5Sget_simple_extent_npoints(space.get());
  return n < 0 ? -1 : static_cast<long long>(n);
}

bool number_type(hid_t type, H5T_class_t cls) {
  if (type < 0 || H5Tget_class(type) != cls) return false;
  const size_t size = H5Tget_size(type);
  if (cls == H5T_FLOAT) return size == 4 || size == 8;
  return cls == H5T_INTEGER && size >= 1 && size <= 8;
}

bool all_values_stored(hid_t dset) {
  Id dcpl(H5Dget_create_plist(dset));
  if (!dcpl.valid()) return false;
  const long long n = element_count(dset);
  if (n <= 0) return n == 0;
  switch (H5Pget_layout(dcpl.get())) {
    case H5D_COMPACT:
      return true;  // kept in the object header, written with it
    case H5D_CONTIGUOUS:
      // Allocated whole at the first write (or held in external files).
      return H5Pget_external_count(dcpl.get()) > 0 || H5Dget_storage_size(dset) > 0;
    case H5D_CHUNKED: {
      // Every chunk the extent needs must be in the file.
      Id space(H5Dget_space(dset));
      const int rank = space.valid() ? H5Sget_simple_extent_ndims(space.get()) : -1;
      if (rank <= 0 || rank > H5S_MAX_RANK) return false;
      hsize_t dims[H5S_MAX_RANK], chunk[H5S_MAX_RANK];
      if (H5Sget_simple_extent_dims(space.get(), dims, nullptr) < 0 || H5Pget_chunk(dcpl.get(), rank, chunk) != rank)
        return false;
      hsize_t needed = 1;
      for (int d = 0; d < rank; ++d) {
        if (chunk[d] == 0) return false;
        needed *= (dims[d] + chunk[d] - 1) / chunk[d];
      }
      hsize_t stored = 0;
      // (The dataset's own dataspace: this library version refuses H5S_ALL here.)
      return H5Dget_num_chunks(dset, space.get(), &stored) >= 0 && stored >= needed;
    }
    default:
      return true;  // other layouts are left to the read
  }
}

namespace {

// A fresh attribute of the given type on a scalar dataspace, replacing an old one.
Id new_attribute(hid_t loc, const char* name, hid_t type) {
  if (H5Aexists(loc, name) > 0) H5Adelete(loc, name);
  Id space(H5Screate(H5S_SCALAR));
  if (!space.valid()) return Id();
  return Id(H5Acreate2(loc, name, type, space.get(), H5P_DEFAULT, H5P_DEFAULT));
}

Id open_attribute(hid_t loc, const char* name) {
  if (H5Aexists(loc, name) <= 0) return Id();
  return Id(H5Aopen(loc, name, H5P_DEFAULT));
}

// A fixed-length, null-terminated string type holding `length` characters.
Id string_type(size_t length) {
  Id type(H5Tcopy(H5T_C_S1));
  if (!type.valid()) return type;
  if (H5Tset_size(type.get(), length + 1) < 0 || H5Tset_strpad(type.get(), H5T_STR_NULLTERM) < 0) return Id();
  return type;
}

// a times b, held at the largest value rather than wrapped round.
unsigned long long times_held(unsigned long long a, unsigned long long b) {
  if (a != 0 && b > std::numeric_limits<unsigned long long>::max() / a)
    return std::numeric_limits<unsigned long long>::max();
  return a * b;
}

// The bytes an object of the dataspace `space` and the type `type` claims:
// its extent times the size of its type (0 when they cannot be told).
unsigned long long claimed_bytes(hid_t space, hid_t type) {
  const size_t size = H5Tget_size(type);
  switch (H5Sget_simple_extent_type(space)) {
    case H5S_SCALAR:
      return size;
    case H5S_SIMPLE: {
      const int rank = H5Sget_simple_extent_ndims(space);
      hsize_t dims[H5S_MAX_RANK];
      if (rank < 0 || rank > H5S_MAX_RANK || H5Sget_simple_extent_dims(space, dims, nullptr) < 0) return 0;
      unsigned long long bytes = size;
      for (int d = 0; d < rank; ++d) bytes = times_held(bytes, dims[d]);
      return bytes;
    }
    default:
      return 0;
  }
}

// The largest factor by which a dataset's stored bytes grow as they are
// read: 1 as stored, 1,032 through deflate (zlib's largest ratio; a
// pipeline that deflates twice is counted once: no writer deflates its
// deflated bytes again, and counted per pass the bound would be no bound);
// 0 where the file's length does not bound them (a filter that may expand
// more, values in external files, a virtual dataset).
unsigned long long read_expansion(hid_t dset) {
  Id dcpl(H5Dget_create_plist(dset));
  if (!dcpl.valid()) return 0;
  switch (H5Pget_layout(dcpl.get())) {
    case H5D_COMPACT:
      return 1;
    case H5D_CONTIGUOUS:
      return H5Pget_external_count(dcpl.get()) > 0 ? 0 : 1;
    case H5D_CHUNKED:
      break;
    default:
      return 0;
  }
  const int filters = H5Pget_nfilters(dcpl.get());
  if (filters < 0) return 0;
  unsigned long long factor = 1;
  for (int k = 0; k < filters; ++k) {
    unsigned flags = 0, config = 0;
    size_t values = 0;
    const H5Z_filter_t id = H5Pget_filter2(dcpl.get(), static_cast<unsigned>(k), &flags, &values, nullptr, 0,
                                           nullptr, &config);
    if (id == H5Z_FILTER_DEFLATE)
      factor = 1032;
    else if (id != H5Z_FILTER_SHUFFLE && id != H5Z_FILTER_FLETCHER32)
      return 0;
  }
  return factor;
}

// Whether every filter of a dataset's pipeline can be read back by this
// build (a filter of another tool, lzf say, is not in the library).
bool filters_decodable(hid_t dset) {
  Id dcpl(H5Dget_create_plist(dset));
  if (!dcpl.valid()) return false;
  const int filters = H5Pget_nfilters(dcpl.get());
  if (filters < 0) return false;
  for (int k = 0; k < filters; ++k) {
    unsigned flags = 0, config = 0, info = 0;
    size_t values = 0;
    const H5Z_filter_t id = H5Pget_filter2(dcpl.get(), static_cast<unsigned>(k), &flags, &values, nullptr, 0,
                                           nullptr, &config);
    if (id < 0 || H5Zfilter_avail(id) <= 0 || H5Zget_filter_info(id, &info) < 0 ||
        (info & H5Z_FILTER_CONFIG_DECODE_ENABLED) == 0)
      return false;
  }
  return true;
}

// The chunks the extent of a chunked dataset needs (0 when it is not
// chunked, -1 when its layout cannot be told).
long long chunks_needed(hid_t dset) {
  Id dcpl(H5Dget_create_plist(dset));
  if (!dcpl.valid()) return -1;
  const H5D_layout_t layout = H5Pget_layout(dcpl.get());
  if (layout < 0) return -1;
  if (layout != H5D_CHUNKED) return 0;
  Id space(H5Dget_space(dset));
  const int rank = space.valid() ? H5Sget_simple_extent_ndims(space.get()) : -1;
  if (rank < 0 || rank > H5S_MAX_RANK) return -1;
  hsize_t dims[H5S_MAX_RANK], chunk[H5S_MAX_RANK];
  if (H5Sget_simple_extent_dims(space.get(), dims, nullptr) < 0 || H5Pget_chunk(dcpl.get(), rank, chunk) != rank)
    return -1;
  unsigned long long needed = 1;
  for (int d = 0; d < rank; ++d) {
    if (chunk[d] == 0) return -1;
    needed = times_held(needed, (dims[d] + chunk[d] - 1) / chunk[d]);
  }
  return needed > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
             ? std::numeric_limits<long long>::max()
             : static_cast<long long>(needed);
}

// The length of the file an object lies in, as the library knows it: its
// size on disk, or the end of what this process has placed in it when that
// lies further. False when it cannot be told.
bool file_length(hid_t obj, hsize_t& length) {
  Id file(H5Iget_file_id(obj));
  return file.valid() && H5Fget_filesize(file.get(), &length) >= 0;
}

// Whether a dataset, or an attribute (is_attr), claims no more bytes than
// its file can hold (see stored_shape); `claimed` receives its bytes. An
// object whose sizes cannot be told is left to its reader.
bool claim_fits(hid_t obj, bool is_attr, unsigned long long& claimed) {
  Id space(is_attr ? H5Aget_space(obj) : H5Dget_space(obj));
  Id type(is_attr ? H5Aget_type(obj) : H5Dget_type(obj));
  if (!space.valid() || !type.valid()) return true;
  claimed = claimed_bytes(space.get(), type.get());
  const unsigned long long factor = is_attr ? 1 : read_expansion(obj);
  hsize_t length = 0;
  if (factor == 0 || !file_length(obj, length)) return true;
  return claimed <= times_held(length, factor);
}

// Number of elements of an attribute (is_attr) or a dataset, or -1.
long long object_elements(hid_t obj, bool is_attr) {
  Id space(is_attr ? H5Aget_space(obj) : H5Dget_space(obj));
  if (!space.valid()) return -1;
  const hssize_t n = H5Sget_simple_extent_npoints(space.get());
  return n < 0 ? -1 : static_cast<long long>(n);
}

// Reads a string stored with the string type `file_type` from an attribute
// (is_attr) or a dataset of one element. An object holding several strings
// (as other tools may write) is refused: the buffer below holds one.
int read_string_object(hid_t obj, hid_t file_type, bool is_attr, std::string& text) {
  if (H5Tget_class(file_type) != H5T_STRING) return ERR_PROPERTY_TYPE;
  if (object_elements(obj, is_attr) != 1) return ERR_NOT_DATASET;
  // The memory type takes the stored character set: HDF5 converts no text
  // between ASCII and UTF-8, and h5py stores a Python text as UTF-8.
  const H5T_cset_t cset = H5Tget_cset(file_type);
  if (H5Tis_variable_str(file_type) > 0) {
    // A character of a stored text is one byte: a size the file gives
    // otherwise is damage, and read as stored the library would take that
    // many bytes for each character (a gigabyte each, seconds) before the
    // read fails.
    Id base(H5Tget_super(file_type));
    if (base.valid() && H5Tget_size(base.get()) != 1) return ERR_SIZE;
    Id mem(H5Tcopy(H5T_C_S1));
    H5Tset_size(mem.get(), H5T_VARIABLE);
    if (cset >= 0) H5Tset_cset(mem.get(), cset);
    char* buffer = nullptr;
    const herr_t rc = is_attr ? H5Aread(obj, mem.get(), &buffer)
                              : H5Dread(obj, mem.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, &buffer);
    if (rc < 0) return ERR_READ;
    text = buffer ? buffer : "";
    H5free_memory(buffer);
    return OK;
  }
  const size_t size = H5Tget_size(file_type);
  if (size == 0) return ERR_READ;
  unsigned long long claimed = 0;
  if (!claim_fits(obj, is_attr, claimed)) return ERR_SIZE;
  Id mem = string_type(size);  // one more byte than stored, so a null always ends it
  if (cset >= 0 && mem.valid()) H5Tset_cset(mem.get(), cset);
  std::vector<char> buffer(size + 1, '\0');
  const herr_t rc = is_attr ? H5Aread(obj, mem.get(), buffer.data())
                            : H5Dread(obj, mem.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer.data());
  if (rc < 0) return ERR_READ;
  text.assign(buffer.data(), std::strlen(buffer.data()));
  return OK;
}

}  // namespace

int write_attr_string(hid_t loc, const char* name, std::string_view text) {
  Id type = string_type(text.size());
  if (!type.valid()) return ERR_WRITE;
  Id attr = new_attribute(loc, name, type.get());
  if (!attr.valid()) return ERR_WRITE;
  std::string buffer(text);
  return H5Awrite(attr.get(), type.get(), buffer.c_str()) < 0 ? ERR_WRITE : OK;
}

int read_attr_string(hid_t loc, const char* name, std::string& text) {
  Id attr = open_attribute(loc, name);
  if (!attr.valid()) return ERR_NO_ATTRIBUTE;
  Id type(H5Aget_type(attr.get()));
  if (!type.valid()) return ERR_READ;
  return read_string_object(attr.get(), type.get(), true, text);
}

template <class T>
static int write_attr_number(hid_t loc, const char* name, hid_t file_type, hid_t mem_type, T value) {
  Id attr = new_attribute(loc, name, file_type);
  if (!attr.valid()) return ERR_WRITE;
  return H5Awrite(attr.get(), mem_type, &value) < 0 ? ERR_WRITE : OK;
}

template <class T>
static int read_attr_number(hid_t loc, const char* name, H5T_class_t cls, hid_t mem_type, T& value) {
  Id attr = open_attribute(loc, name);
  if (!attr.valid()) return ERR_NO_ATTRIBUTE;
  Id type(H5Aget_type(attr.get()));
  if (!type.valid() || !number_type(type.get(), cls)) return ERR_PROPERTY_TYPE;
  if (object_elements(attr.get(), true) != 1) return ERR_NOT_DATASET;  // one value is read
  T v{};
  if (H5Aread(attr.get(), mem_type, &v) < 0) return ERR_READ;
  value = v;
  return OK;
}

int write_attr_int(hid_t loc, const char* name, int value) {
  return write_attr_number(loc, name, H5T_STD_I32LE, H5T_NATIVE_INT, value);
}
int read_attr_int(hid_t loc, const char* name, int& value) {
  return read_attr_number(loc, name, H5T_INTEGER, H5T_NATIVE_INT, value);
}
int write_attr_float(hid_t loc, const char* name, float value) {
  return write_attr_number(loc, name, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, value);
}
int write_attr_double(hid_t loc, const char* name, double value) {
  return write_attr_number(loc, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, value);
}
int read_attr_double(hid_t loc, const char* name, double& value) {
  return read_attr_number(loc, name, H5T_FLOAT, H5T_NATIVE_DOUBLE, value);
}

}  // namespace detail

using namespace detail;

// ---- Files ------------------------------------------------------------------------------

namespace {

// File access with the strong close degree: closing the file closes every
// object still open in it, so a group left open by a caller goes with its file.
Id strong_close_access() {
  Id fapl(H5Pcreate(H5P_FILE_ACCESS));
  if (fapl.valid()) H5Pset_fclose_degree(fapl.get(), H5F_CLOSE_STRONG);
  return fapl;
}

}  // namespace

int open_file(std::string_view name, bool read_only, hid_t& file_id) {
  initialize();
  const std::string path(name);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return ERR_OPEN_FILE;
  const htri_t is_hdf5 = H5Fis_hdf5(path.c_str());
  if (is_hdf5 == 0) return ERR_NOT_HDF5;
  if (is_hdf5 < 0) return ERR_OPEN_FILE;  // unreadable file
  Id fapl = strong_close_access();
  Id file(H5Fopen(path.c_str(), read_only ? H5F_ACC_RDONLY : H5F_ACC_RDWR, fapl.get()));
  if (!file.valid()) return ERR_OPEN_FILE;
  std::string type;
  if (read_attr_string(file.get(), kFileType, type) != OK || type != "Xmdf") return ERR_NOT_XMDF;
  file_id = file.release();
  return OK;
}

int create_file(std::string_view name, bool overwrite, hid_t& file_id) {
  initialize();
  const std::string path(name);
  if (path.empty()) return ERR_OPEN_FILE;
  Id fapl = strong_close_access();
  Id file(H5Fcreate(path.c_str(), overwrite ? H5F_ACC_TRUNC : H5F_ACC_EXCL, H5P_DEFAULT, fapl.get()));
  if (!file.valid()) return ERR_OPEN_FILE;
  if (write_attr_string(file.get(), kFileType, "Xmdf") != OK ||
      write_attr_float(file.get(), kFileVersion, kFileVersionValue) != OK)
    return ERR_WRITE;
  file_id = file.release();
  return OK;
}

int close_file(hid_t file_id) {
  initialize();
  if (file_id < 0 || H5Iget_type(file_id) != H5I_FILE) return ERR_BAD_ID;
  return H5Fclose(file_id) < 0 ? ERR_CLOSE : OK;
}

int flush_file(hid_t id) {
  initialize();
  if (id < 0) return ERR_BAD_ID;
  return H5Fflush(id, H5F_SCOPE_LOCAL) < 0 ? ERR_WRITE : OK;
}

int end_short_of_data(hid_t file_id, bool& cut) {
  initialize();
  haddr_t end = 0;
  hsize_t size = 0;
  if (H5Fget_eoa(file_id, &end) < 0 || H5Fget_filesize(file_id, &size) < 0) return ERR_READ;
  cut = end < size;
  return OK;
}

int end_after_all_data(hid_t file_id) {
  initialize();
  return H5Fincrement_filesize(file_id, 0) < 0 ? ERR_WRITE : OK;
}

// ---- Groups -----------------------------------------------------------------------------

int open_group(hid_t parent_id, std::string_view path, hid_t& group_id) {
  if (int s = check_location(parent_id); s != OK) return s;
  const std::string p(path);
  if (p == "/") {
    Id root(H5Gopen2(parent_id, "/", H5P_DEFAULT));
    if (!root.valid()) return ERR_NO_GROUP;
    group_id = root.release();
    return OK;
  }
  if (p.empty() || !link_exists(parent_id, p)) return ERR_NO_GROUP;
  Id group(H5Gopen2(parent_id, p.c_str(), H5P_DEFAULT));  // fails silently on a dataset
  if (!group.valid()) return ERR_NO_GROUP;
  group_id = group.release();
  return OK;
}

int create_group(hid_t parent_id, std::string_view path, hid_t& group_id, std::string_view grouptype) {
  if (int s = check_location(parent_id); s != OK) return s;
  const std::string p(path);
  if (p.empty() || p == "/" || link_exists(parent_id, p)) return ERR_CREATE_GROUP;
  // Create the missing groups on the way, each an organising "Generic" group.
  size_t start = (p.front() == '/') ? 1 : 0;
  for (;;) {
    const size_t slash = p.find('/', start);
    if (slash == std::string::npos) break;
    const std::string head = p.substr(0, slash);
    if (slash > start && !link_exists(parent_id, head)) {
      Id g(H5Gcreate2(parent_id, head.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
      if (!g.valid() || write_attr_string(g.get(), kGrouptype, "Generic") != OK) return ERR_CREATE_GROUP;
    }
    start = slash + 1;
  }
  Id group(H5Gcreate2(parent_id, p.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
  if (!group.valid()) return ERR_CREATE_GROUP;
  if (write_attr_string(group.get(), kGrouptype, grouptype) != OK) return ERR_WRITE;
  group_id = group.release();
  return OK;
}

int close_group(hid_t group_id) {
  initialize();
  if (group_id < 0 || H5Iget_type(group_id) != H5I_GROUP) return ERR_BAD_ID;
  return H5Gclose(group_id) < 0 ? ERR_CLOSE : OK;
}

int group_type(hid_t group_id, std::string& grouptype) {
  if (int s = check_location(group_id); s != OK) return s;
  return read_attr_string(group_id, kGrouptype, grouptype);
}

int create_property_group(hid_t group_id, hid_t& prop_group_id) {
  return create_group(group_id, "PROPERTIES", prop_group_id, "PROPERTIES");
}

int child_names(hid_t group_id, std::vector<std::string>& names) {
  if (int s = check_location(group_id); s != OK) return s;
  names.clear();
  const auto add = [](hid_t, const char* name, const H5L_info_t*, void* data) -> herr_t {
    static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    return 0;
  };
  return H5Literate(group_id, H5_INDEX_NAME, H5_ITER_INC, nullptr, add, &names) < 0 ? ERR_READ : OK;
}

// ---- Properties ---------------------------------------------------------------------------

int property_length(hid_t group_id, std::string_view name, int& count) {
  if (int s = check_location(group_id); s != OK) return s;
  Id dset = open_dataset(group_id, name);
  if (!dset.valid()) return ERR_NO_PROPERTY;
  Id type(H5Dget_type(dset.get()));
  if (!type.valid()) return ERR_READ;
  if (H5Tget_class(type.get()) == H5T_STRING && element_count(dset.get()) == 1) {
    // One string: its length is the number of characters (the projection
    // text is sized so); an array of strings has its extent as length.
    std::string text;
    if (int s = read_string_object(dset.get(), type.get(), false, text); s != OK) return s;
    count = static_cast<int>(text.size());
    return OK;
  }
  const long long n = element_count(dset.get());
  if (n < 0 || n > 0x7fffffff) return ERR_READ;
  count = static_cast<int>(n);
  return OK;
}

int property_stored(hid_t group_id, std::string_view name, bool& stored) {
  if (int s = check_location(group_id); s != OK) return s;
  Id dset = open_dataset(group_id, name);
  if (!dset.valid()) return ERR_NO_PROPERTY;
  stored = all_values_stored(dset.get());
  return OK;
}

namespace {

int read_property(hid_t group_id, std::string_view name, int count, H5T_class_t cls, hid_t mem_type,
                  void* values) {
  if (int s = check_location(group_id); s != OK) return s;
  Id dset = open_dataset(group_id, name);
  if (!dset.valid()) return ERR_NO_PROPERTY;
  Id type(H5Dget_type(dset.get()));
  if (!type.valid() || !number_type(type.get(), cls)) return ERR_PROPERTY_TYPE;
  if (count < 0 || element_count(dset.get()) != count) return ERR_NOT_DATASET;
  if (count == 0) return OK;
  return H5Dread(dset.get(), mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0 ? ERR_READ : OK;
}

int write_property(hid_t group_id, std::string_view name, int count, hid_t file_type, hid_t mem_type,
                   const void* values, int compression) {
  if (int s = check_location(group_id); s != OK) return s;
  const std::string n(name);
  if (n.empty() || count < 0 || (count > 0 && values == nullptr)) return ERR_WRITE;
  if (link_exists(group_id, n) && H5Ldelete(group_id, n.c_str(), H5P_DEFAULT) < 0) return ERR_WRITE;
  const hsize_t dims[1] = {static_cast<hsize_t>(count)};
  Id space(H5Screate_simple(1, dims, nullptr));
  Id dcpl(H5Pcreate(H5P_DATASET_CREATE));
  if (!space.valid() || !dcpl.valid()) return ERR_WRITE;
  if (compression >= 0 && count > 0) {
    if (H5Pset_chunk(dcpl.get(), 1, dims) < 0 || H5Pset_deflate(dcpl.get(), std::min(compression, 9)) < 0)
      return ERR_WRITE;
  }
  Id dset(H5Dcreate2(group_id, n.c_str(), file_type, space.get(), H5P_DEFAULT, dcpl.get(), H5P_DEFAULT));
  if (!dset.valid()) return ERR_WRITE;
  if (count == 0) return OK;
  if (H5Dwrite(dset.get(), mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0) return ERR_WRITE;
  // A small write waits in the dataset's buffer (or chunk) until the close.
  return dset.close() == OK ? OK : ERR_WRITE;
}

}  // namespace

int read_property_float(hid_t group_id, std::string_view name, int count, float* values) {
  return read_property(group_id, name, count, H5T_FLOAT, H5T_NATIVE_FLOAT, values);
}
int read_property_int(hid_t group_id, std::string_view name, int count, int* values) {
  return read_property(group_id, name, count, H5T_INTEGER, H5T_NATIVE_INT, values);
}
int read_property_double(hid_t group_id, std::string_view name, int count, double* values) {
  return read_property(group_id, name, count, H5T_FLOAT, H5T_NATIVE_DOUBLE, values);
}

int read_property_string(hid_t group_id, std::string_view name, std::string& text) {
  if (int s = check_location(group_id); s != OK) return s;
  Id dset = open_dataset(group_id, name);
  if (!dset.valid()) return ERR_NO_PROPERTY;
  Id type(H5Dget_type(dset.get()));
  if (!type.valid()) return ERR_READ;
  if (element_count(dset.get()) != 1) return ERR_NOT_DATASET;
  return read_string_object(dset.get(), type.get(), false, text);
}

int write_property_float(hid_t group_id, std::string_view name, int count, const float* values,
                         int compression) {
  return write_property(group_id, name, count, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, values, compression);
}
int write_property_int(hid_t group_id, std::string_view name, int count, const int* values, int compression) {
  return write_property(group_id, name, count, H5T_STD_I32LE, H5T_NATIVE_INT, values, compression);
}
int write_property_double(hid_t group_id, std::string_view name, int count, const double* values,
                          int compression) {
  return write_property(group_id, name, count, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, values, compression);
}

int write_property_string(hid_t group_id, std::string_view name, std::string_view text) {
  // One fixed-length, null-terminated string in a dataset of extent 1.
  if (int s = check_location(group_id); s != OK) return s;
  Id type = string_type(text.size());
  if (!type.valid()) return ERR_WRITE;
  const std::string buffer(text);
  return write_property(group_id, name, 1, type.get(), type.get(), buffer.c_str(), -1);
}

// ---- Sizes a damaged file claims --------------------------------------------------------------

int stored_shape(hid_t loc, std::string_view name, StoredShape& shape) {
  if (int s = check_location(loc); s != OK) return s;
  const std::string n(name);
  if (n.empty() || H5Lexists(loc, n.c_str(), H5P_DEFAULT) <= 0) return ERR_NO_PROPERTY;
  Id dset(H5Dopen2(loc, n.c_str(), H5P_DEFAULT));
  if (!dset.valid()) return ERR_READ;
  Id space(H5Dget_space(dset.get()));
  Id type(H5Dget_type(dset.get()));
  if (!space.valid() || !type.valid() || H5Tget_size(type.get()) == 0) return ERR_READ;
  const hssize_t elements = H5Sget_simple_extent_npoints(space.get());
  const long long chunks = chunks_needed(dset.get());
  hsize_t length = 0;
  if (elements < 0 || chunks < 0 || !file_length(dset.get(), length)) return ERR_READ;
  StoredShape s;
  s.elements = static_cast<long long>(elements);
  s.bounded = read_expansion(dset.get()) != 0;
  s.fits = claim_fits(dset.get(), false, s.claimed);
  s.decodable = filters_decodable(dset.get());
  s.chunks = chunks;
  s.chunks_fit = static_cast<unsigned long long>(chunks) <= length / 8;
  shape = s;
  return OK;
}

int attribute_claim(hid_t loc, const char* name, unsigned long long& claimed) {
  if (int s = check_location(loc); s != OK) return s;
  Id attr = open_attribute(loc, name);
  unsigned long long bytes = 0;
  if (!attr.valid() || claim_fits(attr.get(), true, bytes)) return OK;
  claimed = bytes;
  return ERR_SIZE;
}

// ---- Coordinates ------------------------------------------------------------------------

namespace {
constexpr const char* kCoordinates = "Coordinates";
constexpr const char* kWkt = "WKT";
}  // namespace

int open_coordinate_group(hid_t group_id, hid_t& coord_id) {
  return open_group(group_id, kCoordinates, coord_id);
}

int create_coordinate_group(hid_t group_id, hid_t& coord_id) {
  return create_group(group_id, kCoordinates, coord_id, "Coordinates");
}

int read_coordinate_codes(hid_t coord_id, int& horizontal_units, int& vertical_units, int& vertical_datum,
                          int& version) {
  int status = OK;
  auto read_one = [&](const char* name, int& code) {
    int value = 0;
    const int s = read_property_int(coord_id, name, 1, &value);
    if (s == OK)
      code = value;
    else if (status == OK)
      status = s;
  };
  read_one("HorizontalUnits", horizontal_units);
  read_one("VerticalUnits", vertical_units);
  read_one("VerticalDatum", vertical_datum);
  read_one("Version", version);
  return status;
}

int write_coordinate_codes(hid_t coord_id, int horizontal_units, int vertical_units, int vertical_datum,
                           int version) {
  for (auto [name, code] : {std::pair{"HorizontalUnits", horizontal_units}, std::pair{"VerticalUnits", vertical_units},
                            std::pair{"VerticalDatum", vertical_datum}, std::pair{"Version", version}}) {
    if (int s = write_property_int(coord_id, name, 1, &code); s != OK) return s;
  }
  return OK;
}

int wkt_length(hid_t coord_id, int& length) { return property_length(coord_id, kWkt, length); }

int read_wkt(hid_t coord_id, std::string& wkt) {
  std::string text;
  if (int s = read_property_string(coord_id, kWkt, text); s != OK) return s;
  if (text.size() > 1000) text.resize(1000);  // the model holds at most 1000 characters
  wkt = text;
  return OK;
}

int write_wkt(hid_t coord_id, std::string_view wkt) { return write_property_string(coord_id, kWkt, wkt); }

// ---- Calendar ------------------------------------------------------------------------------------

int calendar_to_julian(int era, int year, int month, int day, int hour, int minute, int second,
                       double& julian) {
  if (era != 0 || year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59)
    return ERR_CALENDAR;
  // A day beyond the end of its month (30 February, 31 April) would slide
  // silently into the next month; the ten days dropped in October 1582 never
  // existed. Leap years: every fourth year in the Julian calendar, less the
  // century years not divisible by 400 in the Gregorian one.
  const bool after_reform = year > 1582 || (year == 1582 && month > 10);
  const bool leap = year % 4 == 0 && (!after_reform || year % 100 != 0 || year % 400 == 0);
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kMonthDays[month - 1] + ((month == 2 && leap) ? 1 : 0)) return ERR_CALENDAR;
  if (year == 1582 && month == 10 && day > 4 && day < 15) return ERR_CALENDAR;
  // Julian day number of the date at noon (the astronomers' day starts at
  // noon, hence the 0.5 below); the Gregorian correction b applies from 15
  // October 1582, when the Gregorian calendar replaced the Julian one.
  int y = year, m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const bool gregorian = (year > 1582) || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
  int b = 0;
  if (gregorian) {
    const int a = y / 100;
    b = 2 - a + a / 4;
  }
  const double day_number = std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + day + b - 1524.5;
  julian = day_number + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return OK;
}

}  // namespace xmdf
