// sediment_setup.cpp - PREPARE_SEDIMENT: the size classes and their
// properties, and every sediment array with its start value.
//
// The cards leave grain diameters in mm in the class records; the classes
// are built in mm, the bed composition is computed in mm, and diam and
// diamlim are then converted to m. Per-cell arrays have ncellsd entries.
#include "sediment/sediment.h"

#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "io/xmdf_readers.h"
#include "sediment/bed_composition.h"
#include "sediment/grain_formulas.h"
#include "sediment/sediment_cards.h"
#include "sediment/sediment_setup.h"

using namespace SED_DATA;
using sedsetup::filled;
using sedsetup::positive;
using qel::text::free_line;

namespace {

// Step 1: solids fraction, reduced gravity and the D* factor.
void derived_constants() {
  // Grains no denser than the water would not settle: every settling
  // velocity and threshold is built on the density excess.
  if (!(rhosed > FLOW_DATA::rho_water))
    DIAG_ERROR("Invalid value for card: SEDIMENT_DENSITY", free_line({"  Sediment density (kg/m^3): ", rhosed}),
               free_line({"  Water density (kg/m^3):    ", FLOW_DATA::rho_water}),
               "  The sediment must be denser than the water");
  solid_frac = 1.0f - porosity;
  gred = (rhosed / FLOW_DATA::rho_water - 1.0f) * 9.81f;
  dstar_fac = std::cbrt(gred) / std::pow(FLOW_DATA::visc_kin, 0.6666667f);
}

// Step 4: one class, one layer, no sorting; d50 from the class or a dataset.
void single_size_classes() {
  const int ncd = GRID_DATA::ncellsd;
  pbk.allocate(ncd, 1, 1);
  pbk.fill(1.0f);
  // The start-of-step fractions are read at the open boundaries (a ghost
  // takes its boundary cell's) whatever the number of classes.
  pbk1.allocate(ncd, 1);
  pbk1.fill(1.0f);
  const bool have_layer = bed_layer.allocated() && bed_layer.size() >= 1;
  const perc_entry_rec* d50_entry = have_layer ? &bed_layer(1).perc[static_cast<size_t>(perc_index[50] - 1)] : nullptr;
  if (nlay == 1 && d50_entry && !qel::trim_right(d50_entry->file).empty()) d50_var_on = true;
  if (const_size_on) d50_var_on = false;
  if (d50_var_on) {
    if (!d50_entry || qel::trim_right(d50_entry->file).empty()) {
      DIAG_WARNING("Missing D50 dataset for variable D50", "  Using transport grain size as D50");
      d50_var_on = false;
    } else {
      if (!BED_DATASET_EXISTS(d50_entry->file, d50_entry->path))
        REPORT_MISSING_PERCENTILE(d50_entry->file, d50_entry->path);
      READ_BED_DATASET(d50_entry->file, d50_entry->path, d50, positive, "  A grain diameter must be larger than 0");
      for (int i = 1; i <= ncd; ++i) d50(i) /= 1000.0f;  // the dataset holds mm
    }
  }
  if (!sed_class.allocated() || sed_class.size() < 1) {
    if (!d50_var_on)
      DIAG_ERROR("No sediment grain size specified",
                 "  Give SEDIMENT_GRAIN_SIZE, CONSTANT_GRAIN_SIZE, TRANSPORT_GRAIN_SIZE, a size class or D50_DATASET");
    // The class diameter is the mean D50 of the active cells, in mm.
    d50_size_on = true;
    nsed = 1;
    nlay = 1;
    GROW_SIZE_CLASSES();
    GROW_BED_LAYERS();
    float sum = 0.0f;
    for (int i = 1; i <= GRID_DATA::ncells; ++i) sum += d50(i);
    sed_class(1).diameter = sum * 1000.0f / static_cast<float>(GRID_DATA::ncells);
  }
  if (!(sed_class(1).diameter > 0.0f)) DIAG_ERROR("No sediment grain size specified", "  Size class 1 has no diameter");
  diam.allocate(nsed);
  diam.fill(sed_class(1).diameter / 1000.0f);
  if (!d50_var_on) d50.fill(diam(1));
  for (int i = 1; i <= ncd; ++i) d90(i) = 2.5f * d50(i);
}

// Step 5: class diameters and bounds, in mm.
void class_diameters() {
  if (nsed < 2) nsed = 5;
  diam.allocate(nsed);
  diamlim.allocate(nsed + 1);
  const int nrec = sed_class.allocated() ? sed_class.size() : 0;
  // How class k gave its size: 0 not at all, 1 a diameter, 2 its limits.
  auto size_given = [&](int k) { return k <= nrec ? sed_class(k).diam_spec : 0; };
  int sum = 0;
  for (int k = 1; k <= nrec; ++k) sum += sed_class(k).diam_spec;
  if (nrec == 0 || sum == 0) DIAG_ERROR("Cannot determine sediment size class diameters");
  for (int k = 1; k <= nsed; ++k) {
    if (size_given(k) == 1) {
      diam(k) = sed_class(k).diameter;
    } else if (size_given(k) == 2) {
      diam(k) = std::sqrt(sed_class(k).diam_lower * sed_class(k).diam_upper);
    } else {
      DIAG_ERROR("Missing grain size for ", free_line({"  Size class: ", k}));
    }
  }
  // Inner bounds at the geometric mean of neighbouring diameters unless a
  // class gives its limits (a later class overwrites a shared bound); the
  // outer bounds mirrored in the logarithm.
  for (int k = 2; k <= nsed; ++k) {
    if (size_given(k) == 1) {
      diamlim(k) = std::sqrt(diam(k) * diam(k - 1));
    } else {
      diamlim(k) = sed_class(k).diam_lower;
      diamlim(k + 1) = sed_class(k).diam_upper;
    }
  }
  if (size_given(1) == 1) {
    diamlim(1) = diam(1) * diam(1) / diamlim(2);
  } else {
    diamlim(1) = sed_class(1).diam_lower;
    diamlim(2) = sed_class(1).diam_upper;
  }
  if (size_given(nsed) == 1) {
    diamlim(nsed + 1) = diam(nsed) * diam(nsed) / diamlim(nsed);
  } else {
    diamlim(nsed) = sed_class(nsed).diam_lower;
    diamlim(nsed + 1) = sed_class(nsed).diam_upper;
  }
  for (int b = 2; b <= nsed + 1; ++b)
    if (!(diamlim(b) > diamlim(b - 1)))
      DIAG_ERROR("Sediment size class limits do not increase", free_line({"  Size class: ", b - 1}));
}

// Step 8: settling velocity and incipient motion of every class (diam in m).
void class_properties() {
  const float drho = rhosed - FLOW_DATA::rho_water;
  for (qel::Array1<float>* a : {&wsfall, &dstar, &shields_cr, &taucr, &csf}) a->allocate(nsed);
  for (int k = 1; k <= nsed; ++k) {
    const sed_class_rec rec = k <= sed_class.size() ? sed_class(k) : sed_class_rec{};
    csf(k) = rec.corey_sf;
    dstar(k) = dstar_fac * diam(k);
    if (rec.ws_form == 1) {
      wsfall(k) = rec.ws;
    } else if (rec.ws_form == 3) {
      wsfall(k) = FALL_VELOCITY_WU(csf(k), diam(k), dstar(k));
    } else {
      wsfall(k) = FALL_VELOCITY_SOULSBY(FLOW_DATA::visc_kin, diam(k), dstar(k), 0.0f);
    }
    // The adaptation and the settling flux divide by the settling velocity.
    if (!(wsfall(k) > 0.0f) || std::isinf(wsfall(k)))
      DIAG_ERROR("Problem specifying sediment fall velocity",
                 free_line({"  Size class: ", k, "  Fall velocity (m/s): ", wsfall(k)}),
                 "  A settling velocity must be larger than 0");
    switch (rec.crit_form) {
      case 1:
        shields_cr(k) = rec.shields_crit;
        taucr(k) = (diam(k) * 9.81f * drho) * shields_cr(k);
        break;
      case 2:
        taucr(k) = rec.tau_crit;
        shields_cr(k) = taucr(k) / (diam(k) * 9.81f * drho);
        break;
      case 4:
        shields_cr(k) = CRIT_SHIELDS_WU(dstar(k));
        taucr(k) = (diam(k) * 9.81f * shields_cr(k)) * drho;
        break;
      default:
        shields_cr(k) = CRIT_SHIELDS_SOULSBY(dstar(k));
        taucr(k) = (diam(k) * 9.81f * shields_cr(k)) * drho;
    }
    if (!(shields_cr(k) >= 0.0f) || !(taucr(k) >= 0.0f)) DIAG_ERROR("Problem specifying incipient motion");
  }
}

// Step 9: the transport arrays with their start values.
void transport_arrays() {
  filled(Ctk, 0.0f);
  filled(Ctk1, 0.0f);
  filled(Ct, 0.0f);
  if (FLOW_DATA::tscheme == 2) {
    filled(ctk2, 0.0f);
    filled(ctk_exchanged, 0.0f);
  }
  filled(Ctkstar, 0.0f);
  filled(CtstarP, 0.0f);
  filled(Ctstar, 0.0f);
  filled(rsk, 1.0f);
  filled(rs, 1.0f);
  filled(sed_prof_ref, 0.0f);
  filled(sed_mix, 0.0f);
  filled(dCtkx, 0.0f);
  filled(dCtky, 0.0f);
  filled(sed_res, 0.0f);
  filled(sed_resmax, 0.0f);
  filled(qtx, 0.0f);
  filled(qty, 0.0f);
  filled(dzb, 0.0f);
  zb1.allocate(GRID_DATA::ncellsd);
  zb0.allocate(GRID_DATA::ncellsd);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) zb0(i) = zb1(i) = GRID_DATA::zb(i);
  zbr.allocate(GRID_DATA::ncellsd);  // 0: the bed of the input
  filled(alphat, 1.0f);
  filled(sed_inflow_coef, 0.0f);
  sed_inflow_given.allocate(GRID_DATA::ncellsd);
  sed_inflow_given.fill(0);
  filled(ctk_held, 0.0f);
}

}  // namespace

void READ_BED_DATASET(std::string_view file, std::string_view path, qel::Array1<float>& values, bool (*valid)(float),
                      std::string_view rule) {
  int status = 0;
  READ_XMDF_SCALAR(BED_DATASET_FILE(file), path, values, status);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (std::isfinite(values(i)) && valid(values(i))) continue;
    DIAG_ERROR("Invalid value in sediment dataset", "  File: " + std::string(qel::trim_right(file)),
               "  Path: " + std::string(qel::trim_right(path)), free_line({"  Cell: ", i, "  Value: ", values(i)}),
               rule);
  }
}

void PREPARE_SEDIMENT() {
  const int ncd = GRID_DATA::ncellsd;
  derived_constants();
  d50.allocate(ncd);
  d90.allocate(ncd);
  if (nsed >= 2) single_size = false;
  if (single_size) {
    single_size_classes();
  } else {
    BED_LAYER_LIMITS();
    class_diameters();
    // The layer count sizes arrays of cells x classes x layers.
    sedcards::sized_by_count("BED_LAYERS_MAX_NUMBER", nlay, sedcards::layer_count_bytes(nlay, ncd, nsed), [&] {
      dzbk.allocate(ncd, nsed);
      pbk.allocate(ncd, nsed, nlay);
      pbk1.allocate(ncd, nsed);
      filled(pbkstar, 0.0f);
      INITIAL_BED_COMPOSITION();
      INITIAL_LAYER_THICKNESS();
    });
  }
  class_properties();
  transport_arrays();
  RESOLVE_SEDIMENT_OPTIONS();
}
