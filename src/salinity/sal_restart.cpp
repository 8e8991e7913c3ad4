// sal_restart.cpp - the salinity block of the restart state: what the next
// salinity step reads of earlier steps. The salinity of the step just made
// (ghost cells included) and of the step before it, with what each holds
// below its last digit, which the end-of-step update moves to the previous
// and second previous levels, the salt in the
// water of dry cells, the series interval each boundary had reached, and the
// residual of the last solve (a statistics sample at the restart reads it).
// A file written without the residual leaves it as the set-up made it.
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
  qel::restart::put(group, "rsal", rsal);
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
  qel::restart::get(group, "rsal", rsal);
  std::vector<int> itime(static_cast<size_t>(nsal_bnd));
  if (!itime.empty() && qel::restart::get(group, "itime", itime.data(), itime.size()))
    for (int b = 1; b <= nsal_bnd; ++b) sal_bnd(b).itime = itime[static_cast<size_t>(b - 1)];
}
