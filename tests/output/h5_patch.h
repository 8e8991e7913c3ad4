// Damages one byte of the header of an object of an HDF5 file, as a flipped
// bit on a disk does: the size of an attribute's type, the rank of its
// dataspace, the top byte of a dataset's extent. The byte is found by
// walking the object's header messages (version 1 headers, as the library
// writes them by default, continuation blocks included), then written in
// place with the file closed. Test helper: throws std::runtime_error when
// the object or message is not where the walk looks.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel::test::h5 {

// Where one message of an object header lies in the file.
struct HeaderMessage {
  int type = 0;
  std::uint64_t data = 0;  // file offset of the message's data
  std::uint32_t size = 0;
};

inline std::vector<unsigned char> file_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file offset of the header of the object at `path`.
inline std::uint64_t object_header(const std::string& file, const std::string& path) {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) throw std::runtime_error("open " + file);
  H5O_info_t info;
  const herr_t status = H5Oget_info_by_name2(f, path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT);
  H5Fclose(f);
  if (status < 0) throw std::runtime_error("no object " + path);
  return info.addr;
}

// The messages of the version 1 object header at `address`.
inline std::vector<HeaderMessage> header_messages(const std::vector<unsigned char>& bytes, std::uint64_t address) {
  const auto u16 = [&](std::uint64_t at) { return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8); };
  const auto u64 = [&](std::uint64_t at) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = v << 8 | bytes.at(at + static_cast<std::uint64_t>(k));
    return v;
  };
  if (bytes.at(address) != 1) throw std::runtime_error("not a version 1 object header");
  const std::uint32_t count = u16(address + 2);
  const std::uint64_t size = u64(address + 8) & 0xffffffffu;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks = {{address + 16, size}};
  std::vector<HeaderMessage> messages;
  for (size_t b = 0; b < blocks.size() && messages.size() < count; ++b) {
    for (std::uint64_t at = blocks[b].first; at < blocks[b].first + blocks[b].second && messages.size() < count;) {
      const HeaderMessage m{static_cast<int>(u16(at)), at + 8, u16(at + 2)};
      messages.push_back(m);
      if (m.type == 0x10) blocks.push_back({u64(m.data), u64(m.data + 8)});  // continuation
      at += 8 + m.size;
    }
  }
  return messages;
}

// File offsets of the datatype and the dataspace of attribute `name` of the
// object at `path` (attribute messages of version 1, 2 or 3).
struct AttributeBytes {
  std::uint64_t type = 0, space = 0;
};
inline AttributeBytes attribute_bytes(const std::string& file, const std::string& path, const std::string& name) {
  const std::vector<unsigned char> bytes = file_bytes(file);
  for (const HeaderMessage& m : header_messages(bytes, object_header(file, path))) {
    if (m.type != 0x0c) continue;
    const int version = bytes.at(m.data);
    const std::uint32_t name_size = bytes.at(m.data + 2) | bytes.at(m.data + 3) << 8;
    const std::uint32_t type_size = bytes.at(m.data + 4) | bytes.at(m.data + 5) << 8;
    const auto padded = [&](std::uint32_t n) { return version == 1 ? (n + 7) / 8 * 8 : n; };
    const std::uint64_t at = m.data + (version == 3 ? 9 : 8);
    if (std::string(reinterpret_cast<const char*>(&bytes.at(at))) != name) continue;
    const std::uint64_t type = at + padded(name_size);
    return {type, type + padded(type_size)};
  }
  throw std::runtime_error("no attribute " + name + " of " + path);
}

// File offset of the first extent of the dataspace of the dataset at `path`.
inline std::uint64_t first_extent(const std::string& file, const std::string& path) {
  const std::vector<unsigned char> bytes = file_bytes(file);
  for (const HeaderMessage& m : header_messages(bytes, object_header(file, path)))
    if (m.type == 0x01) return m.data + (bytes.at(m.data) == 1 ? 8 : 4);
  throw std::runtime_error("no dataspace of " + path);
}

inline void patch_byte(const std::string& file, std::uint64_t at, unsigned char value) {
  std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(static_cast<std::streamoff>(at));
  io.put(static_cast<char>(value));
  if (!io) throw std::runtime_error("patch " + file);
}

}  // namespace qel::test::h5
