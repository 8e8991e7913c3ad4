// sediment_restart.cpp - the sediment block of the restart group: what the
// next sediment step reads from the steps before it and cannot form again
// exactly from the datasets of a hot-start file.
//
// The concentrations and total-load factors of the levels the time terms
// read, the sediment in the water of dry cells, the gradients carried into the next assembly, the bed (with its
// ghosts, its slopes and face values, the start bed of the morphology change and the last
// step's change), the layers and their fractions, the capacities, loads and
// adaptation lengths the step leaves, the residual measures, the cumulative
// balance and the position of every sediment inflow series. Fields a step
// forms anew are written too where a step's output reads them before it
// forms them again, so the continued run writes what the whole run writes.
#include <algorithm>
#include <vector>

#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "output/restart.h"
#include "sediment/sediment.h"

namespace {

template <class Visit>
void sediment_fields(Visit&& visit) {
  using namespace SED_DATA;
  for (auto& [name, a] : {std::pair<const char*, qel::Array2<float>*>{"Ctk", &Ctk}, {"Ctk1", &Ctk1},
                          {"ctk2", &ctk2}, {"btk", &btk}, {"btk1", &btk1}, {"btk2", &btk2}, {"bsk", &bsk},
                          {"dCtkx", &dCtkx}, {"dCtky", &dCtky}, {"dzbk", &dzbk}, {"rsk", &rsk},
                          {"CtstarP", &CtstarP}, {"Ctkstar", &Ctkstar}, {"pbk1", &pbk1}, {"pbkstar", &pbkstar},
                          {"db", &db}, {"db1", &db1}, {"Sb", &Sb}, {"varsigma", &varsigma}, {"qbk", &qbk},
                          {"qwsk", &qwsk}, {"qwsk_lund", &qwsk_lund}, {"sed_prof_ref", &sed_prof_ref},
                          {"sed_mix", &sed_mix}, {"zbk", &GRID_DATA::zbk}, {"ctk_held", &ctk_held},
                          {"ctk_exchanged", &ctk_exchanged}})
    visit(name, *a);
  for (auto& [name, a] : {std::pair<const char*, qel::Array1<float>*>{"zb", &GRID_DATA::zb},
                          {"dzbx", &GRID_DATA::dzbx}, {"dzby", &GRID_DATA::dzby}, {"zb0", &zb0}, {"zb1", &zb1},
                          {"dzb", &dzb}, {"d50", &d50}, {"d90", &d90}, {"Ct", &Ct}, {"Ctstar", &Ctstar},
                          {"rs", &rs}, {"qtx", &qtx}, {"qty", &qty}, {"alphat", &alphat}, {"lbed", &lbed},
                          {"lsus", &lsus}, {"ltot", &ltot}, {"sed_res", &sed_res}, {"sed_resmax", &sed_resmax}})
    visit(name, *a);
  visit("pbk", pbk);
  visit("zbr", zbr);
}

template <class Visit>
void sediment_values(Visit&& visit) {
  using namespace SED_DATA;
  visit("Ctk_res", Ctk_res);
  visit("errpbk", errpbk);
  visit("Ctk_res_prev", Ctk_res_prev);
  visit("errpbk_prev", errpbk_prev);
  visit("morph_on", morph_on);
  visit("sed_bal_cum", sed_bal_cum);
  visit("sed_bal_started", sed_bal_started);
  visit("sed_bal_store0", sed_bal_store0);
  visit("sed_bal_storage", sed_bal_storage);
  visit("sed_bal_undecided", sed_bal_undecided);
}

}  // namespace

void RESTART_WRITE_SEDIMENT(hid_t group) {
  using namespace qel::restart;
  if (!SED_DATA::sed_on) return;
  // The counts the fields are sized by: the check of a file's extents
  // bounds its fields by them, so that a file of other counts is said not
  // to fit the run that continues it.
  put(group, "nsed", SED_DATA::nsed);
  put(group, "nlay", SED_DATA::nlay);
  sediment_fields([&](const char* name, const auto& a) { put(group, name, a); });
  sediment_values([&](const char* name, const auto& v) { put(group, name, v); });
  std::vector<int> itime;
  for (int b = 1; b <= SED_DATA::n_sed_cs; ++b) itime.push_back(SED_DATA::sed_bnd(b).itime);
  if (!itime.empty()) put(group, "series_position", itime.data(), itime.size());
}

void SED_KEEP_STATE(SedimentStateCopy& copy) {
  copy.fields.clear();
  sediment_fields([&](const char*, const auto& a) { copy.fields.emplace_back(a.data(), a.data() + a.size()); });
}

void SED_RESTORE_STATE(const SedimentStateCopy& copy) {
  size_t n = 0;
  sediment_fields([&](const char*, auto& a) {
    const std::vector<float>& kept = copy.fields[n++];
    std::copy(kept.begin(), kept.end(), a.data());
  });
}

void RESTART_READ_SEDIMENT(hid_t group) {
  using namespace qel::restart;
  // A run without sediment reads none of the block: its flow goes on over
  // the grid's bed (RESTART_READ says so).
  if (!SED_DATA::sed_on) return;
  sediment_fields([&](const char* name, auto& a) { get(group, name, a); });
  sediment_values([&](const char* name, auto& v) { get(group, name, v); });
  std::vector<int> itime(static_cast<size_t>(SED_DATA::n_sed_cs));
  if (!itime.empty() && get(group, "series_position", itime.data(), itime.size()))
    for (int b = 1; b <= SED_DATA::n_sed_cs; ++b) SED_DATA::sed_bnd(b).itime = itime[static_cast<size_t>(b - 1)];
}
