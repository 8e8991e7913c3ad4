// wavenumber_current.cpp - the flow side's wave number with a current.
#include "coupling/wavenumber_current.h"

#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "base/text_format.h"

namespace {

// The report of a wave that cannot be solved, on the console and in the log.
void report(const char* title, float om, float th, float h, float u, float v) {
  using qel::text::free_line;
  DIAG_MESSAGE(title, free_line({"wa=", om}), free_line({"wd=", th}), free_line({"h=", h}), free_line({"u=", u}),
               free_line({"v=", v}));
}

}  // namespace

void WAVENUMBER_CURRENT(float th, float h, float u, float v, float om, float& c, float& cg, float& sg, float& wk) {
  constexpr float g = 9.806f;
  // Current-free start (explicit approximation) and the current along the waves.
  const float x = om * std::sqrt(h / g);
  const float k0 = x * x / std::pow(1.0f - std::exp(-std::pow(x, 2.4908f)), 0.4015f) / h;
  const float un = u * std::cos(th) + v * std::sin(th);
  const float s0 = om - k0 * un;
  float k = 0.7f * s0 * s0 / g / std::tanh(k0 * h) + 0.3f * k0;
  for (int n = 1; n <= 10; ++n) {
    const float sigma = om - un * k;
    sg = sigma;
    const float t = std::tanh(h * k);
    const float knew = k - (g * k * t - sigma * sigma) / (g * (t + (1.0f - t * t) * h * k) + 2.0f * sigma * un);
    if (knew < 1.0e-6f || knew > 1.0e6f) {
      k = 2.5f * k0;
      report("WARNING: Wave blocking detected in wavenumber", om, th, h, u, v);
      break;
    }
    if (std::isnan(knew)) {
      // Reported; the speeds follow from the fallback wave number.
      k = 2.5f * k0;
      report("ERROR: Calculated NaN value for wk in wavenumber", om, th, h, u, v);
      break;
    }
    const bool converged = std::fabs(knew - k) < 1.0e-4f;
    k = knew;
    if (converged) break;
  }
  wk = k;
  sg = om - un * k;
  c = sg / k;
  const float kh = k * h;
  cg = (kh / std::sinh(2.0f * std::min(kh, 10.0f)) + 0.5f) * c;
}
