// sal_restart.cpp - the salinity block of the restart state: what the next
// salinity step reads of earlier steps. The salinity of the step just made
// (ghost cells included) and of the step before it, which the end-of-step
// update moves to the previous and second previous levels, and the series
// interval each boundary had reached.
#include <vector>

#include "SAL_DATA.h"
#include "output/restart.h"
#include "salinity/salinity.h"

using namespace SAL_DATA;

void RESTART_WRITE_SALINITY(hid_t group) {
  if (!calc_salinity) return;
  qel::restart::put(group, "sal", sal);
  qel::restart::put(group, "sal_old", sal_old);
  std::vector<int> itime;
  for (int b = 1; b <= nsal_bnd; ++b) itime.push_back(sal_bnd(b).itime);
  if (!itime.empty()) qel::restart::put(group, "itime", itime.data(), itime.size());
}

void RESTART_READ_SALINITY(hid_t group) {
  if (!calc_salinity) return;
  qel::restart::get(group, "sal", sal);
  qel::restart::get(group, "sal_old", sal_old);
  std::vector<int> itime(static_cast<size_t>(nsal_bnd));
  if (!itime.empty() && qel::restart::get(group, "itime", itime.data(), itime.size()))
    for (int b = 1; b <= nsal_bnd; ++b) sal_bnd(b).itime = itime[static_cast<size_t>(b - 1)];
}
