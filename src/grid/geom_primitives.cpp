// geom_primitives.cpp - areas, point tests, segment crossings, polygon cell
// geometry and corner weights.
#include "grid/geom_primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/math_lib.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Smallest value of a(0..n-1), starting from +infinity.
float smallest(int n, const float* a) {
  float m = kInf;
  for (int k = 0; k < n; ++k)
    if (a[k] < m) m = a[k];
  return m;
}

float largest(int n, const float* a) {
  float m = -kInf;
  for (int k = 0; k < n; ++k)
    if (a[k] > m) m = a[k];
  return m;
}

// Area of the triangle (xa,ya), (xb,yb), (xc,yc) in coordinates shifted by its
// own smallest x and y.
float triangle_area_of(float xa, float ya, float xb, float yb, float xc, float yc) {
  const float xt[3] = {xa, xb, xc};
  const float yt[3] = {ya, yb, yc};
  return TRIANGLE_AREA(xt, yt);
}

// Sum of the areas of the triangles (P, corner k, corner k+1) over all sides.
float sub_area_sum(float x, float y, int n, const float* xs, const float* ys) {
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    sum += triangle_area_of(x, y, xs[k], ys[k], xs[k1], ys[k1]);
  }
  return sum;
}

// Corners ordered by the key atan2(x - xmean, y - ymean) (the angle from +y
// toward +x), ascending, by the model's selection sort (first on ties).
void ordered_corners(int n, const float* xp, const float* yp, std::vector<float>& xo, std::vector<float>& yo) {
  float xsum = 0.0f;
  float ysum = 0.0f;
  for (int k = 0; k < n; ++k) {
    xsum += xp[k];
    ysum += yp[k];
  }
  const float xmean = xsum / static_cast<float>(n);
  const float ymean = ysum / static_cast<float>(n);
  std::vector<float> key(static_cast<std::size_t>(n));
  std::vector<int> idx(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) key[k] = std::atan2(xp[k] - xmean, yp[k] - ymean);
  SORT_INDEX(n, key.data(), idx.data());
  xo.resize(static_cast<std::size_t>(n));
  yo.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    xo[k] = xp[idx[k] - 1];
    yo[k] = yp[idx[k] - 1];
  }
}

// Weights that do not sum to 1 (a NaN sum included) are a failure.
bool weights_fail(float sum, float tolerance) { return !(std::fabs(sum - 1.0f) <= tolerance); }

// A free-form line of a label and a list of values.
std::string values_line(std::string_view label, int n, const float* values) {
  std::vector<qel::text::Value> items;
  items.reserve(static_cast<std::size_t>(n) + 1);
  items.emplace_back(label);
  for (int k = 0; k < n; ++k) items.emplace_back(values[k]);
  return qel::text::free_line(items);
}

std::string value_line(std::string_view label, float value) { return qel::text::free_line({label, value}); }

const std::string& key_prompt() {
  static const std::string line = qel::text::free_line({"  Press any key to continue."});
  return line;
}

// Inverse-distance weights of n corners in coordinates normalised to the
// corners' extent; returns the sum of the normalised weights.
float inverse_distance_weights(float x, float y, int n, const float* xc, const float* yc, float* w) {
  const float xmin = smallest(n, xc);
  const float xmax = largest(n, xc);
  const float ymin = smallest(n, yc);
  const float ymax = largest(n, yc);
  const float xn = (x - xmin) / (xmax - xmin);
  const float yn = (y - ymin) / (ymax - ymin);
  float s0 = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float dxk = (xc[k] - xmin) / (xmax - xmin) - xn;
    const float dyk = (yc[k] - ymin) / (ymax - ymin) - yn;
    const float d = std::sqrt(dxk * dxk + dyk * dyk);
    // A corner on the point takes nearly all the weight. A distance that is
    // not a number stays so (and fails the sum test below).
    w[k] = 1.0f / (d < 1.0e-6f ? 1.0e-6f : d);
    s0 += w[k];
  }
  float s = 0.0f;
  for (int k = 0; k < n; ++k) {
    w[k] = w[k] / s0;
    s += w[k];
  }
  return s;
}

}  // namespace

// ---- Areas ---------------------------------------------------------------------

float TRIANGLE_AREA(const float* xt, const float* yt) {
  const float xmin = smallest(3, xt);
  const float ymin = smallest(3, yt);
  const float x1 = xt[0] - xmin, x2 = xt[1] - xmin, x3 = xt[2] - xmin;
  const float y1 = yt[0] - ymin, y2 = yt[1] - ymin, y3 = yt[2] - ymin;
  return 0.5f * std::fabs(x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
}

float QUAD_AREA(const float* xq, const float* yq) {
  const float xmin = smallest(4, xq);
  const float ymin = smallest(4, yq);
  float x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = xq[k] - xmin;
    y[k] = yq[k] - ymin;
  }
  return 0.5f * std::fabs((x[0] - x[2]) * (y[1] - y[3]) + (x[1] - x[3]) * (y[2] - y[0]));
}

float POLYGON_AREA(int n, const float* xp, const float* yp) {
  if (n < 1) return 0.0f;
  const float xmin = smallest(n, xp);
  const float ymin = smallest(n, yp);
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    sum += (xp[k] - xmin) * (yp[k1] - ymin) - (xp[k1] - xmin) * (yp[k] - ymin);
  }
  return 0.5f * std::fabs(sum);
}

// ---- Point in figure -------------------------------------------------------------

bool POINT_IN_TRIANGLE(float x, float y, const float* xt, const float* yt, std::optional<float> area) {
  const float a = area ? *area : TRIANGLE_AREA(xt, yt);
  if (a <= 1.0e-15f) return false;
  const float s = triangle_area_of(x, y, xt[1], yt[1], xt[2], yt[2]) +
                  triangle_area_of(x, y, xt[0], yt[0], xt[2], yt[2]) +
                  triangle_area_of(x, y, xt[0], yt[0], xt[1], yt[1]);
  return std::fabs(s - a) / a <= 1.0e-4f;
}

bool POINT_IN_QUAD(float x, float y, const float* xq, const float* yq, std::optional<float> area) {
  const float a = area ? *area : QUAD_AREA(xq, yq);
  const float s = sub_area_sum(x, y, 4, xq, yq);
  return std::fabs(s - a) < 0.001f * a;
}

bool POINT_IN_POLYGON_AREAS(float x, float y, int n, const float* xp, const float* yp, std::optional<float> area) {
  if (n < 1) return false;
  const float a = area ? *area : POLYGON_AREA(n, xp, yp);
  float s = 0.0f;
  float c = -1.0f;
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    s += triangle_area_of(x, y, xp[k], yp[k], xp[k1], yp[k1]);
    c = (s - a) / a;
    if (c > 0.005f) return false;  // already more than the figure: outside
  }
  return std::fabs(c) < 0.001f;
}

bool POINT_IN_POLYGON(float x, float y, int capacity, int n, const float* xp, const float* yp) {
  if (n < 1) return false;
  std::vector<float> xo, yo;
  ordered_corners(n, xp, yp, xo, yo);
  // Count the sides crossed by the ray from the point toward +x. A side counts
  // for ya <= y < yb (or the reverse): horizontal sides never, a corner once.
  bool inside = false;
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    const float xa = xo[k], ya = yo[k], xb = xo[k1], yb = yo[k1];
    if ((ya <= y && y < yb) || (yb <= y && y < ya)) {
      const float xcross = xa + (y - ya) * (xb - xa) / (yb - ya);
      if (xcross > x) inside = !inside;
    }
  }
  return inside;
}

void ORDER_POLYGON(int n, float* xp, float* yp) {
  if (n < 1) return;
  std::vector<float> xo, yo;
  ordered_corners(n, xp, yp, xo, yo);
  for (int k = 0; k < n; ++k) {
    xp[k] = xo[k];
    yp[k] = yo[k];
  }
}

void SEGMENT_INTERSECTION(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float& xi,
                          float& yi, int& code) {
  // Shifted coordinates: the cross products below would lose every digit of
  // the crossing for projected coordinates in single precision.
  const float xs[4] = {x1, x2, x3, x4};
  const float ys[4] = {y1, y2, y3, y4};
  const float xmin = smallest(4, xs);
  const float ymin = smallest(4, ys);
  x1 -= xmin; x2 -= xmin; x3 -= xmin; x4 -= xmin;
  y1 -= ymin; y2 -= ymin; y3 -= ymin; y4 -= ymin;

  // d is the cross product of the two segments' directions.
  const float d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  if (std::fabs(d) < 1.0e-10f) {
    xi = 0.0f;
    yi = 0.0f;
    code = -1;
    return;
  }
  const float e = x1 * y2 - y1 * x2;
  const float f = x3 * y4 - y3 * x4;
  xi = ((x3 - x4) * e - (x1 - x2) * f) / d + xmin;
  yi = ((y3 - y4) * e - (y1 - y2) * f) / d + ymin;

  // Where the crossing lies on each segment: P1 + t (P2 - P1) = P3 + u (P4 -
  // P3), t and u the cross products of P3 - P1 with either direction over d.
  // The segments cross for t and u in [0, 1], end points included. Unlike a
  // test of the crossing's coordinates against the segments' x and y ranges,
  // this sees a segment parallel to an axis (whose range in one coordinate
  // is a single value) as any other, so that a figure turned in the plane
  // finds the crossings it found unturned; and a line leaving a cell through
  // a corner crosses it.
  const float t = ((x3 - x1) * (y4 - y3) - (y3 - y1) * (x4 - x3)) / d;
  const float u = ((x3 - x1) * (y2 - y1) - (y3 - y1) * (x2 - x1)) / d;
  code = t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f ? 0 : 1;
}

// ---- Polygon cell geometry ------------------------------------------------------------

void POLYGON_CELL_GEOMETRY(int capacity, int n, const float* xp, const float* yp, float& area, float& xc, float& yc,
                           float* fnx, float* fny, float* ds, float* dsx, float* dsy, float* rx, float* ry, float* rnx,
                           float* rny, float* rpx, float* rpy) {
  // Area and centroid from the shoelace sums in shifted coordinates:
  // A = 1/2 sum q_k, c = sum m_k q_k / (3 A), q_k = x_k y_k+1 - x_k+1 y_k and
  // m_k the midpoint of side k.
  const float xmin = smallest(n, xp);
  const float ymin = smallest(n, yp);
  std::vector<float> xm(static_cast<std::size_t>(n)), ym(static_cast<std::size_t>(n));
  float qsum = 0.0f, xq = 0.0f, yq = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    const float xa = xp[k] - xmin, ya = yp[k] - ymin;
    const float xb = xp[k1] - xmin, yb = yp[k1] - ymin;
    xm[k] = 0.5f * (xa + xb);
    ym[k] = 0.5f * (ya + yb);
    const float q = xa * yb - xb * ya;
    qsum += q;
    xq += xm[k] * q;
    yq += ym[k] * q;
  }
  const float signed_area = 0.5f * qsum;
  xc = xq / signed_area / 3.0f + xmin;
  yc = yq / signed_area / 3.0f + ymin;
  area = std::fabs(signed_area);
  for (int k = 0; k < n; ++k) {
    xm[k] += xmin;
    ym[k] += ymin;
  }

  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    const float dx = xp[k1] - xp[k];
    const float dy = yp[k1] - yp[k];
    const float len = std::sqrt(dx * dx + dy * dy);
    float nx = -dy / len;
    float ny = dx / len;
    const float rxk = xm[k] - xc;
    const float ryk = ym[k] - yc;
    float a = rxk * nx + ryk * ny;
    if (a < 1.0e-7f) {
      // Normal toward the side, away from the centroid (outward for a convex cell).
      nx = -nx;
      ny = -ny;
      a = rxk * nx + ryk * ny;
    }
    // p: on the line through the centroid parallel to the side, level with
    // the midpoint; r = (p - c) along the side + (m - p) along the normal.
    const float px = xm[k] - a * nx;
    const float py = ym[k] - a * ny;
    float tx = px - xc, ty = py - yc;
    float sx = xm[k] - px, sy = ym[k] - py;
    if (!POINT_IN_POLYGON(px, py, capacity, n, xp, yp)) {
      // p lies outside the cell (a skewed or non-convex cell): split r where
      // the segment from the midpoint toward p first crosses another side.
      for (int j = 0; j < n; ++j) {
        if (j == k) continue;
        const int j1 = (j + 1) % n;
        float qx, qy;
        int code;
        SEGMENT_INTERSECTION(xm[k], ym[k], px, py, xp[j], yp[j], xp[j1], yp[j1], qx, qy, code);
        if (code == 0) {
          tx = qx - xc;
          ty = qy - yc;
          sx = xm[k] - qx;
          sy = ym[k] - qy;
          break;
        }
      }
    }
    fnx[k] = nx;
    fny[k] = ny;
    ds[k] = len;
    dsx[k] = len * nx;
    dsy[k] = len * ny;
    rx[k] = rxk;
    ry[k] = ryk;
    rnx[k] = sx;
    rny[k] = sy;
    rpx[k] = tx;
    rpy[k] = ty;
  }
}

// ---- Corner weights -----------------------------------------------------------------

void TRIANGLE_WEIGHTS(float x, float y, const float* xt, const float* yt, float* w) {
  // Barycentric coordinates in coordinates normalised to the triangle's extent.
  const float xmin = smallest(3, xt), xmax = largest(3, xt);
  const float ymin = smallest(3, yt), ymax = largest(3, yt);
  const float xw = xmax - xmin, yw = ymax - ymin;
  const float x1 = (xt[0] - xmin) / xw, x2 = (xt[1] - xmin) / xw, x3 = (xt[2] - xmin) / xw;
  const float y1 = (yt[0] - ymin) / yw, y2 = (yt[1] - ymin) / yw, y3 = (yt[2] - ymin) / yw;
  const float xn = (x - xmin) / xw;
  const float yn = (y - ymin) / yw;

  const float d = (y2 - y3) * x1 + (y3 - y1) * x2 + (y1 - y2) * x3;
  const float l1 = ((y2 - y3) * xn + y3 * x2 + (x3 - x2) * yn - y2 * x3) / d;
  const float l2 = ((y3 - y1) * xn - y3 * x1 + (x1 - x3) * yn + x3 * y1) / d;
  const float l3 = (y2 * x1 + yn * (x2 - x1) + xn * (y1 - y2) - x2 * y1) / d;
  const float s = l1 + l2 + l3;
  w[0] = l1 / s;
  w[1] = l2 / s;
  w[2] = l3 / s;
  if (weights_fail(s, 1.0e-5f)) {
    qel::console_stop({qel::text::free_line({"ERROR: Problem calculating interpolation coefficients"}),
                       values_line("w = ", 3, w), value_line("sum = w(1:3) = ", s), values_line("xt(1:3) = ", 3, xt),
                       values_line("yt(1:3) = ", 3, yt), value_line("xi = ", x), value_line("yi = ", y),
                       value_line("d = ", d), key_prompt()});
  }
}

void QUAD_WEIGHTS(float x, float y, const float* xq, const float* yq, float* w) {
  const float s = inverse_distance_weights(x, y, 4, xq, yq, w);
  if (weights_fail(s, 1.0e-4f)) {
    qel::console_stop({qel::text::free_line({"ERROR: Problem calculating quadrilateral interpolation coefficients"}),
                       values_line("w(1:4) = ", 4, w), value_line("wsum = ", s), values_line("xq(1:4) = ", 4, xq),
                       values_line("yq(1:4) = ", 4, yq), value_line("xi = ", x), value_line("yi = ", y),
                       key_prompt()});
  }
}

void POLYGON_WEIGHTS(float x, float y, int capacity, int n, const float* xp, const float* yp, float* w) {
  for (int k = 0; k < capacity; ++k) w[k] = 0.0f;
  const float s = inverse_distance_weights(x, y, n, xp, yp, w);
  if (weights_fail(s, 1.0e-4f)) {
    qel::console_stop({qel::text::free_line({"ERROR: Problem calculating polygon interpolation coefficients"}),
                       values_line("w(1:np) = ", capacity, w), value_line("wsum = ", s),
                       values_line("xp(1:np) = ", n, xp), values_line("yp(1:np) = ", n, yp), value_line("xi = ", x),
                       value_line("yi = ", y), key_prompt()});
  }
}

// ---- Points in a rotated curvilinear grid ------------------------------------------------

void WIND_GRID_SEARCH(int ni, int nj, const qel::Array2<float>& xg, const qel::Array2<float>& yg, float angle,
                      float xorigin, float yorigin, int n, const float* xp, const float* yp, qel::Array2<int>& ind,
                      qel::Array3<float>& w) {
  const int nci = ni - 1;
  const int ncj = nj - 1;
  if (nci < 1 || ncj < 1) return;  // no cells

  // Cell areas as two triangles split along the diagonal P(i,j)-P(i+1,j+1).
  qel::Array2<float> area(nci, ncj);
  for (int j = 1; j <= ncj; ++j)
    for (int i = 1; i <= nci; ++i)
      area(i, j) = triangle_area_of(xg(i, j), yg(i, j), xg(i + 1, j), yg(i + 1, j), xg(i + 1, j + 1),
                                        yg(i + 1, j + 1)) +
                   triangle_area_of(xg(i, j), yg(i, j), xg(i + 1, j + 1), yg(i + 1, j + 1), xg(i, j + 1),
                                        yg(i, j + 1));

  const float rad = angle * 0.017453292f;
  const float ca = std::cos(rad);
  const float sa = std::sin(rad);
  int ia = 1, ib = nci, ja = 1, jb = ncj;  // the first point searches the whole grid

  for (int t = 1; t <= n; ++t) {
    // World to grid coordinates: shift by the origin, rotate by -angle.
    const float dx = xp[t - 1] - xorigin;
    const float dy = yp[t - 1] - yorigin;
    const float xl = dx * ca + dy * sa;
    const float yl = -dx * sa + dy * ca;

    bool found = false;
    while (true) {
      for (int i = ia; i <= ib && !found; ++i) {
        for (int j = ja; j <= jb && !found; ++j) {
          // Triangles of the point with the sides at j (s), i+1 (e), j+1 (n), i (q).
          const float s = triangle_area_of(xl, yl, xg(i, j), yg(i, j), xg(i + 1, j), yg(i + 1, j));
          const float e = triangle_area_of(xl, yl, xg(i + 1, j), yg(i + 1, j), xg(i + 1, j + 1), yg(i + 1, j + 1));
          const float no = triangle_area_of(xl, yl, xg(i + 1, j + 1), yg(i + 1, j + 1), xg(i, j + 1), yg(i, j + 1));
          const float q = triangle_area_of(xl, yl, xg(i, j + 1), yg(i, j + 1), xg(i, j), yg(i, j));
          if (s + e + no + q < 1.02f * area(i, j)) {
            // Local coordinates from the ratios of opposite sub-areas: a along
            // i (0 on side i, 1 on side i+1), b along j.
            const float a = q / (q + e);
            const float b = s / (s + no);
            ind(1, t) = i;
            ind(2, t) = j;
            w(1, 1, t) = (1.0f - a) * (1.0f - b);
            w(1, 2, t) = b * (1.0f - a);
            w(2, 1, t) = a * (1.0f - b);
            w(2, 2, t) = a * b;
            found = true;
            ia = std::max(i - 1, 1);
            ib = std::min(i + 1, nci);
            ja = std::max(j - 1, 1);
            jb = std::min(j + 1, ncj);
          }
        }
      }
      if (found) break;
      if (ia == 1 && ib == nci && ja == 1 && jb == ncj) {
        DIAG_MESSAGE(qel::text::free_line({"  No wind grid cell found for QEL cell i,x,y = ", t, xl, yl}));
        break;
      }
      ia = std::max(ia - 1, 1);
      ib = std::min(ib + 1, nci);
      ja = std::max(ja - 1, 1);
      jb = std::min(jb + 1, ncj);
      DIAG_MESSAGE(qel::text::free_line({"  Expanding search: ", ia, ib, ja, jb}));
    }
  }
}
