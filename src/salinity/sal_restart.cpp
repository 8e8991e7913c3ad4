// sal_restart.cpp - the salinity block of the restart state: what the next
// salinity step reads of earlier steps. The salinity of the step just made
// (ghost cells included) and of the step before it, with what each holds
// below its last digit, which the end-of-step update moves to the previous
// and second previous levels, the salt in the water of dry cells, the highest
// salinity the inputs have brought (the bound of the salt cells hold), the series
// interval each boundary had reached, the residual of the last solve (a
// statistics sample at the restart reads it), and the salinity gradient of
// the last sweep: on cells whose gradient carries a lagged term (mesh and
// joint cells) the next step's first gradient reads it, and without it a
// continued triangle beach wrote salinities a digit off the whole run's.
// A file written without the residual or the gradient leaves it as the
// set-up made it.
#include <vector>

#include "SAL_DATA.h"
#include "output/restart.h"
#include "salinity/salinity.h"

using namespace SAL_DATA;

void RESTART_WRITE_SALINITY(hid_t group) {
  if (!calc_salinity) return;
  qel::restart::put(group, "sal", sal);
  qel::restart::put(group, "sal_old", sal_old);
  qel::restart::put(group, "sal_rem", sal_rem);
  qel::restart::put(group, "sal_old_rem", sal_old_rem);
  qel::restart::put(group, "sal_held", sal_held);
  qel::restart::put(group, "sal_bound", sal_bound);
  qel::restart::put(group, "rsal", rsal);
  qel::restart::put(group, "dsalx", dsalx);
  qel::restart::put(group, "dsaly", dsaly);
  std::vector<int> itime;
  for (int b = 1; b <= nsal_bnd; ++b) itime.push_back(sal_bnd(b).itime);
  if (!itime.empty()) qel::restart::put(group, "itime", itime.data(), itime.size());
}

void RESTART_READ_SALINITY(hid_t group) {
  if (!calc_salinity) return;
  qel::restart::get(group, "sal", sal);
  qel::restart::get(group, "sal_old", sal_old);
  qel::restart::get(group, "sal_rem", sal_rem);
  qel::restart::get(group, "sal_old_rem", sal_old_rem);
  qel::restart::get(group, "sal_held", sal_held);
  // A file without it: the first step takes it from the field read.
  if (!qel::restart::get(group, "sal_bound", sal_bound)) sal_bound = -1.0f;
  qel::restart::get(group, "rsal", rsal);
  qel::restart::get(group, "dsalx", dsalx);
  qel::restart::get(group, "dsaly", dsaly);
  std::vector<int> itime(static_cast<size_t>(nsal_bnd));
  if (!itime.empty() && qel::restart::get(group, "itime", itime.data(), itime.size()))
    for (int b = 1; b <= nsal_bnd; ++b) sal_bnd(b).itime = itime[static_cast<size_t>(b - 1)];
}
