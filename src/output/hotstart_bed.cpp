// hotstart_bed.cpp - the bed and the suspended sediment of an initial-
// condition XMDF file: bed elevation, layer thicknesses, composition and
// concentrations, with the sediment set-up's values or a composition from
// grain-size datasets where the file has none; then the derived arrays.
//
// The names read are those the hot-start writer uses ("Thickness_(k)",
// "Fraction_n(k)", "Concentration_n"); the solution files name their bed
// datasets otherwise, so a solution file does not give a bed.
#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "io/xmdf_readers.h"
#include "output/hotstart.h"
#include "sediment/bed_composition.h"

namespace {

using namespace SED_DATA;

std::string path_of(const std::string& name) { return std::string(qel::trim_right(HOTSTART_DATA::ic_path)) + name; }
std::string layer_text(int k) { return "(" + std::to_string(k) + ")"; }

std::string ic_file_name() { return std::string(qel::trim_right(HOTSTART_DATA::ic_file)); }

// The last step of the scalar dataset `name` into values; false (after the
// reader's warning) when the file has none.
bool read(const std::string& name, qel::Array1<float>& values) {
  int nsteps = 0, status = 0;
  double reftime = 0.0;
  float time = 0.0f;
  READ_XMDF_SCALAR_LAST(ic_file_name(), path_of(name), nsteps, values, reftime, time, status);
  return status >= 0;
}

// A field read under one of several names: a name the file lacks is passed
// over in silence and kept, and the names tried are said, as the reader says
// a dataset it does not find, only where no name serves and the step's own
// warning follows (the hot-start writer's names come last in their lists).
class NameTrials {
 public:
  bool try_read(const std::string& name, qel::Array1<float>& values) {
    if (qel::xmdf_dataset_present(ic_file_name(), path_of(name))) return read(name, values);
    tried_.push_back(path_of(name));
    return false;
  }
  void say_tried() {
    for (const std::string& path : tried_) qel::warn_xmdf_dataset_missing(ic_file_name(), path);
    tried_.clear();
  }

 private:
  std::vector<std::string> tried_;
};

// Bed elevation from "Depth" (positive downward). Only the cells that
// receive a depth are negated; the others keep their bed. The bed read is
// the start bed of the morphology change and of the sediment balance, and an
// input bed carries no remainder: a restart group read later restores the
// start bed of the run that wrote the file.
void read_depth() {
  const int nd = GRID_DATA::ncellsd;
  constexpr float untouched = -1.0e30f;
  qel::Array1<float> depth(nd);
  depth.fill(untouched);
  if (read("Depth", depth)) {
    DIAG_MESSAGE("Read initial water depths: " + path_of("Depth"));
    for (int i = 1; i <= nd; ++i)
      if (depth(i) != untouched) GRID_DATA::zb(i) = -depth(i);
    for (int i = 1; i <= nd; ++i) {
      zb1(i) = GRID_DATA::zb(i);
      zb0(i) = GRID_DATA::zb(i);
      zbr(i) = 0.0;
    }
  } else {
    DIAG_WARNING("Unable to find depths ", "   Using grid depths as depths");
  }
}

void read_thicknesses() {
  const int nd = GRID_DATA::ncellsd;
  qel::Array1<float> field(nd);
  for (int k = 1; k <= nlay; ++k) {
    for (int i = 1; i <= nd; ++i) field(i) = db(i, k);
    bool found = false;
    NameTrials names;
    for (const std::string& name : {"Thickness" + layer_text(k), "Thickness " + layer_text(k),
                                    "Thickness_" + layer_text(k)}) {
      if (!names.try_read(name, field)) continue;
      DIAG_MESSAGE("Read bed layer thickness: " + path_of(name));
      for (int i = 1; i <= nd; ++i) db(i, k) = field(i);
      found = true;
      break;
    }
    if (found) continue;
    names.say_tried();
    DIAG_WARNING("Unable to find initial bed layer thickness",
                 "  Setting thickness of layers to maximum thickness except for mixing layer thickness");
    for (int i = 1; i <= nd; ++i) {
      for (int l = 1; l <= nlay; ++l) db(i, l) = lay_thick_max;
      if (nlay >= 2) db(i, 2) = lay_thick_max - mixlay_thick;
      db(i, 1) = mixlay_thick;
    }
    return;
  }
}

// Every fraction from the file; false at the first one missing (those read
// before it stay).
bool read_fractions() {
  const int nd = GRID_DATA::ncellsd;
  qel::Array1<float> field(nd);
  for (int k = 1; k <= nlay; ++k)
    for (int n = 1; n <= nsed; ++n) {
      for (int i = 1; i <= nd; ++i) field(i) = pbk(i, n, k);
      if (!read("Fraction_" + std::to_string(n) + layer_text(k), field)) {
        DIAG_WARNING("Problem reading bed composition", "  Setting the bed composition to the default values");
        return false;
      }
      for (int i = 1; i <= nd; ++i) pbk(i, n, k) = field(i);
    }
  return true;
}

// Every layer takes the composition of layer 1.
void copy_layer_one() {
  const int nd = GRID_DATA::ncellsd;
  for (int k = 2; k <= nlay; ++k)
    for (int n = 1; n <= nsed; ++n)
      for (int i = 1; i <= nd; ++i) pbk(i, n, k) = pbk(i, n, 1);
}

// The composition from the grain-size datasets (mm). The class diameters
// and bounds are in mm while it is computed.
void composition_from_grain_sizes() {
  const int nd = GRID_DATA::ncellsd;
  for (int n = 1; n <= diam.size(); ++n) diam(n) *= 1000.0f;
  for (int n = 1; n <= diamlim.size(); ++n) diamlim(n) *= 1000.0f;
  const int ld = nd;
  qel::Array1<float> d35(nd);
  d35.fill(0.0f);
  bool d35_method = read("D35", d35);
  if (!d35_method) DIAG_WARNING("Unable to find initial D35 dataset");
  if (d35_method) {
    if (read("D90", d90)) {
      DIAG_MESSAGE("Read D90 dataset: " + path_of("D90"));
    } else {
      // Without D90 the median and the spread of layer 1 give the composition.
      DIAG_WARNING("Unable to find initial D90 dataset");
      d35_method = false;
    }
  }
  // The grain sizes are in mm: without D50 the composition is left as it is
  // rather than mixing the set-up's median (m) with the file's sizes.
  if (d35_method && !read("D50", d50)) {
    DIAG_WARNING("Unable to find initial D50 dataset");
  } else if (d35_method) {
    DIAG_MESSAGE("  Read initial D35, D50 and D90 datasets",
                 "    Calculating bed composition based on D35, D50, and D90 datasets");
    FRACTIONS_FROM_D35_D50_D90(nsed, diam, diamlim, d35, d50, d90, &pbk(1, 1, 1), ld);
    copy_layer_one();
  } else if (!read("D50", d50)) {
    DIAG_WARNING("Unable to find initial D50 dataset");
  } else {
    DIAG_MESSAGE("Read D50 dataset ", "   Calculating bed composition based on D50 dataset and standard deviation");
    FRACTIONS_FROM_D50_SIGMA(nsed, diam, diamlim, d50, bed_layer(1).sigma, &pbk(1, 1, 1), ld);
    copy_layer_one();
  }
  for (int n = 1; n <= diam.size(); ++n) diam(n) /= 1000.0f;
  for (int n = 1; n <= diamlim.size(); ++n) diamlim(n) /= 1000.0f;
}

void read_concentrations() {
  const int nd = GRID_DATA::ncellsd;
  qel::Array1<float> field(nd);
  for (int i = 1; i <= nd; ++i) field(i) = Ctk(i, 1);
  // The total first, then the classes one by one.
  NameTrials names;
  if (names.try_read("Concentration", field)) {
    DIAG_MESSAGE(" Read sediment concentration: " + path_of("Concentration"));
    // The total is split over the classes by the mixing layer's fractions.
    for (int n = 1; n <= nsed; ++n)
      for (int i = 1; i <= nd; ++i) Ctkstar(i, n) = field(i) * pbk(i, n, 1);
    for (int n = 1; n <= nsed; ++n)
      for (int i = 1; i <= nd; ++i) Ctk(i, n) = Ctkstar(i, n);
    return;
  }
  for (int n = 1; n <= nsed; ++n) {
    for (int i = 1; i <= nd; ++i) field(i) = Ctk(i, n);
    if (!names.try_read("Concentration_" + std::to_string(n), field)) {
      names.say_tried();
      DIAG_WARNING("Unable to find initial sediment concentrations",
                   "   Setting initial sediment concentrations to equilibrium concentration");
      HOTSTART_DATA::ic_conc_missing = true;
      return;
    }
    for (int i = 1; i <= nd; ++i) Ctk(i, n) = field(i);
  }
}

// The arrays that follow from what was read.
void derived_state() {
  const int nd = GRID_DATA::ncellsd;
  for (int n = 1; n <= diamlim.size(); ++n) ln_diamlim(n) = std::log(diamlim(n));
  SEDPERCENTILE(50, d50);
  SEDPERCENTILE(90, d90);
  for (int n = 1; n <= nsed; ++n)
    for (int i = 1; i <= nd; ++i) {
      Ctk1(i, n) = Ctk(i, n);
      pbk1(i, n) = pbk(i, n, 1);
    }
  for (int k = 1; k <= nlay; ++k)
    for (int i = 1; i <= nd; ++i) db1(i, k) = db(i, k);
}

}  // namespace

void HOT_READ_BED() {
  const int nd = GRID_DATA::ncellsd;
  read_depth();
  if (nsed == 1) {
    qel::Array1<float> field(nd);
    for (int i = 1; i <= nd; ++i) field(i) = Ctk(i, 1);
    if (read("Concentration", field)) {
      DIAG_MESSAGE("Read sediment concentrations: " + path_of("Concentration"));
      for (int i = 1; i <= nd; ++i) Ctk(i, 1) = field(i);
    } else {
      DIAG_WARNING("Unable to find initial sediment concentrations ",
                   "   Setting initial sediment concentrations to equilibrium concentration");
      HOTSTART_DATA::ic_conc_missing = true;
    }
    return;
  }
  read_thicknesses();
  if (!read_fractions()) composition_from_grain_sizes();
  read_concentrations();
  derived_state();
}
