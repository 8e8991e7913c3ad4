// bnd_cross_shore.cpp - cross-shore boundaries: open strings on which nothing
// is prescribed from outside. At every outer iteration the velocity through
// the string comes from a one-dimensional balance along it,
//   lateral mixing + forcing = bottom friction,
// solved by under-relaxed Gauss-Seidel sweeps from the deep end of the
// string; and the level along it from integrating the along-string forcing
// from its first cell, 9.81 h d(eta)/ds = F.
//
// The middle cell's boundary face decides the string's axis: a north or
// south face (string along x) carries the y velocity (cs_aux2) through it and
// the level varies with x; an east or west face the x velocity (cs_aux1), the
// level varying with y.
#include <algorithm>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "boundary/bnd_forcing.h"
#include "flow/friction.h"

using namespace BND_DATA;
using namespace FLOW_DATA;

namespace {

// True when the string runs along x (north or south boundary faces).
bool along_x(const cs_bnd_rec& r) {
  const int m = std::max(1, r.nbcells / 2);
  return GRID_DATA::idirface(r.faces(m), r.cells(m)) % 2 == 1;
}

}  // namespace

void BND_CROSS_SHORE_VEL() {
  const bool waves = STEER_DATA::run_mode >= 3;
  const int sweeps = std::max(5, 30 - iter * iter);
  for (int b = 1; b <= n_cs_bnd; ++b) {
    cs_bnd_rec& r = cs_bnd(b);
    const int n = r.nbcells;
    const bool x_string = along_x(r);
    // The velocity through the string, its spacing across the string and its
    // forcing; the other component is held at 0.
    qel::Array1<float>& V = x_string ? r.cs_aux2 : r.cs_aux1;
    (x_string ? r.cs_aux1 : r.cs_aux2).fill(0.0f);
    const qel::Array1<float>& spacing = x_string ? GRID_DATA::dx : GRID_DATA::dy;
    auto cell = [&](int k) { return r.cells(k); };

    // Lateral coefficient of neighbour j seen from cell k: the mixing across
    // the face between them; a dry neighbour gives nothing.
    auto lateral = [&](int k, int j) {
      const int ck = cell(k), cj = cell(j);
      return static_cast<float>(iwet(cj)) * 0.5f * (vis(ck) + vis(cj)) * (h(ck) + h(cj)) /
             (spacing(ck) * (spacing(ck) + spacing(cj)));
    };
    // Bottom friction of cell k at its current velocity through the string.
    auto friction = [&](int k) {
      const int c = cell(k);
      if (!waves) return FRIC_DATA::cfrict(c);
      const int g = GRID_DATA::cell2cell(r.faces(k), c);
      const float uu = x_string ? u(g) : V(k);
      const float vv = x_string ? V(k) : v(g);
      using namespace WAVE_FIELD_DATA;
      return FRIC_POINT(h(c), FRIC_DATA::cfrict(c), FRIC_DATA::z0(c), uu, vv, us(c), vs(c), Worb(c), Worbrep(c),
                        Wper(c), Wang(c));
    };
    auto forcing = [&](int k) { return x_string ? BND_FORCE_Y(cell(k)) : BND_FORCE_X(cell(k)); };

    for (int s = 0; s < sweeps; ++s) {
      for (int k = 1; k <= n; ++k) {
        const float a_prev = k > 1 ? lateral(k, k - 1) : 0.0f;
        const float a_next = k < n ? lateral(k, k + 1) : 0.0f;
        float num = forcing(k);
        if (k > 1) num += a_prev * V(k - 1);
        if (k < n) num += a_next * V(k + 1);
        // The 1e-15 keeps the division defined when every term vanishes.
        float den = 0.0f;
        if (k == 1) den = a_next + 1.0e-15f + friction(k);
        else if (k == n) den = a_prev + 1.0e-15f + friction(k);
        else den = a_next + 1.0e-15f + a_prev + friction(k);
        V(k) = 0.5f * (num / den + V(k)) * static_cast<float>(iwet(cell(k)));
      }
    }
  }
}

void BND_CROSS_SHORE_WSE() {
  for (int b = 1; b <= n_cs_bnd; ++b) {
    cs_bnd_rec& r = cs_bnd(b);
    if (r.nbcells < 1) continue;
    const bool x_string = along_x(r);
    const qel::Array1<float>& s = x_string ? GRID_DATA::x : GRID_DATA::y;
    r.wse(1) = p(r.cells(1)) * gravinv;
    for (int k = 1; k < r.nbcells; ++k) {
      const int c = r.cells(k), c1 = r.cells(k + 1);
      const float f = x_string ? BND_FORCE_X(c) + BND_FORCE_X(c1) : BND_FORCE_Y(c) + BND_FORCE_Y(c1);
      const float hsum = h(c) + h(c1);
      r.wse(k + 1) = r.wse(k) + (hsum > 0.0f ? f * (s(c1) - s(c)) / hsum * gravinv : 0.0f);
    }
  }
}
