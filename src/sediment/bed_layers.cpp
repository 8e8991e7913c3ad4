// bed_layers.cpp - the initial bed of a run with several size classes: the
// layer count and thickness limits, the composition of every layer by its
// method, the copy into layers without input, the thickness of every layer.
//
// Layer 1 is the mixing layer on top. The composition is computed with
// diameters in mm; diam and diamlim are converted to m right after it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "io/xmdf_readers.h"
#include "sediment/bed_composition.h"
#include "sediment/sediment_cards.h"
#include "sediment/sediment_setup.h"

using namespace SED_DATA;
using sedsetup::positive;
using qel::text::free_line;

namespace {

enum Method { NONE = 0, D50_SIGMA = 1, D16_D50_D84 = 2, D35_D50_D90 = 3, CLASS_FRACTIONS = 4, FRACTIONS_DATASET = 5,
              PERCENTILES = 6 };

bool not_negative(float v) { return v >= 0.0f; }

perc_entry_rec& entry(bed_layer_rec& layer, int p) { return layer.perc[static_cast<size_t>(perc_index[p] - 1)]; }

void flag(std::initializer_list<int> percentiles) {
  for (int p : percentiles) perc_on[static_cast<size_t>(perc_index[p] - 1)] = true;
}

// A percentile dataset of the layer (mm) into a work array.
qel::Array1<float> percentile_values(bed_layer_rec& layer, int p) {
  perc_entry_rec& e = entry(layer, p);
  if (!e.given || !BED_DATASET_EXISTS(e.file, e.path)) REPORT_MISSING_PERCENTILE(e.file, e.path);
  qel::Array1<float> values(GRID_DATA::ncellsd);
  READ_BED_DATASET(e.file, e.path, values, positive, "  A percentile diameter must be larger than 0");
  return values;
}

// The method of a layer given by its percentile datasets alone.
int inferred_method(bed_layer_rec& layer, int k) {
  nperc_given = 0;
  for (const perc_entry_rec& e : layer.perc) nperc_given += e.given ? 1 : 0;
  auto given = [&](int p) { return entry(layer, p).given; };
  switch (nperc_given) {
    case 0:
      return layer.fractions.allocated() && layer.fractions.size() > 0 ? CLASS_FRACTIONS : NONE;
    case 1:
      if (!given(50) || layer.sigma < 1.0f)
        DIAG_ERROR("Could not determine bed layer composition mode for ", free_line({"  Bed Layer: ", k}));
      return D50_SIGMA;
    case 2:
      DIAG_ERROR("Invalid number of input percentile diameter datasets for ", free_line({"  Bed Layer: ", k}));
    case 3:
      if (given(16) && given(84)) return D16_D50_D84;
      if (given(35) && given(90)) return D35_D50_D90;
      return PERCENTILES;
    default:
      return PERCENTILES;
  }
}

// With several size classes the top layer's composition is needed: the
// stop names the cards that give it.
[[noreturn]] void first_layer_unspecified() {
  DIAG_ERROR("Bed composition for first layer must be specified",
             "  Several size classes need the share of each class in the top bed layer. Give one of:",
             "  SEDIMENT_SIZE_CLASS_FRACTIONS (a count and a fraction for each class); "
             "BED_FRACTIONAL_COMPOSITION_DATASET;",
             "  D50_DATASET with SEDIMENT_STANDARD_DEVIATION; percentile datasets (D16_DATASET, D50_DATASET, ...) with",
             "  BED_COMPOSITION_INPUT; or a BED_LAYER_BEGIN block for layer 1 with FRACTIONS, SIGMA or its datasets");
}

// The composition of layer k by its method.
void compose_layer(int k, bool& datasets_read) {
  bed_layer_rec& layer = bed_layer(k);
  float* slice = &pbk(1, 1, k);
  const int ld = GRID_DATA::ncellsd;
  switch (layer.comp_method) {
    case NONE:
      if (k == 1) first_layer_unspecified();
      break;
    case D50_SIGMA: {
      flag({35, 50, 90});
      const qel::Array1<float> v50 = percentile_values(layer, 50);
      FRACTIONS_FROM_D50_SIGMA(nsed, diam, diamlim, v50, layer.sigma, slice, ld);
      break;
    }
    case D16_D50_D84: {
      flag({16, 50, 84});
      const qel::Array1<float> v16 = percentile_values(layer, 16);
      const qel::Array1<float> v50 = percentile_values(layer, 50);
      const qel::Array1<float> v84 = percentile_values(layer, 84);
      FRACTIONS_FROM_D16_D50_D84(nsed, diam, diamlim, v16, v50, v84, slice, ld);
      break;
    }
    case D35_D50_D90: {
      flag({35, 50, 90});
      const qel::Array1<float> v35 = percentile_values(layer, 35);
      const qel::Array1<float> v50 = percentile_values(layer, 50);
      const qel::Array1<float> v90 = percentile_values(layer, 90);
      FRACTIONS_FROM_D35_D50_D90(nsed, diam, diamlim, v35, v50, v90, slice, ld);
      break;
    }
    case CLASS_FRACTIONS: {
      flag({35, 50, 90});
      // The fraction card gives one list for every layer; it is kept in layer 1.
      if (!layer.fractions.allocated() && k > 1) layer.fractions = bed_layer(k - 1).fractions;
      if (!layer.fractions.allocated() || layer.fractions.size() < nsed)
        DIAG_ERROR("Missing size class fractions for ", free_line({"  Bed Layer: ", k}));
      float s = 0.0f;
      for (int j = 1; j <= nsed; ++j) s += layer.fractions(j);
      if (!(s > 0.0f) || !std::isfinite(s))
        DIAG_ERROR("Invalid size class fractions for ", free_line({"  Bed Layer: ", k}));
      for (int j = 1; j <= nsed; ++j) layer.fractions(j) /= s;
      for (int j = 1; j <= nsed; ++j)
        for (int i = 1; i <= ld; ++i) pbk(i, j, k) = layer.fractions(j);
      break;
    }
    case FRACTIONS_DATASET:
      flag({35, 50, 90});
      if (!datasets_read) FRACTIONS_FROM_DATASETS();  // every layer at once
      datasets_read = true;
      break;
    case PERCENTILES:
      COMPOSITION_FROM_PERCENTILES(k);
      for (int j = 1; j <= n_perc; ++j)
        if (layer.perc[static_cast<size_t>(j - 1)].given) perc_on[static_cast<size_t>(j - 1)] = true;
      break;
  }
}

}  // namespace

void BED_LAYER_LIMITS() {
  if (nlay < 5) {
    nlay = 5;
    GROW_BED_LAYERS();
  }
  lay_thick_max = std::max(lay_thick_max, lay_thick_min + lay_thick_min);
  lay_thick_ref = std::max(std::min(lay_thick_ref, lay_thick_max), 2.5f * lay_thick_min);
  if (mixlay_const) mixlay_thick = std::max(mixlay_thick, lay_thick_min);
}

void INITIAL_BED_COMPOSITION() {
  GROW_BED_LAYERS();
  if (!bed_layer(1).specified) first_layer_unspecified();
  bool datasets_read = false;
  for (int k = 1; k <= nlay; ++k) {
    bed_layer_rec& layer = bed_layer(k);
    if (!layer.specified) continue;
    if (layer.comp_method == NONE) layer.comp_method = inferred_method(layer, k);
    compose_layer(k, datasets_read);
  }
  // Layers without input take the composition, method and fraction list of
  // the nearest layer above that has one.
  for (int k = 2; k <= nlay; ++k) {
    if (bed_layer(k).comp_method != NONE || bed_layer(k - 1).comp_method == NONE) continue;
    for (int j = 1; j <= nsed; ++j)
      for (int i = 1; i <= GRID_DATA::ncellsd; ++i) pbk(i, j, k) = pbk(i, j, k - 1);
    bed_layer(k).comp_method = bed_layer(k - 1).comp_method;
    bed_layer(k).fractions = bed_layer(k - 1).fractions;
    if (bed_layer(k).comp_method == D50_SIGMA) bed_layer(k).sigma = bed_layer(k - 1).sigma;
  }

  for (int k = 1; k <= nsed; ++k) diam(k) /= 1000.0f;
  for (int b = 1; b <= nsed + 1; ++b) diamlim(b) /= 1000.0f;
  for (int j = 1; j <= nsed; ++j)
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) pbk1(i, j) = pbk(i, j, 1);
  logdiamlim.allocate(nsed + 1);
  for (int b = 1; b <= nsed + 1; ++b) logdiamlim(b) = std::log(diamlim(b));
  SEDPERCENTILE(50, d50);
  SEDPERCENTILE(90, d90);
}

void INITIAL_LAYER_THICKNESS() {
  const int ncd = GRID_DATA::ncellsd;
  db.allocate(ncd, nlay);
  db1.allocate(ncd, nlay);
  auto constant = [&](int k, float t) {
    for (int i = 1; i <= ncd; ++i) db(i, k) = t;
  };
  for (int k = 1; k <= nlay; ++k) {
    bed_layer_rec& layer = bed_layer(k);
    int method = layer.thick_method;
    // LAYER_THICKNESS: the layer's own thickness when it has one.
    if (method == 2) method = layer.thick > -999.0f ? 1 : 0;
    if (method == 1) {
      if (!(layer.thick >= 0.0f))
        DIAG_ERROR("Invalid bed layer thickness", free_line({"  Bed Layer: ", k, "  Thickness: ", layer.thick}));
      constant(k, layer.thick);
    } else if (method == 3) {
      qel::Array1<float> values(ncd);
      READ_BED_DATASET(layer.thick_file, layer.thick_path, values, not_negative,
                       "  A bed layer thickness must not be negative");
      for (int i = 1; i <= ncd; ++i) db(i, k) = values(i);
    } else {
      int above = k - 1;
      while (above >= 1 && bed_layer(above).thick_method == 0) --above;
      if (k == 1 || above < 1) {
        constant(k, lay_thick_max);
        layer.thick = lay_thick_max;
      } else {
        for (int i = 1; i <= ncd; ++i) db(i, k) = db(i, above);
      }
    }
  }
  for (int k = 1; k <= nlay; ++k)
    for (int i = 1; i <= ncd; ++i) db1(i, k) = db(i, k);
}
