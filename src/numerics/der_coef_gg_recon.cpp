// der_coef_gg_recon.cpp - lagged-gradient reconstruction weights.
#include "numerics/der_coef_gg_recon.h"

#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "numerics/der_coef_gg.h"

namespace {

constexpr float weight_floor = 1e-8f;

// Refinement transitions of Cartesian and telescoping grids. Every face is
// axis-parallel, so only the offset along the face matters: rpy on east and
// west faces, rpx on north and south faces. Each joint cell visits all of
// its faces (not only those it owns), so that the neighbour on the far side
// of a transition face gets its reconstruction term as well and a linear
// field is reproduced at both cells.
void joint_branch(der_op_rec& op, int i, std::vector<float>& wx, std::vector<float>& wy, std::vector<int>& mx,
                  std::vector<int>& my) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const float a = areap(i);
  std::fill(wx.begin(), wx.end(), 0.0f);
  std::fill(wy.begin(), wy.end(), 0.0f);
  std::fill(mx.begin(), mx.end(), 0);
  std::fill(my.begin(), my.end(), 0);
  mx[0] = my[0] = i;
  for (int k = 1; k <= ncface(i); ++k) {
    const int n = cell2cell(k, i);
    const int dir = idirface(k, i);
    if (op.iwetdry == 1 && iwet(n) == 0) continue;
    // A ghost cell carries no gradient, so its side of the face gets no term;
    // the cell's own side still does, or the terms of a transition face
    // towards a ghost would be missing from an otherwise balanced set.
    const bool ghost = n > ncells;
    const bool east_west = (dir == 2 || dir == 4);
    // Cells of nearly the same extent along the face share its centre line.
    const float ratio = east_west ? dy(i) / dy(n) : dx(i) / dx(n);
    if (std::fabs(ratio - 1.0f) < 0.1f) continue;
    const int kb = ghost ? 0 : face_back(k, i);
    const float f = der_face_weight(k, i);
    if (east_west) {
      wx[0] += (1.0f - f) * dsx(k, i) * rpy(k, i) / a;
      if (!ghost) wx[k] = f * dsx(k, i) * rpy(kb, n) / a;
      mx[k] = n;
    } else {
      wy[0] += (1.0f - f) * dsy(k, i) * rpx(k, i) / a;
      if (!ghost) wy[k] = f * dsy(k, i) * rpx(kb, n) / a;
      my[k] = n;
    }
  }
  op.nrecx(i) = 0;
  op.nrecy(i) = 0;
  for (int j = 0; j <= nmaxfaces; ++j) {
    if (std::fabs(wx[j]) > weight_floor) {
      const int m = ++op.nrecx(i);
      op.irecx(m, i) = mx[j];
      op.crecxy(m, i) = wx[j];
    }
    if (std::fabs(wy[j]) > weight_floor) {
      const int m = ++op.nrecy(i);
      op.irecy(m, i) = my[j];
      op.crecyx(m, i) = wy[j];
    }
  }
}

// General polygon cells: the full offset vector of every face, both
// gradient components; the cell's own entry first.
void polygon_branch(der_op_rec& op, int i) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const float a = areap(i);
  op.nrecx(i) = op.nrecy(i) = 1;
  op.irecx(1, i) = op.irecy(1, i) = i;
  float sxx = 0.0f, sxy = 0.0f, syx = 0.0f, syy = 0.0f;
  for (int k = 1; k <= ncface(i); ++k) {
    const int n = cell2cell(k, i);
    if (op.iwetdry == 1 && iwet(n) == 0) continue;
    // A ghost cell carries no gradient: at a face towards it the cell's own
    // lagged gradient takes the whole offset of the face centre (weight 1,
    // not 1 - f). With a ghost holding the linear extension of the field (an
    // open side), the gradient of a linear field is then exact at boundary
    // cells too; a closed side's ghost mirrors the cell's value.
    const bool ghost = n > ncells;
    const float f = der_face_weight(k, i);
    const float own = ghost ? 1.0f : 1.0f - f;
    sxx += own * dsx(k, i) * rpx(k, i) / a;
    sxy += own * dsx(k, i) * rpy(k, i) / a;
    syx += own * dsy(k, i) * rpx(k, i) / a;
    syy += own * dsy(k, i) * rpy(k, i) / a;
    if (ghost) continue;
    const int kb = face_back(k, i);
    const int m = ++op.nrecx(i);
    op.nrecy(i) = m;
    op.irecx(m, i) = op.irecy(m, i) = n;
    op.crecxx(m, i) = f * dsx(k, i) * rpx(kb, n) / a;
    op.crecxy(m, i) = f * dsx(k, i) * rpy(kb, n) / a;
    op.crecyx(m, i) = f * dsy(k, i) * rpx(kb, n) / a;
    op.crecyy(m, i) = f * dsy(k, i) * rpy(kb, n) / a;
  }
  op.crecxx(1, i) = sxx;
  op.crecxy(1, i) = sxy;
  op.crecyx(1, i) = syx;
  op.crecyy(1, i) = syy;
}

}  // namespace

void DER_COEF_GG_RECON(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder) {
  QEL_SERIAL_ONLY("DER_COEF_GG_RECON");
  using namespace GRID_DATA;
  // A mesh has no axis directions or owned-face lists: every cell of a mesh
  // is a general polygon cell, joint (E5J) elements included.
  const bool joint = ncelljoint > 0 && igridtype != 2;
  const int nw = nmaxfaces + 1;
  // Kept between calls, so that the wet/dry refresh allocates nothing.
  static std::vector<float> wx, wy;
  static std::vector<int> mx, my;
  for (auto* w : {&wx, &wy}) w->resize(nw);
  for (auto* m : {&mx, &my}) m->resize(nw);
  for (int l = 1; l <= ncellder; ++l) {
    const int i = idcellder(l);
    if (op.iwetdry == 1 && FLOW_DATA::iwet(i) == 0) {
      op.nrecx(i) = 0;
      op.nrecy(i) = 0;
      continue;
    }
    if (joint)
      joint_branch(op, i, wx, wy, mx, my);
    else
      polygon_branch(op, i);
  }
}
