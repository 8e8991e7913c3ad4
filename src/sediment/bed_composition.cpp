// bed_composition.cpp - the size-class fractions of the initial bed, the
// grain-size percentiles of the mixing layer and the hard bottom.
//
// While the set-up builds the bed, class diameters, bounds and percentile
// diameters are in mm; the fractions only need one unit for all of them.
#include "sediment/bed_composition.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <string>
#include <vector>

#include <hdf5.h>

#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "base/math_functions.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "io/xmdf.h"
#include "io/xmdf_readers.h"
#include "sediment/sediment_parallel.h"

using qel::text::free_line;

namespace {

// Lognormal fractions of one cell for median d50 and spread s = ln sigma_g.
void lognormal_cell(int n, const qel::Array1<float>& diam, const qel::Array1<float>& diamlim, float d50, float s,
                    float* out, int ld, int i) {
  // Each class gets the lognormal density at its diameter times its width, so the result
  // approximates the integral over the class and needs the normalising pass below to add up to 1.
  const float m = std::log(d50);
  float sum = 0.0f;
  for (int k = 1; k <= n; ++k) {
    // The floor keeps classes far from the median above zero, so the sum is positive and the
    // division below is defined.
    const float f = std::max(LOGNORMAL_PDF(diam(k), m, s) * (diamlim(k + 1) - diamlim(k)), 1.0e-20f);
    // `out` is column-major with leading dimension ld: cell i of class k sits at (i-1) + ld (k-1),
    // so one call writes a single row and cells don't overlap.
    out[(i - 1) + static_cast<size_t>(ld) * (k - 1)] = f;
    sum += f;
  }
  for (int k = 1; k <= n; ++k) out[(i - 1) + static_cast<size_t>(ld) * (k - 1)] /= sum;
}

}  // namespace

// An empty, existing or absolute name is returned as it stands. Any other is appended to flow_path
// without a separator, so flow_path has to end in one.
std::string BED_DATASET_FILE(std::string_view file) {
  const std::string name(qel::trim_right(file));
  if (name.empty() || std::filesystem::exists(name) || std::filesystem::path(name).is_absolute()) return name;
  return std::string(qel::trim_right(RUN_DATA::flow_path)) + name;
}

// False means either that the file did not open or that it has no such group; the caller can't
// tell which. The group is closed before the file that holds it.
bool BED_DATASET_EXISTS(std::string_view file, std::string_view path) {
  hid_t fid = H5I_INVALID_HID, gid = H5I_INVALID_HID;
  if (xmdf::open_file(BED_DATASET_FILE(file), true, fid) < 0) return false;
  const bool found = xmdf::open_group(fid, qel::trim_right(path), gid) >= 0;
  if (found) xmdf::close_group(gid);
  xmdf::close_file(fid);
  return found;
}

// Places n + 1 bounds evenly in log diameter, shared by all cells. Needs n of at least 2, since
// the step divides by n - 1, and room for n + 1 values in `bounds`.
void CLASS_BOUNDS_FROM_LOGNORMAL(int n, const qel::Array1<float>& d50, float sigma_g, qel::Array1<float>& bounds) {
  float dmin = 1000.0f, dmax = -1000.0f;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    dmin = std::min(dmin, d50(i));
    dmax = std::max(dmax, d50(i));
  }
  const float s = std::log(sigma_g);
  // The low quantile comes from the finest median and the high one from the coarsest, so a single
  // set of classes spans the whole grid.
  const float q_lo = LOGNORMAL_QUANTILE(0.001f, std::log(dmin), s);
  const float q_hi = LOGNORMAL_QUANTILE(0.98f, std::log(dmax), s);
  const float lo = std::log(std::max(q_lo, 0.05f));  // 0.05 mm: the finest class diameter
  const float hi = std::log(q_hi);
  const float step = (hi - lo) / static_cast<float>(n - 1);
  // The offset 1.5 makes lo and hi the log centres of the first and last class, not their outer
  // bounds. With n = 3, lo = 0 and hi = 2 the step is 1 and the log bounds are -0.5, 0.5, 1.5 and
  // 2.5.
  for (int b = 1; b <= n + 1; ++b) bounds(b) = std::exp(lo + (static_cast<float>(b) - 1.5f) * step);
}

void FRACTIONS_FROM_D50_SIGMA(int n, const qel::Array1<float>& diam, const qel::Array1<float>& diamlim,
                              const qel::Array1<float>& d50, float sigma_g, float* out, int ld) {
  const float s = std::log(sigma_g);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) lognormal_cell(n, diam, diamlim, d50(i), s, out, ld, i);
}

void FRACTIONS_FROM_D16_D50_D84(int n, const qel::Array1<float>& diam, const qel::Array1<float>& diamlim,
                                const qel::Array1<float>& d16, const qel::Array1<float>& d50,
                                const qel::Array1<float>& d84, float* out, int ld) {
  // For a lognormal distribution d84/d16 is the square of sigma_g, hence the root: 0.1 and 0.4 mm
  // give sigma_g = 2 and a spread of 0.693.
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    lognormal_cell(n, diam, diamlim, d50(i), std::log(std::sqrt(d84(i) / d16(i))), out, ld, i);
}

void FRACTIONS_FROM_D35_D50_D90(int n, const qel::Array1<float>& diam, const qel::Array1<float>& diamlim,
                                const qel::Array1<float>& d35, const qel::Array1<float>& d50,
                                const qel::Array1<float>& d90, float* out, int ld) {
  // The power turns the d90/d35 ratio into sigma_g: 0.2 and 0.8 mm give 4^0.61 = 2.33, a spread of
  // 0.846. Only the spread uses them; the median is still d50.
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    lognormal_cell(n, diam, diamlim, d50(i), std::log(std::pow(d90(i) / d35(i), 0.61f)), out, ld, i);
}

void REPORT_MISSING_PERCENTILE(std::string_view file, std::string_view path) {
  DIAG_MESSAGE("ERROR: Could not find percentile dataset ", "       File: " + std::string(qel::trim_right(file)),
               "       Path: " + std::string(qel::trim_right(path)), "Check input files and restart");
  qel::console_stop({"Press <RETURN> to continue..."});
}

// Builds a cumulative curve per cell from the given percentiles, reads it at the class bounds and
// takes differences as fractions. The search relies on percentile diameters and class bounds both
// rising.
void COMPOSITION_FROM_PERCENTILES(int l) {
  using namespace SED_DATA;
  const int ncd = GRID_DATA::ncellsd;
  bed_layer_rec& layer = bed_layer(l);
  std::vector<int> entries;  // given entries, in percentile order
  nperc_given = 0;
  for (int j = 1; j <= n_perc; ++j) {
    perc_entry_rec& e = layer.perc[static_cast<size_t>(j - 1)];
    if (!e.given) continue;
    if (!BED_DATASET_EXISTS(e.file, e.path)) REPORT_MISSING_PERCENTILE(e.file, e.path);
    e.values.allocate(ncd);
    int status = 0;
    READ_XMDF_SCALAR(BED_DATASET_FILE(e.file), e.path, e.values, status);
    if (status < 0) REPORT_MISSING_PERCENTILE(e.file, e.path);
    ++nperc_given;
    entries.push_back(j);
  }
  const int n = nperc_given;
  std::vector<float> p(static_cast<size_t>(n)), d(static_cast<size_t>(n)), finer(static_cast<size_t>(nsed + 1));
  // `entries` holds 1-based positions in perc_list, so p[m] and d[m] stay paired when some
  // percentiles are not given.
  for (int m = 0; m < n; ++m) p[static_cast<size_t>(m)] = static_cast<float>(perc_list[static_cast<size_t>(entries[m] - 1)]);

  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    for (int m = 0; m < n; ++m) d[static_cast<size_t>(m)] = layer.perc[static_cast<size_t>(entries[m] - 1)].values(i);
    std::fill(finer.begin(), finer.end(), 0.0f);
    // Percentage finer than each bound, linear in the diameter between the
    // given percentiles; 100 above the largest.
    int start = 0;
    for (int b = 1; b <= nsed + 1; ++b) {
      const float bound = diamlim(b);
      // A bound finer than the smallest given diameter keeps 0 percent. The test for n == 0 has to
      // come first because d is then empty.
      if (n == 0 || bound < d[0]) continue;
      if (bound > d[static_cast<size_t>(n - 1)]) {
        for (int c = b; c <= nsed + 1; ++c) finer[static_cast<size_t>(c - 1)] = 100.0f;
        break;
      }
      for (int m = start; m < n - 1; ++m) {
        // The strict left comparison skips intervals of equal diameters, which would otherwise
        // divide by zero below.
        if (d[static_cast<size_t>(m)] < bound && bound <= d[static_cast<size_t>(m + 1)]) {
          const float w = std::clamp((bound - d[static_cast<size_t>(m)]) / (d[static_cast<size_t>(m + 1)] - d[static_cast<size_t>(m)]),
                                     0.0f, 1.0f);
          // With 16 percent at 0.1 mm and 50 percent at 0.3 mm, a bound of 0.2 mm has w = 0.5 and
          // 33 percent finer.
          finer[static_cast<size_t>(b - 1)] = w * p[static_cast<size_t>(m + 1)] + (1.0f - w) * p[static_cast<size_t>(m)];
          // Bounds rise, so the next one can't lie in an earlier interval and the search resumes
          // here.
          start = m;
          break;
        }
      }
    }
    float sum = 0.0f;
    for (int k = 1; k <= nsed; ++k) {
      pbk(i, k, l) = std::max((finer[static_cast<size_t>(k)] - finer[static_cast<size_t>(k - 1)]) / 100.0f, 1.0e-10f);
      sum += pbk(i, k, l);
    }
    // Bounds that cover too little of the distribution would leave most of
    // the bed in no class.
    if (sum < 0.8f)
      DIAG_ERROR("Sum of fractions is less than 0.8", free_line({"Cell i=", i, ", Bed Layer j=", l}));
    // Done after the coverage check, which needs the raw sum; this spreads the uncovered share
    // over the classes in proportion.
    for (int k = 1; k <= nsed; ++k) pbk(i, k, l) /= sum;
  }
}

void FRACTIONS_FROM_DATASETS() {
  using namespace SED_DATA;
  const int ncd = GRID_DATA::ncellsd;
  qel::Array1<float> values(ncd);
  // Class 2 of layer 1 reads from frac_path followed by "2(1)".
  auto dataset_path = [](int k, int l) {
    return std::string(qel::trim_right(frac_path)) + std::to_string(k) + "(" + std::to_string(l) + ")";
  };
  auto read_layer = [&](int l) {
    for (int k = 1; k <= nsed; ++k) {
      int status = 0;
      READ_XMDF_SCALAR(BED_DATASET_FILE(frac_file), dataset_path(k, l), values, status);
      for (int i = 1; i <= GRID_DATA::ncells; ++i) pbk(i, k, l) = values(i);
    }
  };
  // The layers above the deepest are read first because the fallback below copies from layer nlay
  // - 1. With nlay = 1 this loop is empty and the else branch reads the layer.
  for (int l = 1; l <= nlay - 1; ++l) read_layer(l);
  // The deepest layer: its own datasets when the file has them, else the
  // layer above, as for any layer without input.
  if (nlay >= 2 && !BED_DATASET_EXISTS(frac_file, dataset_path(1, nlay))) {
    for (int k = 1; k <= nsed; ++k)
      for (int i = 1; i <= ncd; ++i) pbk(i, k, nlay) = pbk(i, k, nlay - 1);
  } else {
    read_layer(nlay);
  }
  for (int l = 1; l <= nlay; ++l) {
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      float sum = 0.0f;
      bool inside = true;
      for (int k = 1; k <= nsed; ++k) {
        const float f = pbk(i, k, l);
        // Written as a negated range test so that NaN, which fails every comparison, also counts
        // as outside; the sum test below does the same.
        if (!(f >= 0.0f && f <= 1.0f)) inside = false;
        sum += f;
      }
      if (!inside || !(std::fabs(sum - 1.0f) <= 1.0e-3f))
        DIAG_ERROR("Invalid size class fractions in dataset", "  File: " + std::string(qel::trim_right(frac_file)),
                   "  Path: " + dataset_path(1, l) + " .. " + dataset_path(nsed, l),
                   free_line({"  Cell:", i, "  Bed layer:", l, "  Sum of fractions:", sum}),
                   "  Fractions must lie in 0..1 and add up to 1");
    }
  }
}

// Walks up the cumulative fractions of the mixing layer and interpolates in log diameter within
// the class that reaches the percentile. Bounds 0.1, 0.2, 0.4 mm with fractions 0.4 and 0.6 give
// for 50 percent w = 0.5/0.6 = 0.83 and d = 0.224 mm.
void SEDPERCENTILE(int iperc, qel::Array1<float>& dper) {
  using namespace SED_DATA;
  const float per = static_cast<float>(iperc) / 100.0f;
  const int n = nsed;
#pragma omp parallel for schedule(static) if (qel::sediment::team(GRID_DATA::ncells))
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    float d = diamlim(1);
    float below = 0.0f;
    for (int k = 1; k <= n; ++k) {
      const float upto = below + pbk(i, k, 1);
      // An empty class has below equal to upto and can't pass this test, so the division by their
      // difference is never by zero.
      if (below < per && per <= upto) {
        const float w = (upto - per) / (upto - below);
        d = std::exp((1.0f - w) * logdiamlim(k + 1) + w * logdiamlim(k));
      }
      below = upto;
    }
    // Rounding can leave the total just under a percentile near 100; the coarsest bound is then
    // the answer.
    if (per >= below) d = diamlim(n + 1);
    dper(i) = d;
  }
}

// Turns the dataset's depths into elevations in hardzb and lists the cells that have a hard
// bottom, which HARD_BOTTOM_LIMIT then loops over.
void PREPARE_HARD_BOTTOM() {
  using namespace SED_DATA;
  int status = 0;
  // -999 marks where no hard bottom is given: on a mesh an element takes
  // the mean of its nodes that give one.
  READ_XMDF_SCALAR(hardbot_file, hardbot_path, hardzb, status, -999.0f);
  if (status != 0)
    DIAG_ERROR("Could not open hardbottom dataset: ", "  File: " + std::string(qel::trim_right(hardbot_file)),
               "  Path: " + std::string(qel::trim_right(hardbot_path)));
  std::vector<int> cells;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const float depth = hardzb(i);
    if (!std::isfinite(depth))
      DIAG_ERROR("Invalid value in hardbottom dataset", "  File: " + std::string(qel::trim_right(hardbot_file)),
                 "  Path: " + std::string(qel::trim_right(hardbot_path)), free_line({"  Cell: ", i}));
    // These cells keep -999 in hardzb, which as an elevation lies far below the bed, so
    // comparisons such as the donor test in avalanching don't restrict them.
    if (std::fabs(depth + 999.0f) <= 1.0e-4f) continue;  // no hard bottom here
    cells.push_back(i);
    // Depth is positive downwards, elevation upwards: a depth of 3.5 m becomes -3.5 m.
    hardzb(i) = -depth;
    if (hardzb(i) > GRID_DATA::zb(i) + 0.001f)
      DIAG_WARNING("Specified hard bottom above bed elevation", free_line({"  Cell: ", i}),
                   free_line({"  Hard bottom depth: ", depth, " m"}),
                   free_line({"  Water Depth: ", -GRID_DATA::zb(i), " m"}), "  Setting bed elevation as hard bottom");
    // Applied even within the 1 mm that raises no warning, so no hard bottom starts above zb. The
    // hard bottom is lowered; the bed itself stays.
    hardzb(i) = std::min(hardzb(i), GRID_DATA::zb(i));
  }
  nhard = static_cast<int>(cells.size());
  if (nhard == 0) {
    // hard_cells stays unallocated on this path; nhard = 0 keeps loops over it from running.
    hardbot_on = false;
    return;
  }
  hardbot_on = true;
  hard_cells.allocate(nhard);
  for (int n = 1; n <= nhard; ++n) hard_cells(n) = cells[static_cast<size_t>(n - 1)];
  for (int n = 1; n <= nhard; ++n) {
    const int i = hard_cells(n);
    // Checked on the elevation, after the sign change: a depth of 950 m becomes -950 and is
    // reported.
    if (hardzb(i) < -900.0f)
      DIAG_ERROR("Could not calculate hard bottom ID", free_line({"  Cell: ", i}),
                 free_line({"  Hard bottom: ", hardzb(i)}));
  }
}
