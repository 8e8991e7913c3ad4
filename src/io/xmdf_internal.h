// xmdf_internal.h - helpers shared by the files of the XMDF layer
// (attributes, property datasets, type checks). Not for use outside src/io/xmdf*.cpp.
#pragma once

#include <hdf5.h>

#include <string>
#include <string_view>

#include "io/xmdf.h"

namespace xmdf::detail {

// Attributes on a group (or the root group of a file). A write replaces an
// attribute of the same name. Reads return ERR_NO_ATTRIBUTE when it is absent.
int write_attr_string(hid_t loc, const char* name, std::string_view text);
int read_attr_string(hid_t loc, const char* name, std::string& text);
int write_attr_int(hid_t loc, const char* name, int value);
int read_attr_int(hid_t loc, const char* name, int& value);
int write_attr_float(hid_t loc, const char* name, float value);
int write_attr_double(hid_t loc, const char* name, double value);
int read_attr_double(hid_t loc, const char* name, double& value);

// True when `name` is a link directly (or by path) below `loc` that resolves.
bool link_exists(hid_t loc, std::string_view path);

// Opens an HDF5 dataset below `loc`; an invalid Id when absent.
Id open_dataset(hid_t loc, std::string_view name);

// Number of elements of an open HDF5 dataset, or -1.
long long element_count(hid_t dset);

// True when the file holds every value of an open HDF5 dataset: a chunked
// dataset with chunks never written, or a contiguous one never written, reads
// back as fill values, which are no data. False also when it cannot be told.
bool all_values_stored(hid_t dset);

// True when the stored type `type` is a number of class `cls` (H5T_FLOAT or
// H5T_INTEGER) of a size a number has: a float of 4 or 8 bytes, an integer
// of 1 to 8. A type whose size field was damaged (one flipped byte can make
// a float claim 2 GiB a value) would have the library convert every value at
// that size before anything else is checked.
bool number_type(hid_t type, H5T_class_t cls);

// Checks that `id` is an open group or file (ERR_BAD_ID otherwise).
int check_location(hid_t id);

}  // namespace xmdf::detail
