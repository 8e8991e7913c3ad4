// der_coef_wls.cpp - weighted least-squares gradient weights.
#include "numerics/der_coef_wls.h"

#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/geometry_2dm.h"
#include "numerics/der_coef_gg.h"
#include "base/messages.h"
#include "base/text_format.h"

void DER_COEF_WLS(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder) {
  QEL_SERIAL_ONLY("DER_COEF_WLS");
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const int npos = op.nstenmax;  // positions 0..nstenmax-1
  // Kept between calls, so that the wet/dry refresh allocates nothing.
  static std::vector<float> wcxt, wcyt, ca, cb, cw;
  static std::vector<int> memx, memy, used;
  for (auto* w : {&wcxt, &wcyt, &ca, &cb, &cw}) w->resize(npos);
  for (auto* m : {&memx, &memy, &used}) m->resize(npos);
  const bool has_ext = igridtype == 2 && ncell_ext.allocated() && ncell_ext.ubound() >= ncellsd && nmaxextcell > 0;

  for (int l = 1; l <= ncellder; ++l) {
    const int i = idcellder(l);
    if (op.iwetdry == 1 && iwet(i) == 0) {
      op.nstenx(i) = 0;
      op.nsteny(i) = 0;
      continue;
    }
    // Face neighbours at positions 1..ncface(i), then the extended stencil of
    // a mesh (cells sharing only a corner); other grids have none.
    const int next = has_ext ? ncell_ext(i) : 0;
    const int last = ncface(i) + next;
    if (last > npos - 1)
      DIAG_ERROR("Problem calculating gradient coefficients",
                 "  Stencil of cell " + std::to_string(i) + " exceeds its capacity of " + std::to_string(npos));
    std::fill(used.begin(), used.end(), 0);
    std::fill(memx.begin(), memx.end(), 0);
    memx[0] = i;
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    bool dried = false;  // a neighbour left out as dry
    for (int s = 1; s <= last; ++s) {
      const int n = (s <= ncface(i)) ? cell2cell(s, i) : cell_ext(s - ncface(i), i);
      memx[s] = n;
      if (!(op.iwetdry == 0 || iwet(n) == 1)) {
        dried = true;
        continue;
      }
      used[s] = 1;
      const float ddx = x(n) - x(i);
      const float ddy = y(n) - y(i);
      const float d = std::sqrt(ddx * ddx + ddy * ddy);
      float dp = 1.0f;  // d^p, an integer power
      for (int p = 0; p < DER_LIB::idw_power; ++p) dp *= d;
      const float w = 1.0f / dp;
      ca[s] = w * ddx;
      cb[s] = w * ddy;
      cw[s] = w;
      sxx += ca[s] * ca[s];
      syy += cb[s] * cb[s];
      sxy += ca[s] * cb[s];
    }
    const float det = sxx * syy - sxy * sxy;
    // The normal equations are singular when the used neighbours do not span
    // two directions. The test is relative (det / (Sxx Syy) is the squared
    // sine of the angle between the two offset columns), so it does not
    // depend on the cell size or on the distance power.
    if (!(std::fabs(static_cast<double>(det)) > 1e-6 * static_cast<double>(sxx) * static_cast<double>(syy))) {
      // Neighbours lost to drying (every one of them around a pool left by
      // the tide, or all but those of a narrow channel): the cell takes a
      // zero gradient, as a dry cell does; a drying event never ends the run.
      if (dried) {
        op.nstenx(i) = 0;
        op.nsteny(i) = 0;
        continue;
      }
      DIAG_ERROR("Problem in Cell-based weighted least-squares method", "  Ill conditioned matrix");
    }
    const float inv = 1.0f / det;
    std::fill(wcxt.begin(), wcxt.end(), 0.0f);
    std::fill(wcyt.begin(), wcyt.end(), 0.0f);
    for (int s = 1; s <= last; ++s) {
      if (!used[s]) continue;
      const float cx = cw[s] * inv * (syy * ca[s] - sxy * cb[s]);
      const float cy = cw[s] * inv * (sxx * cb[s] - sxy * ca[s]);
      wcxt[s] = cx;
      wcyt[s] = cy;
      wcxt[0] -= cx;
      wcyt[0] -= cy;
    }
    float sumwx = 0.0f, sumwy = 0.0f, mx = 0.0f, my = 0.0f;
    for (int j = 0; j < npos; ++j) {
      sumwx += wcxt[j];
      sumwy += wcyt[j];
      mx = std::max(mx, std::fabs(wcxt[j]));
      my = std::max(my, std::fabs(wcyt[j]));
    }
    if (std::fabs(sumwx) > 1e-5f * mx || std::fabs(sumwy) > 1e-5f * my) {
      std::vector<float> both(wcxt);
      both.insert(both.end(), wcyt.begin(), wcyt.end());
      DIAG_ERROR("Problem calculating gradient coefficients",
                 qel::text::list_line({i, sumwx, sumwy}).substr(0, 100), der_diag_line("", both));
    }
    memy = memx;
    DER_COEF_PACK(npos - 1, wcxt.data(), wcyt.data(), memx.data(), memy.data(), op.nstenmax, op, i);
    DER_COEF_ZERO_SUM(op, i);
  }
}
