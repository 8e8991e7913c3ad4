// Reads back what the output writers put into an HDF5 file with plain HDF5
// calls, independently of the model's XMDF layer. Every reader opens and
// closes the file itself and throws std::runtime_error on failure.
#pragma once

#include <hdf5.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel::test::h5 {

class Handle {
 public:
  explicit Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {
    if (id_ < 0) throw std::runtime_error("HDF5 open failed");
  }
  ~Handle() { close_(id_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  hid_t get() const { return id_; }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

inline Handle open_file(const std::string& file) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  return Handle(H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
}

// The extents of a dataset.
inline std::vector<hsize_t> dims(const std::string& file, const std::string& path) {
  Handle f = open_file(file);
  Handle d(H5Dopen2(f.get(), path.c_str(), H5P_DEFAULT), H5Dclose);
  Handle s(H5Dget_space(d.get()), H5Sclose);
  std::vector<hsize_t> out(static_cast<size_t>(H5Sget_simple_extent_ndims(s.get())));
  H5Sget_simple_extent_dims(s.get(), out.data(), nullptr);
  return out;
}

template <class T>
std::vector<T> values(const std::string& file, const std::string& path) {
  Handle f = open_file(file);
  Handle d(H5Dopen2(f.get(), path.c_str(), H5P_DEFAULT), H5Dclose);
  Handle s(H5Dget_space(d.get()), H5Sclose);
  const hssize_t n = H5Sget_simple_extent_npoints(s.get());
  std::vector<T> out(static_cast<size_t>(n));
  const hid_t type = std::is_same_v<T, double> ? H5T_NATIVE_DOUBLE : std::is_same_v<T, float> ? H5T_NATIVE_FLOAT
                                                                                                : H5T_NATIVE_INT;
  if (n > 0 && H5Dread(d.get(), type, H5S_ALL, H5S_ALL, H5P_DEFAULT, out.data()) < 0)
    throw std::runtime_error("read " + path);
  return out;
}

inline bool exists(const std::string& file, std::string path) {
  Handle f = open_file(file);
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  size_t end = 0;
  while (end != std::string::npos) {
    end = path.find('/', end + 1);
    const std::string head = path.substr(0, end);
    if (H5Lexists(f.get(), head.c_str(), H5P_DEFAULT) <= 0) return false;
  }
  return true;
}

// Every dataset of numbers in the file (integers or reals, read as double),
// by path: two runs that wrote the same values hold the same map.
inline std::map<std::string, std::vector<double>> numeric_datasets(const std::string& file) {
  std::vector<std::string> paths;
  {
    Handle f = open_file(file);
    const auto visit = [](hid_t, const char* name, const H5O_info_t* info, void* data) -> herr_t {
      if (info->type == H5O_TYPE_DATASET) static_cast<std::vector<std::string>*>(data)->push_back(name);
      return 0;
    };
    H5Ovisit2(f.get(), H5_INDEX_NAME, H5_ITER_INC, visit, &paths, H5O_INFO_BASIC);
  }
  std::map<std::string, std::vector<double>> out;
  for (const std::string& path : paths) {
    Handle f = open_file(file);
    Handle d(H5Dopen2(f.get(), path.c_str(), H5P_DEFAULT), H5Dclose);
    Handle t(H5Dget_type(d.get()), H5Tclose);
    const H5T_class_t cls = H5Tget_class(t.get());
    if (cls == H5T_INTEGER || cls == H5T_FLOAT) out[path] = values<double>(file, path);
  }
  return out;
}

// The names of the members of the group at `path`, in name order.
inline std::vector<std::string> children(const std::string& file, const std::string& path) {
  Handle f = open_file(file);
  Handle g(H5Gopen2(f.get(), path.c_str(), H5P_DEFAULT), H5Gclose);
  H5G_info_t info;
  H5Gget_info(g.get(), &info);
  std::vector<std::string> names;
  for (hsize_t k = 0; k < info.nlinks; ++k) {
    char name[256] = {};
    H5Lget_name_by_idx(g.get(), ".", H5_INDEX_NAME, H5_ITER_INC, k, name, sizeof(name), H5P_DEFAULT);
    names.emplace_back(name);
  }
  return names;
}

// An attribute of the object at `path` ("/" for the root group).
inline std::string attr_string(const std::string& file, const std::string& path, const std::string& name) {
  Handle f = open_file(file);
  Handle a(H5Aopen_by_name(f.get(), path.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  Handle t(H5Aget_type(a.get()), H5Tclose);
  const size_t size = H5Tget_size(t.get());
  std::string text(size, '\0');
  Handle mt(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_size(mt.get(), size);
  if (H5Aread(a.get(), mt.get(), text.data()) < 0) throw std::runtime_error("attribute " + name);
  return text.substr(0, text.find('\0'));
}

template <class T>
T attr(const std::string& file, const std::string& path, const std::string& name) {
  Handle f = open_file(file);
  Handle a(H5Aopen_by_name(f.get(), path.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
  T value{};
  const hid_t type = std::is_same_v<T, double> ? H5T_NATIVE_DOUBLE : std::is_same_v<T, float> ? H5T_NATIVE_FLOAT
                                                                                                : H5T_NATIVE_INT;
  if (H5Aread(a.get(), type, &value) < 0) throw std::runtime_error("attribute " + name);
  return value;
}

// The deflate level of a chunked dataset, -1 without the deflate filter.
inline int deflate_level(const std::string& file, const std::string& path) {
  Handle f = open_file(file);
  Handle d(H5Dopen2(f.get(), path.c_str(), H5P_DEFAULT), H5Dclose);
  Handle p(H5Dget_create_plist(d.get()), H5Pclose);
  for (int k = 0; k < H5Pget_nfilters(p.get()); ++k) {
    unsigned flags = 0, values[4] = {0, 0, 0, 0};
    size_t nvalues = 4;
    if (H5Pget_filter2(p.get(), static_cast<unsigned>(k), &flags, &nvalues, values, 0, nullptr, nullptr) ==
        H5Z_FILTER_DEFLATE)
      return static_cast<int>(values[0]);
  }
  return -1;
}

// No HDF5 object of any file is open.
inline ssize_t open_objects() { return H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL); }

}  // namespace qel::test::h5
