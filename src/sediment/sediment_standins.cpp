// Stand-ins of the sediment routines until they are built: no sediment transport.
#include "sediment/sediment.h"

#include <cmath>

#include "GRID_DATA.h"
#include "SED_DATA.h"

void SEDIMENT_DEFAULTS() {
  SED_DATA::sed_on = false;
  SED_DATA::conc_profile = 1;
  SED_DATA::single_size = true;
}
void READ_SEDIMENT_CARD(std::string_view, bool& found) { found = false; }
void PREPARE_SEDIMENT() {}
void REPORT_SEDIMENT_SETTINGS() {}
void SED_IMP() {}

// The percentile lies in the class k where the cumulative fraction passes it:
// linear in the cumulative fraction, geometric between the class bounds.
void SEDPERCENTILE(int percentile, qel::Array1<float>& diameters) {
  using namespace SED_DATA;
  const float per = static_cast<float>(percentile) / 100.0f;
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    float d = diamlim(1);
    float below = 0.0f;
    for (int k = 1; k <= nsed; ++k) {
      const float top = below + pbk(i, k, 1);
      if (below < per && per <= top) {
        const float w = (top - per) / (top - below);
        d = std::exp((1.0f - w) * logdiamlim(k + 1) + w * logdiamlim(k));
      }
      below = top;
    }
    if (per >= below) d = diamlim(nsed + 1);
    diameters(i) = d;
  }
}
