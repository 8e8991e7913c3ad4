// interp_wind.cpp - windowed search of a curvilinear grid for the cells that
// hold the flow cell centres.
#include "grid/interp_wind.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/messages.h"
#include "grid/interp_cart.h"
#include "base/text_format.h"

namespace {

// Half the absolute cross product of the edge vectors from (xa, ya).
inline float tri_area(float xa, float ya, float xb, float yb, float xc, float yc) {
  return 0.5f * std::fabs((xb - xa) * (yc - ya) - (xc - xa) * (yb - ya));
}

}  // namespace

void WIND_GRID_LOOKUP(int ni, int nj, const qel::Array2<float>& xw, const qel::Array2<float>& yw, int /*nd*/, int n,
                      const qel::Array1<float>& xt, const qel::Array1<float>& yt, qel::Array2<int>& curv2tel_ind,
                      qel::Array3<float>& curv2tel_w, int said) {
  const int nci = ni - 1, ncj = nj - 1;  // cells per direction
  const bool has_cells = nci >= 1 && ncj >= 1;

  // Cell areas, as two triangles split along the diagonal P(i,j)-P(i+1,j+1).
  qel::Array2<float> area;
  if (has_cells) {
    area.allocate(nci, ncj);
    for (int i = 1; i <= nci; ++i)
      for (int j = 1; j <= ncj; ++j)
        area(i, j) = tri_area(xw(i, j), yw(i, j), xw(i + 1, j), yw(i + 1, j), xw(i + 1, j + 1), yw(i + 1, j + 1)) +
                     tri_area(xw(i, j), yw(i, j), xw(i + 1, j + 1), yw(i + 1, j + 1), xw(i, j + 1), yw(i, j + 1));
  }

  int ia = 1, ib = nci, ja = 1, jb = ncj;
  for (int t = 1; t <= n; ++t) {
    const float px = xt(t), py = yt(t);
    bool found = false;
    while (has_cells) {
      for (int i = ia; i <= ib && !found; ++i)
        for (int j = ja; j <= jb; ++j) {
          // Triangles of the point with the sides at j (S), at i+1 (I), at j+1 (N) and at i (Q).
          const float s = tri_area(px, py, xw(i, j), yw(i, j), xw(i + 1, j), yw(i + 1, j));
          const float e = tri_area(px, py, xw(i + 1, j), yw(i + 1, j), xw(i + 1, j + 1), yw(i + 1, j + 1));
          const float nn = tri_area(px, py, xw(i + 1, j + 1), yw(i + 1, j + 1), xw(i, j + 1), yw(i, j + 1));
          const float q = tri_area(px, py, xw(i, j + 1), yw(i, j + 1), xw(i, j), yw(i, j));
          if (!(s + e + nn + q < 1.001f * area(i, j))) continue;
          // Local coordinates: sf from the edge at j (0) to the edge at j+1 (1),
          // qf from the edge at i (0) to the edge at i+1 (1).
          const float sf = s / (s + nn);
          const float qf = q / (q + e);
          curv2tel_ind(1, t) = i;
          curv2tel_ind(2, t) = j;
          curv2tel_w(1, 1, t) = (1.0f - qf) * (1.0f - sf);
          curv2tel_w(2, 1, t) = qf * (1.0f - sf);
          curv2tel_w(1, 2, t) = (1.0f - qf) * sf;
          curv2tel_w(2, 2, t) = qf * sf;
          ia = std::max(i - 1, 1);
          ib = std::min(i + 1, nci);
          ja = std::max(j - 1, 1);
          jb = std::min(j + 1, ncj);
          found = true;
          break;
        }
      if (found) break;
      if (ia == 1 && ib == nci && ja == 1 && jb == ncj) break;
      ia = std::max(ia - 1, 1);
      ib = std::min(ib + 1, nci);
      ja = std::max(ja - 1, 1);
      jb = std::min(jb + 1, ncj);
    }
    if (found) continue;

    if (said < 0 || t <= said) {
      const std::string where = qel::text::free_line({"  Cell=", t, ", x=", px, "m, y=", py, "m"}).substr(0, 200);
      DIAG_WARNING("No wind grid cell found for: ", where, "  Using nearest neighbor");
    }
    if (!has_cells) continue;
    qel::interp::NearestPoint nearest;
    for (int i = 1; i <= nci; ++i)
      for (int j = 1; j <= ncj; ++j)
        nearest.offer(qel::interp::search_distance(px - xw(i, j), py - yw(i, j), 1e-20f,
                                                   qel::interp::SumOrder::dx_first),
                      i, j);
    curv2tel_ind(1, t) = nearest.i;
    curv2tel_ind(2, t) = nearest.j;
    curv2tel_w(1, 1, t) = 1.0f;
    curv2tel_w(2, 1, t) = 0.0f;
    curv2tel_w(1, 2, t) = 0.0f;
    curv2tel_w(2, 2, t) = 0.0f;
  }
}
