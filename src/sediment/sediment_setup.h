// sediment_setup.h - the steps of the sediment set-up PREPARE_SEDIMENT.
#pragma once

#include <string_view>

#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "qel_array.h"

// Bed layers of a run with several classes: the layer count (at least 5) and
// the thickness limits; the composition of every layer with the copy into
// layers without input; mm to m; pbk1, logdiamlim, d50, d90; the thickness.
void BED_LAYER_LIMITS();
void INITIAL_BED_COMPOSITION();
void INITIAL_LAYER_THICKNESS();

// Options the cards left unset, option-dependent arrays, hard bottom,
// constant waves, boundaries, correction factors, profile tables, mixing.
void RESOLVE_SEDIMENT_OPTIONS();

// Reads a bed dataset into the active cells of `values`, ending the run
// naming the file, path and cell when a value is non-finite or fails
// `valid`, described by `rule` ("must be larger than 0", ...).
void READ_BED_DATASET(std::string_view file, std::string_view path, qel::Array1<float>& values,
                      bool (*valid)(float), std::string_view rule);

namespace sedsetup {

// A per-cell (or per-cell and class) sediment array of the grid's extent,
// every entry `value`.
inline void filled(qel::Array1<float>& a, float value) {
  a.allocate(GRID_DATA::ncellsd);
  a.fill(value);
}
inline void filled(qel::Array2<float>& a, float value) {
  a.allocate(GRID_DATA::ncellsd, SED_DATA::nsed);
  a.fill(value);
}

inline bool positive(float v) { return v > 0.0f; }

}  // namespace sedsetup
