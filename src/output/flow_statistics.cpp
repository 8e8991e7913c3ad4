// flow_statistics.cpp - the flow statistics: maxima and means of the flow
// field over the flow window, per cell, and a few measures of the grid's
// fitness for the flow (Courant and Froude numbers of the cells, the
// smoothness of the cell sizes).
//
// A sample is taken at the first step at or after each multiple of the
// interval (counted from time 0) from the window start on, and at the first
// step at or after the window end, which writes every dataset as two steps:
// zeros (or the grid measure) at the window start, the statistic at its end
// (the step's time where the step passes the end by more than rounding).
//
// Dry cells enter the hydroperiod and the sums, but not the maximum level nor
// the Courant, Froude and grid-quality maxima: a cell without water has no
// level and no wave speed. The maximum level holds the null value until the
// cell is first wet.
#include <algorithm>
#include <cmath>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STATS_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/water_props.h"
#include "numerics/der_onecell.h"
#include "output/output_fields.h"
#include "output/statistics.h"

namespace {

using namespace STATS_DATA;
using qel::Array1;

float larger(float a, float b) { return a > b ? a : b; }
// The component of larger magnitude, with its sign.
void keep_extreme(float value, float& kept) {
  if (std::fabs(value) > std::fabs(kept)) kept = value;
}

void sample() {
  using namespace FLOW_DATA;
  const int n = GRID_DATA::ncells;
  for (int i = 1; i <= n; ++i) {
    const bool wet = iwet(i) == 1;
    cur_max_mag(i) = larger(cur_max_mag(i), uv(i));
    keep_extreme(u(i), cur_max_x(i));
    keep_extreme(v(i), cur_max_y(i));
    if (wet) water_level_max(i) = water_level_max(i) == -999.0f ? eta(i) : larger(water_level_max(i), eta(i));
    cur_res_x(i) += u(i);
    cur_res_y(i) += v(i);
    flow_curv(i) += STREAMWISE_CURVATURE(u(i), v(i), u(i) * u(i) + v(i) * v(i), dux(i), duy(i), dvx(i), dvy(i));
    hydroperiod(i) += static_cast<float>(iwet(i));
    velx_res_avg(i) += normres_u(i);
    vely_res_avg(i) += normres_v(i);
    pres_res_avg(i) += normres_p(i);
    velx_res_max(i) = larger(velx_res_max(i), normres_u(i));
    vely_res_max(i) = larger(vely_res_max(i), normres_v(i));
    pres_res_max(i) = larger(pres_res_max(i), normres_p(i));
    // The water-surface slope (p is 9.81 times the level).
    water_level_grad_max(i) = larger(water_level_grad_max(i), gravinv * std::sqrt(dpx(i) * dpx(i) + dpy(i) * dpy(i)));
    cur_grad_max(i) = larger(cur_grad_max(i), larger(std::sqrt(dux(i) * dux(i) + duy(i) * duy(i)),
                                                     std::sqrt(dvx(i) * dvx(i) + dvy(i) * dvy(i))));
    if (wet) {
      const float c = std::sqrt(9.81f * h(i));
      froude_max_x(i) = larger(froude_max_x(i), u(i) / c);
      froude_max_y(i) = larger(froude_max_y(i), v(i) / c);
    }
    // Second derivatives of the velocity: the gradient operator on the gradients.
    float gx = 0.0f, gy = 0.0f;
    DER_CELL_GRAD(DER_LIB::der_op_wet, i, dux, duy, gx, gy);
    dudx_max(i) = larger(dudx_max(i), gx);
    dudy_max(i) = larger(dudy_max(i), gy);
    DER_CELL_GRAD(DER_LIB::der_op_wet, i, dvx, dvy, gx, gy);
    dvdx_max(i) = larger(dvdx_max(i), gx);
    dvdy_max(i) = larger(dvdy_max(i), gy);
  }
  if (GRID_DATA::ncellpoly > 0) return;
  using GRID_DATA::dx;
  using GRID_DATA::dy;
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) != 1) continue;
    const float c = std::sqrt(9.81f * h(i));
    courant_max_x(i) = larger(courant_max_x(i), dt * (std::fabs(u(i)) + c) / dx(i));
    courant_max_y(i) = larger(courant_max_y(i), dt * (std::fabs(v(i)) + c) / dy(i));
  }
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) != 1) continue;
    const float c = std::sqrt(9.81f * h(i));
    gq_courant_x(i) = larger(gq_courant_x(i), (dx(i) / dt) / (std::fabs(u(i)) + c));
    gq_courant_y(i) = larger(gq_courant_y(i), (dy(i) / dt) / (std::fabs(v(i)) + c));
    gq_froude_x(i) = larger(gq_froude_x(i), (dx(i) / dt) * std::fabs(u(i)) / c);
    gq_froude_y(i) = larger(gq_froude_y(i), (dy(i) / dt) * std::fabs(v(i)) / c);
  }
}

void write_datasets() {
  const stat_window_rec& w = stat_flow;
  Array1<float> zero(GRID_DATA::ncellsd);
  zero.fill(0.0f);
  const bool grid_measures = GRID_DATA::ncellpoly == 0;
  auto scalar = [&](const char* name, const char* units, const Array1<float>& a) {
    qel::write_statistics_scalar(w, name, units, zero, a);
  };
  qel::write_statistics_vector(w, "Current_Max", "m/s", zero, zero, cur_max_x, cur_max_y);
  scalar("Current_Max_Mag", "m/s", cur_max_mag);
  scalar("Water_Level_Max", "m", water_level_max);
  qel::write_statistics_vector(w, "Current_Residual", "m/s", zero, zero, cur_res_x, cur_res_y);
  scalar("Current_Residual_Mag", "m/s", cur_res_mag);
  scalar("Flow_Curvature", "1/m", flow_curv);
  scalar("Hydroperiod", "none", hydroperiod);
  scalar("Water_Level_Grad_Max_Mag", "none", water_level_grad_max);
  scalar("Cur_Grad_Max_Mag", "1/s", cur_grad_max);
  if (grid_measures) {
    Array1<float> smoothness(GRID_DATA::ncellsd);
    smoothness.fill(0.0f);
    GRID_QUALITY_SMOOTHNESS(smoothness);
    // Measures of the grid: the same in both steps.
    qel::write_statistics_scalar(w, "Grid_Qual_Smoothness", "none", smoothness, smoothness);
    qel::write_statistics_scalar(w, "Grid_Qual_Courant_X", "none", gq_courant_x, gq_courant_x);
    qel::write_statistics_scalar(w, "Grid_Qual_Courant_Y", "none", gq_courant_y, gq_courant_y);
    qel::write_statistics_scalar(w, "Grid_Qual_Froude_X", "none", gq_froude_x, gq_froude_x);
    qel::write_statistics_scalar(w, "Grid_Qual_Froude_Y", "none", gq_froude_y, gq_froude_y);
  }
  scalar("Vx_Norm_Res_Avg", "none", velx_res_avg);
  scalar("Vy_Norm_Res_Avg", "none", vely_res_avg);
  scalar("Pres_Norm_Res_Avg", "none", pres_res_avg);
  scalar("Vx_Norm_Res_Max", "none", velx_res_max);
  scalar("Vy_Norm_Res_Max", "none", vely_res_max);
  scalar("Pres_Norm_Res_Max", "none", pres_res_max);
  if (grid_measures) {
    scalar("Courant_Max_X", "none", courant_max_x);
    scalar("Courant_Max_Y", "none", courant_max_y);
    scalar("Froude_Max_X", "none", froude_max_x);
    scalar("Froude_Max_Y", "none", froude_max_y);
  }
  scalar("dudx_Max", "1/s", dudx_max);
  scalar("dudy_Max", "1/s", dudy_max);
  scalar("dvdx_Max", "1/s", dvdx_max);
  scalar("dvdy_Max", "1/s", dvdy_max);
}

}  // namespace

void FLOW_STAT() {
  using FLOW_DATA::timesec;
  stat_window_rec& w = stat_flow;
  bool closes = false;
  if (!qel::statistics_sample(w, timesec, closes)) return;
  ++w.nsamples;
  sample();
  if (!closes) return;

  w.on = false;
  qel::console_write_line("");
  qel::console_write_line("Writing Flow Statistics at: " + qel::text::wide::fmt_f(FLOW_DATA::timehrs, 7, 2) + " hrs");
  qel::console_write_line("");
  const float n = std::max(static_cast<float>(w.nsamples), 1.0f);
  const int ncells = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (ncells > qel::output_parallel_min)
  for (int i = 1; i <= ncells; ++i) {
    cur_res_x(i) /= n;
    cur_res_y(i) /= n;
    flow_curv(i) /= n;
    hydroperiod(i) /= n;
    velx_res_avg(i) /= n;
    vely_res_avg(i) /= n;
    pres_res_avg(i) /= n;
    cur_res_mag(i) = std::sqrt(cur_res_x(i) * cur_res_x(i) + cur_res_y(i) * cur_res_y(i));
  }
  w.tstart /= 3600.0f;
  w.tend /= 3600.0f;
  w.tinterval /= 3600.0f;
  write_datasets();
}

// ---- Smoothness of the cell sizes --------------------------------------------------------
//
// The measure compares every active cell with every other one. Instead of
// every pair, each cell searches a tree of boxes over the cell centres, best
// bound first: a box whose cells cannot raise the cell's running maximum
// (bounded by the largest area difference over the square root of the
// smallest area over the distance to the box) is never opened. The maximum of
// the pairs that remain is the maximum over all pairs, bit for bit.

namespace {

float distance(int a, int b) {
  const float ddx = GRID_DATA::x(a) - GRID_DATA::x(b);
  const float ddy = GRID_DATA::y(a) - GRID_DATA::y(b);
  return std::sqrt(ddx * ddx + ddy * ddy);
}

// The measure of one pair of cells: the difference of their areas, over the
// square root of the smaller area, over the distance of their centres.
float size_jump(int a, int b) {
  using GRID_DATA::areap;
  return std::fabs(areap(a) - areap(b)) / std::sqrt(std::min(areap(a), areap(b))) / distance(a, b);
}

// A box of the tree: the bounding box of its cells' centres, the range of
// their areas, and either two child boxes or its cells.
struct Box {
  float xmin, xmax, ymin, ymax, amin, amax;
  int left = -1, right = -1;  // child boxes, or -1 for a leaf
  int first = 0, last = 0;    // a leaf's cells: order[first .. last)
};

constexpr int leaf_cells = 8;
// Bounds are widened by this much against the rounding of the measure itself.
constexpr double bound_margin = 1.0 + 1.0e-5;

struct BoxTree {
  std::vector<Box> boxes;
  std::vector<int> order;

  int build(int first, int last, int depth) {
    using GRID_DATA::areap;
    using GRID_DATA::x;
    using GRID_DATA::y;
    Box box{};
    box.xmin = box.xmax = x(order[static_cast<size_t>(first)]);
    box.ymin = box.ymax = y(order[static_cast<size_t>(first)]);
    box.amin = box.amax = areap(order[static_cast<size_t>(first)]);
    for (int k = first; k < last; ++k) {
      const int c = order[static_cast<size_t>(k)];
      box.xmin = std::min(box.xmin, x(c));
      box.xmax = std::max(box.xmax, x(c));
      box.ymin = std::min(box.ymin, y(c));
      box.ymax = std::max(box.ymax, y(c));
      box.amin = std::min(box.amin, areap(c));
      box.amax = std::max(box.amax, areap(c));
    }
    box.first = first;
    box.last = last;
    const int self = static_cast<int>(boxes.size());
    boxes.push_back(box);
    if (last - first <= leaf_cells) return self;
    // Split at the median along the longer side.
    const bool along_x = box.xmax - box.xmin >= box.ymax - box.ymin;
    const int mid = first + (last - first) / 2;
    std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + last, [&](int a, int b) {
      return along_x ? x(a) < x(b) : y(a) < y(b);
    });
    const int left = build(first, mid, depth + 1);
    const int right = build(mid, last, depth + 1);
    boxes[static_cast<size_t>(self)].left = left;
    boxes[static_cast<size_t>(self)].right = right;
    return self;
  }

  // The largest measure any cell of box b can have with cell i.
  double bound(int i, const Box& b) const {
    const double ai = GRID_DATA::areap(i), xi = GRID_DATA::x(i), yi = GRID_DATA::y(i);
    const double gx = std::max({0.0, b.xmin - xi, xi - b.xmax});
    const double gy = std::max({0.0, b.ymin - yi, yi - b.ymax});
    const double d = std::sqrt(gx * gx + gy * gy);
    const double jump = std::max(std::fabs(ai - b.amin), std::fabs(ai - b.amax));
    if (jump == 0.0) return 0.0;
    if (d == 0.0) return HUGE_VAL;
    return jump / std::sqrt(std::min(ai, static_cast<double>(b.amin))) / d * bound_margin;
  }
};

}  // namespace

void GRID_QUALITY_SMOOTHNESS(Array1<float>& s) {
  using GRID_DATA::areap;
  const int n = GRID_DATA::ncells;
  if (n < 1) return;
  BoxTree tree;
  tree.order.resize(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) tree.order[static_cast<size_t>(i - 1)] = i;
  tree.boxes.reserve(static_cast<size_t>(2 * n / leaf_cells + 2));
  tree.build(0, n, 0);

#pragma omp parallel if (n > qel::output_parallel_min / 64)
  {
    // Boxes still to open, largest bound first.
    std::vector<std::pair<double, int>> heap;
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      // The extremes among the cell and its neighbours.
      int imax = i, imin = i;
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
        const int m = GRID_DATA::cell2cell(k, i);
        if (areap(m) > areap(imax)) {
          imax = m;
        } else if (areap(imin) > areap(m)) {
          imin = m;
        }
      }
      float si = 0.0f;
      if (imax != imin) si = (areap(imax) - areap(imin)) / std::sqrt(areap(imin)) / distance(imax, imin);
      // Every other active cell, through the boxes that may raise the maximum.
      heap.clear();
      heap.emplace_back(tree.bound(i, tree.boxes[0]), 0);
      while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end());
        const auto [bound, index] = heap.back();
        heap.pop_back();
        if (bound <= static_cast<double>(si)) break;
        const Box& box = tree.boxes[static_cast<size_t>(index)];
        if (box.left < 0) {
          for (int k = box.first; k < box.last; ++k) {
            const int j = tree.order[static_cast<size_t>(k)];
            if (j != i) si = std::max(si, size_jump(i, j));
          }
          continue;
        }
        for (const int child : {box.left, box.right}) {
          const double b = tree.bound(i, tree.boxes[static_cast<size_t>(child)]);
          if (b > static_cast<double>(si)) {
            heap.emplace_back(b, child);
            std::push_heap(heap.begin(), heap.end());
          }
        }
      }
      s(i) = si;
    }
  }
}
