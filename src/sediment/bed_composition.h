// bed_composition.h - the initial bed: size-class fractions from lognormal
// distributions, percentile datasets and fraction datasets; class bounds
// from a lognormal distribution; the grain-size percentiles of the mixing
// layer; the hard bottom; the bed datasets and their checks.
#pragma once

#include <string>
#include <string_view>

#include "qel_array.h"

// Bounds b(1..n+1) spread in the logarithm from the 0.1 % diameter of the
// finest cell (at least 0.05 mm) to the 98 % diameter of the coarsest, for
// a lognormal distribution of geometric standard deviation sigma_g.
void CLASS_BOUNDS_FROM_LOGNORMAL(int n, const qel::Array1<float>& d50, float sigma_g, qel::Array1<float>& bounds);

// Fractions out(i, k) (cells 1..ncells) of the lognormal distribution of
// median d50(i): the density at the class diameter times the class width,
// at least 1e-20, normalised. The spread is ln sigma_g, ln sqrt(d84/d16) or
// ln (d90/d35)^0.61. Diameters in one unit (mm at set-up).
void FRACTIONS_FROM_D50_SIGMA(int n, const qel::Array1<float>& diam, const qel::Array1<float>& diamlim,
                              const qel::Array1<float>& d50, float sigma_g, float* out, int ld);
void FRACTIONS_FROM_D16_D50_D84(int n, const qel::Array1<float>& diam, const qel::Array1<float>& diamlim,
                                const qel::Array1<float>& d16, const qel::Array1<float>& d50,
                                const qel::Array1<float>& d84, float* out, int ld);
void FRACTIONS_FROM_D35_D50_D90(int n, const qel::Array1<float>& diam, const qel::Array1<float>& diamlim,
                                const qel::Array1<float>& d35, const qel::Array1<float>& d50,
                                const qel::Array1<float>& d90, float* out, int ld);

// Fractions of layer l from its percentile datasets: the percentage finer
// than each class bound, linear in the diameter between given percentiles.
// A cell whose bounds cover less than 80 % of its distribution ends the run.
void COMPOSITION_FROM_PERCENTILES(int l);

// Fractions of every layer from the datasets <frac_path><class>(<layer>) in
// frac_file; the deepest layer from its own datasets when the file holds
// them, else a copy of the layer above. The fractions of each cell and
// layer must lie in 0..1 and add up to 1 within 1e-3.
void FRACTIONS_FROM_DATASETS();

// The fatal report of a percentile dataset that cannot be read.
[[noreturn]] void REPORT_MISSING_PERCENTILE(std::string_view file, std::string_view path);

// Diameter (m) of percentile iperc of the mixing layer into dper(1..ncells):
// linear in the cumulative fraction, geometric within the class.
void SEDPERCENTILE(int iperc, qel::Array1<float>& dper);

// Hard-bottom elevation hardzb from the depth dataset (-999: none), kept at
// or below the bed; the list of hard cells.
void PREPARE_HARD_BOTTOM();

// A dataset file named on a card as written: as it stands when it exists,
// else beside the card file.
std::string BED_DATASET_FILE(std::string_view file);

// True when the file holds a dataset at the path.
bool BED_DATASET_EXISTS(std::string_view file, std::string_view path);
