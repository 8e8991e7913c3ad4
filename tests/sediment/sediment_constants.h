// Sediment and water constants that the formula tests set by hand, as the
// set-up would: quartz in sea water.
#pragma once

#include "FLOW_DATA.h"
#include "SED_DATA.h"

namespace qel::test {

constexpr double kRhoWater = 1025.0;
constexpr double kRhoSed = 2650.0;
constexpr double kViscKin = 1.1812e-6;
constexpr double kGred = (kRhoSed / kRhoWater - 1.0) * 9.81;
constexpr double kAWatanabe = 0.5;

// Sets the module constants the kernels read and restores them afterwards.
class SedimentConstantsScope {
 public:
  SedimentConstantsScope()
      : rho_(FLOW_DATA::rho_water), visc_(FLOW_DATA::visc_kin), gred_(SED_DATA::gred), aw_(SED_DATA::a_watanabe_eff) {
    FLOW_DATA::rho_water = static_cast<float>(kRhoWater);
    FLOW_DATA::visc_kin = static_cast<float>(kViscKin);
    SED_DATA::gred = static_cast<float>(kGred);
    SED_DATA::a_watanabe_eff = static_cast<float>(kAWatanabe / (kRhoWater * 9.81));
  }
  ~SedimentConstantsScope() {
    FLOW_DATA::rho_water = rho_;
    FLOW_DATA::visc_kin = visc_;
    SED_DATA::gred = gred_;
    SED_DATA::a_watanabe_eff = aw_;
  }

 private:
  float rho_, visc_, gred_, aw_;
};

// Relative tolerance of a single-precision formula against its double form.
inline double single_tol(double expected, double rel = 5e-5) { return std::abs(expected) * rel + 1e-30; }

}  // namespace qel::test
