// Cell-to-node and node-to-cell maps of a 2dm mesh.
#include "grid/node_maps.h"

#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/cell_maps.h"

namespace {

// Written to nodes without enough wet weight, so readers of the output must treat it as a marker
// and not average it.
constexpr float kNoValue = -999.0f;
// Weight sums at or below this mean the node has no wet active cell.
constexpr float kMinWeightSum = 1.0e-5f;

// Divides column j of w by its sum; a column of zeros (no active cell around
// the node) stays zero instead of becoming 0/0.
void normalise_column(qel::Array2<float>& w, int nncell_j, int j) {
  // Weights 0.5 and 0.25 sum to 0.75 and become 2/3 and 1/3.
  float sum = 0.0f;
  for (int m = 1; m <= nncell_j; ++m) sum += w(m, j);
  if (sum == 0.0f) return;
  for (int m = 1; m <= nncell_j; ++m) w(m, j) /= sum;
}

// Clears all nncellmax rows, not just the nncell(j) in use, so that skipped ghost cells and unused
// rows both hold 0.
void clear_column(qel::Array2<float>& w, int nncellmax, int j) {
  for (int m = 1; m <= nncellmax; ++m) w(m, j) = 0.0f;
}

}  // namespace

// Each node's column is cleared, filled and normalised on its own. Two active cells with areas 2
// and 4 give 0.5 and 0.25, then 2/3 and 1/3.
void CELL2NODE_COEF(int nnodes, const qel::Array1<int>& nncell, int nncellmax, const qel::Array2<int>& node2cell,
                    int ncells, int ncellsd, const qel::Array1<float>& areap, qel::Array2<float>& w) {
  for (int j = 1; j <= nnodes; ++j) {
    clear_column(w, nncellmax, j);
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(m, j);
      // Only the upper bound is tested, so the first nncell(j) entries of node2cell must be valid
      // cell numbers from 1 up.
      if (c <= ncells) w(m, j) = 1.0f / areap(c);
    }
    normalise_column(w, nncell(j), j);
  }
}

void CELL2NODE_COEF_IDW(int nnodes, const qel::Array1<int>& nncell, int nncellmax, const qel::Array2<int>& node2cell,
                        const qel::Array1<float>& xnode, const qel::Array1<float>& ynode, int ncells, int ncellsd,
                        const qel::Array1<float>& xcell, const qel::Array1<float>& ycell, float power,
                        qel::Array2<float>& w) {
  for (int j = 1; j <= nnodes; ++j) {
    clear_column(w, nncellmax, j);
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(m, j);
      if (c > ncells) continue;
      const float ddx = xnode(j) - xcell(c);
      const float ddy = ynode(j) - ycell(c);
      // With power 2, cells at distances 1 and 2 get 1 and 0.25, which normalise to 0.8 and 0.2.
      w(m, j) = std::pow(std::sqrt(ddx * ddx + ddy * ddy), -power);
    }
    normalise_column(w, nncell(j), j);
  }
}

// Goes over the cells twice: first to sum the moments that fix lx and ly, then to set the weights.
// Offsets (1,1), (-1,1) and (0,-1) give rx = 0, ry = 1, ixx = 2, iyy = 3, ixy = 0, so lx = 0 and
// ly = -1/3. The weights 2/3, 2/3 and 4/3 normalise to 0.25, 0.25 and 0.5, and the weighted
// offsets cancel.
void CELL2NODE_COEF_MOM(int nnodes, const qel::Array1<int>& nncell, int nncellmax, const qel::Array2<int>& node2cell,
                        const qel::Array1<float>& xnode, const qel::Array1<float>& ynode, int ncells, int ncellsd,
                        const qel::Array1<float>& xcell, const qel::Array1<float>& ycell, qel::Array2<float>& w) {
  for (int j = 1; j <= nnodes; ++j) {
    clear_column(w, nncellmax, j);
    // First and second moments of the offsets over the active cells.
    float rx = 0.0f, ry = 0.0f, ixx = 0.0f, iyy = 0.0f, ixy = 0.0f;
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(m, j);
      if (c > ncells) continue;
      const float ddx = xnode(j) - xcell(c);
      const float ddy = ynode(j) - ycell(c);
      rx += ddx;
      ry += ddy;
      ixx += ddx * ddx;
      iyy += ddy * ddy;
      ixy += ddx * ddy;
    }
    // sum w*dx = sum w*dy = 0 gives [ixx ixy; ixy iyy] (lx, ly) = -(rx, ry);
    // a singular system (cells in a line) falls back to equal weights.
    const float det = ixx * iyy - ixy * ixy;
    // Left at 0 when the test below fails, which makes each active cell's weight exactly 1.
    float lx = 0.0f, ly = 0.0f;
    if (std::fabs(det) > 1.0e-12f * (ixx * iyy + 1.0e-30f)) {
      lx = (-rx * iyy + ry * ixy) / det;
      ly = (-ry * ixx + rx * ixy) / det;
    }
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(m, j);
      if (c > ncells) continue;
      // Can be negative: when all offsets point to one side, they can only cancel with weights of
      // both signs.
      w(m, j) = 1.0f + lx * (xnode(j) - xcell(c)) + ly * (ynode(j) - ycell(c));
    }
    normalise_column(w, nncell(j), j);
  }
}

void CELL2NODE_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst, int iopt) {
  using namespace GRID_DATA;
  using INTERP_LIB::cell2node_wt;
  for (int j = 1; j <= nnodes; ++j) {
    float sum = 0.0f;
    float wsum = 0.0f;
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(m, j);
      const float w = cell2node_wt(m, j);
      // No wet test and no division here: the result relies on the stored column already summing
      // to 1. A node whose column is all 0 gets 0, not the marker.
      if (iopt == 1) {
        sum += w * src(c);
      } else if (c <= ncells && CELL_WRITTEN_WET(c)) {
        sum += w * src(c);
        // Dry cells drop out of the column, so the remaining weights no longer sum to 1 and must
        // be divided out. Weights 0.5 and 0.3 on values 1 and 2, with a dry third cell, give 1.1 /
        // 0.8 = 1.375.
        wsum += w;
      }
    }
    if (iopt == 1)
      dst(j) = sum;
    else
      dst(j) = wsum > kMinWeightSum ? sum / wsum : kNoValue;
  }
}

void CELL2NODE_VEC(const qel::Array1<float>& srcx, const qel::Array1<float>& srcy, qel::Array2<float>& dst,
                   int iopt) {
  using namespace GRID_DATA;
  using INTERP_LIB::cell2node_wt;
  for (int j = 1; j <= nnodes; ++j) {
    float sx = 0.0f, sy = 0.0f, wsum = 0.0f;
    for (int m = 1; m <= nncell(j); ++m) {
      const int c = node2cell(m, j);
      const float w = cell2node_wt(m, j);
      // The bound is checked before the wet test, so CELL_WRITTEN_WET is asked about active cells
      // only.
      if (iopt == 1 || (c <= ncells && CELL_WRITTEN_WET(c))) {
        sx += w * srcx(c);
        sy += w * srcy(c);
        wsum += w;
      }
    }
    if (iopt == 1) {
      dst(1, j) = sx;
      dst(2, j) = sy;
    } else if (wsum > kMinWeightSum) {
      dst(1, j) = sx / wsum;
      dst(2, j) = sy / wsum;
    } else {
      // Both components are marked together, so a node never holds half a vector.
      dst(1, j) = kNoValue;
      dst(2, j) = kNoValue;
    }
  }
}

// Uses ncface(i) as the number of corners as well, since a polygon has as many corners as faces;
// it must not be 0. Entries of dst beyond ncells are left as they were.
void NODE2CELL_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst) {
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i) {
    float sum = 0.0f;
    for (int m = 1; m <= ncface(i); ++m) sum += src(cell2node(m, i));
    dst(i) = sum / static_cast<float>(ncface(i));
  }
}

void NODE2CELL_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst, float none) {
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i) {
    float sum = 0.0f;
    int given = 0;
    for (int m = 1; m <= ncface(i); ++m) {
      const float value = src(cell2node(m, i));
      // Compared with a tolerance, so a marker that was slightly rounded is still recognised.
      if (std::fabs(value - none) <= 1.0e-4f) continue;
      sum += value;
      // Counts the corners that give a value, which is the divisor. Corners 1, -999, 3, -999 with
      // none = -999 give 4 / 2 = 2.
      ++given;
    }
    dst(i) = given > 0 ? sum / static_cast<float>(given) : none;
  }
}

// Averages each component separately over the corners. There is no marker test, so every corner
// must hold a real value.
void NODE2CELL_VEC(const qel::Array2<float>& src, qel::Array1<float>& dstx, qel::Array1<float>& dsty) {
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i) {
    float sx = 0.0f, sy = 0.0f;
    for (int m = 1; m <= ncface(i); ++m) {
      sx += src(1, cell2node(m, i));
      sy += src(2, cell2node(m, i));
    }
    dstx(i) = sx / static_cast<float>(ncface(i));
    dsty(i) = sy / static_cast<float>(ncface(i));
  }
}

void NODE2FACE_SCAL(const qel::Array1<float>& src, qel::Array2<float>& dst) {
  using namespace GRID_DATA;
  for (int i = 1; i <= ncells; ++i) {
    const int n = ncface(i);
    for (int m = 1; m <= n; ++m) {
      const int a = cell2node(m, i);
      // Face m runs from corner m to the next, and the last face closes back to corner 1: with n =
      // 4, face 4 joins corners 4 and 1.
      const int b = cell2node(m == n ? 1 : m + 1, i);
      dst(m, i) = 0.5f * (src(a) + src(b));
    }
  }
}
