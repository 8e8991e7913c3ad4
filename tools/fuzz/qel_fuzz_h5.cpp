// The HDF5 side of the bad-input sweep (tools/fuzz/sweep.py): writes the
// small XMDF files of the seed cases through the model's own XMDF layer and
// the tests' file writers, lists what a file holds and overwrites single
// values of datasets and attributes, so that the sweep can mutate restart
// groups, grids and series without an HDF5 module for Python.
//
//   qel_fuzz_h5 grid FILE NI NJ DX DEPTH            a Cartesian grid group "MyGrid"
//   qel_fuzz_h5 groups FILE SPEC...                 groups of properties, SPEC is
//        GROUP:NAME=v,v,...;NAME=v,... (a property named Cells is written as integers)
//   qel_fuzz_h5 dataset FILE PATH KIND N T0,T1,.. V0,V1,..
//        a scalar (KIND 1) or vector (KIND 2) dataset of N points, step k all V_k
//   qel_fuzz_h5 beach DIR NI NJ DX DEPTH0 DEPTH1 HS TP NFREQ NDIR OPTIONS
//        the wave-only beach case (case.sim and its inputs) into DIR
//   qel_fuzz_h5 list FILE                           one line per dataset and attribute:
//        D|A <tab> target <tab> int|float|string <tab> number of values
//   qel_fuzz_h5 set FILE TARGET INDEX VALUE         overwrite one value (TARGET is
//        a dataset path or PATH@ATTRIBUTE; INDEX counts from 0; for a string
//        the whole text is replaced, cut or padded to its stored size)
//   qel_fuzz_h5 remove FILE PATH                    unlink one dataset or group
//
// Exit status 0 on success, 2 on a bad request or a failed HDF5 call.
#include <hdf5.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "io/xmdf.h"
#include "support/wave_cases.h"
#include "support/xmdf_fixture.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "qel_fuzz_h5: " << what << "\n";
  std::exit(2);
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// strtod takes nan, inf and every edge value the sweep writes.
double number(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) fail("not a number: " + text);
  return v;
}

std::vector<double> numbers(const std::string& text) {
  std::vector<double> values;
  for (const std::string& p : split(text, ',')) values.push_back(number(p));
  return values;
}

int write_groups(const std::string& file, const std::vector<std::string>& specs) {
  hid_t fid = -1;
  if (xmdf::create_file(file, true, fid) < 0) fail("cannot create " + file);
  for (const std::string& spec : specs) {
    const size_t colon = spec.find(':');
    if (colon == std::string::npos) fail("group spec without ':': " + spec);
    hid_t gid = -1;
    if (xmdf::create_group(fid, spec.substr(0, colon), gid) < 0) fail("cannot create group " + spec);
    for (const std::string& prop : split(spec.substr(colon + 1), ';')) {
      const size_t eq = prop.find('=');
      if (eq == std::string::npos) fail("property without '=': " + prop);
      const std::string name = prop.substr(0, eq);
      const std::vector<double> values = numbers(prop.substr(eq + 1));
      const int n = static_cast<int>(values.size());
      if (name == "Cells") {
        std::vector<int> ints(values.begin(), values.end());
        if (xmdf::write_property_int(gid, name, n, ints.data()) < 0) fail("cannot write " + name);
      } else {
        std::vector<float> floats(values.begin(), values.end());
        if (xmdf::write_property_float(gid, name, n, floats.data()) < 0) fail("cannot write " + name);
      }
    }
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
  return 0;
}

struct Listing {
  std::vector<std::string> lines;
};

const char* class_name(hid_t type) {
  switch (H5Tget_class(type)) {
    case H5T_INTEGER:
      return "int";
    case H5T_FLOAT:
      return "float";
    case H5T_STRING:
      return "string";
    default:
      return nullptr;
  }
}

herr_t list_attribute(hid_t loc, const char* name, const H5A_info_t*, void* data) {
  auto* pair = static_cast<std::pair<Listing*, std::string>*>(data);
  const hid_t attr = H5Aopen(loc, name, H5P_DEFAULT);
  if (attr < 0) return 0;
  const hid_t type = H5Aget_type(attr), space = H5Aget_space(attr);
  const char* cls = class_name(type);
  if (cls) {
    hssize_t n = H5Sget_simple_extent_npoints(space);
    if (H5Tget_class(type) == H5T_STRING) n = static_cast<hssize_t>(H5Tget_size(type));
    pair->first->lines.push_back(std::string("A\t") + pair->second + "@" + name + "\t" + cls + "\t" +
                                 std::to_string(n));
  }
  H5Sclose(space);
  H5Tclose(type);
  H5Aclose(attr);
  return 0;
}

herr_t list_object(hid_t root, const char* name, const H5O_info_t* info, void* data) {
  auto* listing = static_cast<Listing*>(data);
  const std::string path = std::string("/") + (std::strcmp(name, ".") == 0 ? "" : name);
  const hid_t obj = H5Oopen(root, name, H5P_DEFAULT);
  if (obj < 0) return 0;
  if (info->type == H5O_TYPE_DATASET) {
    const hid_t type = H5Dget_type(obj), space = H5Dget_space(obj);
    const char* cls = class_name(type);
    if (cls) {
      hssize_t n = H5Sget_simple_extent_npoints(space);
      if (H5Tget_class(type) == H5T_STRING) n = static_cast<hssize_t>(H5Tget_size(type));
      listing->lines.push_back("D\t" + path + "\t" + cls + "\t" + std::to_string(n));
    }
    H5Sclose(space);
    H5Tclose(type);
  }
  std::pair<Listing*, std::string> pair{listing, path == "/" ? "" : path};
  hsize_t idx = 0;
  H5Aiterate2(obj, H5_INDEX_NAME, H5_ITER_INC, &idx, list_attribute, &pair);
  H5Oclose(obj);
  return 0;
}

int list_file(const std::string& file) {
  const hid_t fid = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (fid < 0) fail("cannot open " + file);
  Listing listing;
  H5Ovisit2(fid, H5_INDEX_NAME, H5_ITER_INC, list_object, &listing, H5O_INFO_BASIC);
  H5Fclose(fid);
  for (const std::string& line : listing.lines) std::cout << line << "\n";
  return 0;
}

// Reads all values of a dataset or attribute as doubles or int64, changes
// one, writes them back in the stored type.
int set_value(const std::string& file, const std::string& target, long index, const std::string& value) {
  const hid_t fid = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (fid < 0) fail("cannot open " + file);
  const size_t at = target.find('@');
  const bool attribute = at != std::string::npos;
  const std::string path = attribute ? target.substr(0, at) : target;
  hid_t obj = -1, type = -1, space = -1;
  if (attribute) {
    obj = H5Aopen_by_name(fid, path.empty() ? "/" : path.c_str(), target.substr(at + 1).c_str(), H5P_DEFAULT,
                          H5P_DEFAULT);
    if (obj < 0) fail("no attribute " + target);
    type = H5Aget_type(obj);
    space = H5Aget_space(obj);
  } else {
    obj = H5Dopen2(fid, path.c_str(), H5P_DEFAULT);
    if (obj < 0) fail("no dataset " + target);
    type = H5Dget_type(obj);
    space = H5Dget_space(obj);
  }
  auto read = [&](hid_t mem, void* buf) {
    return attribute ? H5Aread(obj, mem, buf) : H5Dread(obj, mem, H5S_ALL, H5S_ALL, H5P_DEFAULT, buf);
  };
  auto write = [&](hid_t mem, const void* buf) {
    return attribute ? H5Awrite(obj, mem, buf) : H5Dwrite(obj, mem, H5S_ALL, H5S_ALL, H5P_DEFAULT, buf);
  };
  const H5T_class_t cls = H5Tget_class(type);
  const hssize_t n = H5Sget_simple_extent_npoints(space);
  herr_t status = -1;
  if (cls == H5T_STRING) {
    if (H5Tis_variable_str(type) > 0) fail("variable-length string: " + target);
    const size_t size = H5Tget_size(type);
    std::vector<char> buf(size * static_cast<size_t>(n), '\0');
    if (read(type, buf.data()) < 0) fail("cannot read " + target);
    const size_t k = static_cast<size_t>(index % n);
    std::memset(buf.data() + k * size, 0, size);
    std::memcpy(buf.data() + k * size, value.data(), std::min(size, value.size()));
    status = write(type, buf.data());
  } else if (cls == H5T_INTEGER) {
    std::vector<long long> buf(static_cast<size_t>(n));
    if (read(H5T_NATIVE_LLONG, buf.data()) < 0) fail("cannot read " + target);
    buf[static_cast<size_t>(index % n)] = static_cast<long long>(number(value));
    // Values beyond the stored type wrap as the file's integer would.
    status = write(H5T_NATIVE_LLONG, buf.data());
  } else if (cls == H5T_FLOAT) {
    std::vector<double> buf(static_cast<size_t>(n));
    if (read(H5T_NATIVE_DOUBLE, buf.data()) < 0) fail("cannot read " + target);
    buf[static_cast<size_t>(index % n)] = number(value);
    // A value beyond a float file's range is converted as HDF5 converts it.
    status = write(H5T_NATIVE_DOUBLE, buf.data());
  } else {
    fail("not a number or string: " + target);
  }
  if (status < 0) fail("cannot write " + target);
  H5Sclose(space);
  H5Tclose(type);
  attribute ? H5Aclose(obj) : H5Dclose(obj);
  H5Fclose(fid);
  return 0;
}

// Unlinks the object at `path`: a file without it, as an older writer or a
// damaged file leaves one.
int remove_object(const std::string& file, const std::string& path) {
  const hid_t fid = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (fid < 0) fail("cannot open " + file);
  if (H5Ldelete(fid, path.c_str(), H5P_DEFAULT) < 0) fail("cannot remove " + path);
  H5Fclose(fid);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) fail("no command");
  xmdf::initialize();
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const std::string& cmd = args[0];
  try {
    if (cmd == "grid" && args.size() == 6) {
      const float depth = static_cast<float>(number(args[5]));
      qel::test::write_grid_file(args[1], qel::test::uniform_grid(std::stoi(args[2]), std::stoi(args[3]),
                                                                   static_cast<float>(number(args[4])),
                                                                   static_cast<float>(number(args[4])),
                                                                   [=](int, int) { return depth; }));
      return 0;
    }
    if (cmd == "groups" && args.size() >= 3) return write_groups(args[1], {args.begin() + 2, args.end()});
    if (cmd == "dataset" && args.size() == 7) {
      const int kind = std::stoi(args[3]);
      const size_t n = static_cast<size_t>(std::stoi(args[4]));
      const std::vector<double> times = numbers(args[5]), values = numbers(args[6]);
      std::vector<std::vector<float>> steps;
      for (double v : values) steps.emplace_back(n * static_cast<size_t>(kind), static_cast<float>(v));
      qel::test::write_dataset(args[1], kind == 1 ? qel::test::scalar_dataset(args[2], times, steps)
                                                  : qel::test::vector_dataset(args[2], times, steps));
      return 0;
    }
    if (cmd == "beach" && args.size() == 12) {
      qel::test::BeachCase beach;
      beach.ni = std::stoi(args[2]);
      beach.nj = std::stoi(args[3]);
      beach.dx = static_cast<float>(number(args[4]));
      beach.depth_offshore = static_cast<float>(number(args[5]));
      beach.depth_shore = static_cast<float>(number(args[6]));
      beach.hs = static_cast<float>(number(args[7]));
      beach.tp = static_cast<float>(number(args[8]));
      beach.nfreq = std::stoi(args[9]);
      beach.ndir = std::stoi(args[10]);
      beach.options = args[11] + "\n";
      std::string dir = args[1];
      if (dir.back() != '/') dir += '/';
      qel::test::write_beach_case(dir, beach);
      return 0;
    }
    if (cmd == "list" && args.size() == 2) return list_file(args[1]);
    if (cmd == "remove" && args.size() == 3) return remove_object(args[1], args[2]);
    if (cmd == "set" && args.size() == 5) return set_value(args[1], args[2], std::stol(args[3]), args[4]);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  fail("bad request: " + cmd);
}
