// ascii_datasets.h - ASCII dataset files: text files of keyword cards that
// hold one or more scalar or vector datasets, each a list of time steps with
// one value (scalar) or one pair of values (vector) per data point and,
// optionally, one status flag per data point.
//
// File layout. Outside the flag and value lines of a time step, every line
// starts with a card word (compared exactly, at most 37 characters looked at);
// a card's value is the second item of its line.
//   DATASET                      skipped
//   OBJTYPE text                 not used
//   BEGSCL / BEGVEC              a scalar / vector block follows, up to ENDDS
// Inside a block:
//   OBJTYPE i, ND nd, NC nc      object type, data points per step, cells
//   NAME text                    dataset name (up to 50 characters)
//   RT_JULIAN r                  reference date (a Julian date)
//   TIMEUNITS text               unit word of the step times (up to 10 characters)
//   TS switch time               one time step: when the switch is 1, nd status
//                                flags follow, then the step's values: nd reals,
//                                or nd pairs (both components of point 1, then
//                                point 2, ...) for a vector; values start on the
//                                line after the flags and may run over any number
//                                of lines; the next card is on the line after them
//   ENDDS                        ends the block
// Other words (OBJID, ...) are skipped at both levels.
//
// The readers return growable lists of records, one record per block in file
// order; the lists and every array in them belong to the caller.
#pragma once

#include <string>
#include <string_view>

#include "qel_array.h"
#include "base/text_lines.h"

// One scalar dataset.
struct ascii_dataset_rec {
  std::string name;                  // blank until a NAME card (up to 50 characters)
  int objtype = 0;                   // the block's OBJTYPE value (not used further)
  int nd = 0;                        // data points per time step
  int nc = 0;                        // the NC value (not used further)
  int ntimes = 0;                    // time steps read
  bool has_reftime = false;          // true once RT_JULIAN was read
  double reftime = -1.0;             // reference date (Julian date) from RT_JULIAN
  int istat = 0;                     // switch of the latest TS line: 1 when flags are present
  qel::Array1<float> times;          // time of each step, in timeunits
  std::string timeunits = "seconds"; // unit word of the times (up to 10 characters)
  qel::Array2<int> flags;            // (nd, ntimes): status flags; allocated when a step carries them
  qel::Array2<float> values;         // (nd, ntimes)
  std::string spare;                 // not set by the readers
};

// One vector dataset: values(nd, 2, ntimes), the second index the component.
struct ascii_vec_dataset_rec {
  std::string name;
  int objtype = 0;
  int nd = 0;
  int nc = 0;
  int ntimes = 0;
  bool has_reftime = false;
  double reftime = -1.0;
  int istat = 0;
  qel::Array1<float> times;
  std::string timeunits = "seconds";
  qel::Array2<int> flags;
  qel::Array3<float> values;
  std::string spare;
};

// A dataset of either kind with its number of components: values(nd, ncomp, ntimes).
struct ascii_comp_dataset_rec {
  std::string name;
  int objtype = 0;
  int nd = 0;
  int nc = 0;
  int ntimes = 0;
  bool has_reftime = false;
  double reftime = -1.0;
  int istat = 0;
  qel::Array1<float> times;
  std::string timeunits = "seconds";
  int reserved = 0;                  // set to 0 by the readers
  int ncomp = 0;                     // 1 for a BEGSCL block, 2 for a BEGVEC block
  qel::Array2<int> flags;
  qel::Array3<float> values;
  std::string spare;
};

// Reads every dataset of the file: scalar blocks into (nscal, scalars), vector
// blocks into (nvec, vectors), each list in file order. A missing file, a
// failed read inside a block or a file that ends before ENDDS ends the run.
void READ_ASCII_DATASETS(std::string_view file, int& nscal, qel::Array1<ascii_dataset_rec>& scalars, int& nvec,
                         qel::Array1<ascii_vec_dataset_rec>& vectors);

// The same into one list whose records carry their component count.
void READ_ASCII_DATASET_LIST(std::string_view file, int& n, qel::Array1<ascii_comp_dataset_rec>& list);

// The block readers: called just after the BEGSCL / BEGVEC line, they read up
// to and including ENDDS into a new last record of the list.
void READ_ASCII_SCALAR_BLOCK(qel::text::LineFile& in, int& nscal, qel::Array1<ascii_dataset_rec>& scalars);
void READ_ASCII_VECTOR_BLOCK(qel::text::LineFile& in, int& nvec, qel::Array1<ascii_vec_dataset_rec>& vectors);
void READ_ASCII_BLOCK(qel::text::LineFile& in, int ncomp, int& n, qel::Array1<ascii_comp_dataset_rec>& list);
