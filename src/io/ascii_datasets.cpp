// ascii_datasets.cpp - the readers of ASCII dataset files.
//
// A block is read into a working copy whose step lists grow as steps are read
// (so nothing is allocated from a count the file has not yet backed with
// values) and becomes the list's new last record when its ENDDS is reached.
#include "io/ascii_datasets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/card_values.h"
#include "base/text_list.h"

using qel::text::free_line;
using qel::text::iostat;
using qel::text::LineFile;
using qel::text::ListCursor;
using qel::text::ListStatus;
using qel::text::read_ok;

namespace {

constexpr int name_length = 50;       // NAME text
constexpr int units_length = 10;      // TIMEUNITS text

void cut(std::string& text, int length) {
  if (text.size() > static_cast<std::size_t>(length)) text.resize(static_cast<std::size_t>(length));
}

// The card word of the next line (blank lines are passed over): its first
// item, cut to 37 characters. False at the end of the file.
bool read_card(LineFile& in, std::string& card) {
  card.clear();
  if (!read_ok(qel::text::read_list(in, card))) return false;
  cut(card, qel::card_word_length);
  return true;
}

// The value of the card just read: the second item of the card's own line.
template <class T>
bool read_card_value(LineFile& in, T& value) {
  in.backspace();
  ListCursor cursor(in);
  cursor.hold_record();
  std::string card;
  return read_ok(cursor.read(card)) && read_ok(cursor.read(value));
}

// A block as it is read. Step values are kept in file order: for each step,
// for each data point, its ncomp components.
struct Block {
  std::string name;
  int objtype = 0;
  int nd = 0;
  int nc = 0;
  int ntimes = 0;
  bool has_reftime = false;
  double reftime = -1.0;
  int istat = 0;
  std::string timeunits = "seconds";
  std::vector<float> times;
  bool has_flags = false;   // a step carried status flags
  std::vector<int> flags;   // nd per step once has_flags
  std::vector<float> values;
};

// Reads cards up to and including ENDDS. `failure` is the first line of the
// message of a failed read; its second line is the dataset's name so far,
// then the file and the last line read.
void read_block(LineFile& in, int ncomp, Block& b, std::string_view failure) {
  const std::string file_line = "  File: " + in.name();
  auto fail = [&]() { DIAG_ERROR(failure, b.name, file_line, "  Line: " + qel::text::free_field(in.line_number())); };
  std::string card;
  for (;;) {
    if (!read_card(in, card)) fail();
    if (card == "ENDDS") return;

    if (card == "OBJTYPE") {
      if (!read_card_value(in, b.objtype)) fail();
    } else if (card == "ND") {
      int nd = 0;
      if (!read_card_value(in, nd)) fail();
      // nd sizes every step: it cannot be negative, nor change once steps of
      // another size were read.
      if (nd < 0) DIAG_ERROR(failure, b.name, free_line({"  Invalid number of data points ND:", nd}), file_line);
      if (b.ntimes > 0 && nd != b.nd)
        DIAG_ERROR(failure, b.name, free_line({"  ND", nd, " differs from the", b.nd, " points of the steps read"}),
                   file_line);
      b.nd = nd;
    } else if (card == "NC") {
      if (!read_card_value(in, b.nc)) fail();
    } else if (card == "NAME") {
      if (!read_card_value(in, b.name)) fail();
      cut(b.name, name_length);
    } else if (card == "RT_JULIAN") {
      if (!read_card_value(in, b.reftime)) fail();
      b.has_reftime = true;
    } else if (card == "TIMEUNITS") {
      if (!read_card_value(in, b.timeunits)) fail();
      cut(b.timeunits, units_length);
    } else if (card == "TS") {
      // The switch and the time stand on the TS line itself.
      in.backspace();
      int sw = 0;
      float time = 0.0f;
      {
        ListCursor cursor(in);
        cursor.hold_record();
        std::string word;
        if (!read_ok(cursor.read_all(word, sw, time))) fail();
      }
      b.istat = sw;
      ++b.ntimes;
      b.times.push_back(time);
      const std::size_t nd = static_cast<std::size_t>(b.nd);

      // Status flags, in one read over the following lines. Steps read
      // without flags in a dataset that has them count as active (flag 1).
      if (sw == 1) {
        if (!b.has_flags) {
          b.has_flags = true;
          b.flags.assign(nd * static_cast<std::size_t>(b.ntimes - 1), 1);
        }
        ListCursor cursor(in);
        for (std::size_t j = 0; j < nd; ++j) {
          int flag = 0;
          if (!read_ok(cursor.read(flag))) fail();
          b.flags.push_back(flag);
        }
      } else if (b.has_flags) {
        b.flags.insert(b.flags.end(), nd, 1);
      }

      // The step's values, in one read starting on the next line.
      ListCursor cursor(in);
      const std::size_t count = nd * static_cast<std::size_t>(ncomp);
      for (std::size_t k = 0; k < count; ++k) {
        float value = 0.0f;
        if (!read_ok(cursor.read(value))) fail();
        b.values.push_back(value);
      }
    }
    // Any other card word is skipped.
  }
}

// The fields every record kind shares.
template <class Rec>
void copy_header(const Block& b, Rec& rec) {
  rec.name = b.name;
  rec.objtype = b.objtype;
  rec.nd = b.nd;
  rec.nc = b.nc;
  rec.ntimes = b.ntimes;
  rec.has_reftime = b.has_reftime;
  rec.reftime = b.reftime;
  rec.istat = b.istat;
  rec.timeunits = b.timeunits;
  if (b.ntimes > 0) {
    rec.times.allocate(b.ntimes);
    for (int t = 1; t <= b.ntimes; ++t) rec.times(t) = b.times[static_cast<std::size_t>(t - 1)];
  }
  if (b.has_flags) {
    rec.flags.allocate(b.nd, b.ntimes);
    std::copy(b.flags.begin(), b.flags.end(), rec.flags.data());
  }
}

// values(nd, ncomp, ntimes) from the file order (components of a point together).
void copy_values(const Block& b, int ncomp, qel::Array3<float>& values) {
  if (b.ntimes == 0) return;
  values.allocate(b.nd, ncomp, b.ntimes);
  std::size_t k = 0;
  for (int t = 1; t <= b.ntimes; ++t)
    for (int j = 1; j <= b.nd; ++j)
      for (int c = 1; c <= ncomp; ++c) values(j, c, t) = b.values[k++];
}

// A new last record of the list, with the defaults of a fresh record.
template <class Rec>
Rec& grow(int& n, qel::Array1<Rec>& list) {
  list.resize_keep(n + 1);
  ++n;
  list(n) = Rec{};
  return list(n);
}

template <class Rec>
void start_list(int& n, qel::Array1<Rec>& list) {
  n = 0;
  list.deallocate();
}

// A file that does not exist ends the run before anything is read.
void open_dataset_file(LineFile& in, std::string_view file_name) {
  const std::string file(qel::trim_right(file_name));
  if (!qel::file_exists(file) || !in.open(file)) DIAG_ERROR(free_line({"Could not find file: ", file}));
}

}  // namespace

void READ_ASCII_SCALAR_BLOCK(LineFile& in, int& nscal, qel::Array1<ascii_dataset_rec>& scalars) {
  ascii_dataset_rec& rec = grow(nscal, scalars);
  Block b;
  read_block(in, 1, b, "Problem reading scalar dataset: ");
  copy_header(b, rec);
  if (b.ntimes > 0) {
    rec.values.allocate(b.nd, b.ntimes);
    std::copy(b.values.begin(), b.values.end(), rec.values.data());
  }
}

void READ_ASCII_VECTOR_BLOCK(LineFile& in, int& nvec, qel::Array1<ascii_vec_dataset_rec>& vectors) {
  ascii_vec_dataset_rec& rec = grow(nvec, vectors);
  Block b;
  read_block(in, 2, b, "Problem reading vector dataset: ");
  copy_header(b, rec);
  copy_values(b, 2, rec.values);
}

void READ_ASCII_BLOCK(LineFile& in, int ncomp, int& n, qel::Array1<ascii_comp_dataset_rec>& list) {
  ascii_comp_dataset_rec& rec = grow(n, list);
  rec.ncomp = ncomp;
  Block b;
  read_block(in, ncomp, b, "Problem reading dataset: ");
  copy_header(b, rec);
  rec.reserved = 0;
  copy_values(b, ncomp, rec.values);
}

void READ_ASCII_DATASETS(std::string_view file, int& nscal, qel::Array1<ascii_dataset_rec>& scalars, int& nvec,
                         qel::Array1<ascii_vec_dataset_rec>& vectors) {
  start_list(nscal, scalars);
  start_list(nvec, vectors);
  LineFile in;
  open_dataset_file(in, file);
  // File level: the blocks; DATASET, OBJTYPE (its value is not used) and any
  // other word are passed over. The end of the file ends the reading.
  std::string card;
  while (read_card(in, card)) {
    if (card == "BEGSCL")
      READ_ASCII_SCALAR_BLOCK(in, nscal, scalars);
    else if (card == "BEGVEC")
      READ_ASCII_VECTOR_BLOCK(in, nvec, vectors);
  }
  in.close();
}

void READ_ASCII_DATASET_LIST(std::string_view file, int& n, qel::Array1<ascii_comp_dataset_rec>& list) {
  start_list(n, list);
  LineFile in;
  open_dataset_file(in, file);
  std::string card;
  while (read_card(in, card)) {
    if (card == "BEGSCL")
      READ_ASCII_BLOCK(in, 1, n, list);
    else if (card == "BEGVEC")
      READ_ASCII_BLOCK(in, 2, n, list);
  }
  in.close();
}
