// der_coef_fd.cpp - finite-difference gradient weights.
#include "numerics/der_coef_fd.h"

#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "numerics/der_coef_gg.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace {

// Weights (centre, forward, backward) of d/ds at a point between a forward
// neighbour at +hf and a backward one at -hb, given which of them count.
void axis_weights(bool fwd, bool bwd, float sp, float sf, float sb, float& w0, float& wf, float& wb) {
  w0 = wf = wb = 0.0f;
  if (fwd && bwd) {
    const float hf = sf - sp;
    const float hb = sp - sb;
    wf = hb / (hf * (hf + hb));
    wb = -hf / (hb * (hf + hb));
    w0 = -(wf + wb);
  } else if (fwd) {
    wf = 1.0f / (sf - sp);
    w0 = -wf;
  } else if (bwd) {
    wb = -1.0f / (sp - sb);
    w0 = -wb;
  }
}

}  // namespace

void DER_COEF_FD(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder) {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  // Faces 1..4 must be north, east, south and west: true of the simple cells
  // of Cartesian and telescoping grids, not of a mesh's own face order.
  if (ncellsimple != ncells || igridtype == 2)
    DIAG_ERROR("Cannot use CBFD scheme for Telescoping or Unstructured Grids");

  for (int l = 1; l <= ncellder; ++l) {
    const int i = idcellder(l);
    if (op.iwetdry == 1 && iwet(i) == 0) {
      op.nstenx(i) = 0;
      op.nsteny(i) = 0;
      continue;
    }
    const int nn = cell2cell(1, i), ne = cell2cell(2, i), ns = cell2cell(3, i), nw = cell2cell(4, i);
    int mem[5] = {i, nn, ne, ns, nw};
    float wcxt[5] = {0, 0, 0, 0, 0};
    float wcyt[5] = {0, 0, 0, 0, 0};
    const bool all = op.iwetdry == 0;
    const bool both_x = all || (iwet(ne) == 1 && iwet(nw) == 1);
    const bool both_y = all || (iwet(nn) == 1 && iwet(ns) == 1);
    axis_weights(both_x || iwet(ne) == 1, both_x || iwet(nw) == 1, x(i), x(ne), x(nw), wcxt[0], wcxt[2], wcxt[4]);
    axis_weights(both_y || iwet(nn) == 1, both_y || iwet(ns) == 1, y(i), y(nn), y(ns), wcyt[0], wcyt[1], wcyt[3]);

    float sumwx = 0.0f, sumwy = 0.0f, mx = 0.0f, my = 0.0f;
    for (int j = 0; j <= 4; ++j) {
      sumwx += wcxt[j];
      sumwy += wcyt[j];
      mx = std::max(mx, std::fabs(wcxt[j]));
      my = std::max(my, std::fabs(wcyt[j]));
    }
    if (std::fabs(sumwx) > 1e-5f * mx || std::fabs(sumwy) > 1e-5f * my) {
      DIAG_ERROR("Problem calculating gradient coefficients", qel::text::free_line({"Cell: ", i}).substr(0, 100),
                 der_diag_line("sumwx,sumwy: ", {sumwx, sumwy}),
                 der_diag_line("wcxt(0:ncface(i)):", std::vector<float>(wcxt, wcxt + 5)),
                 der_diag_line("wcyt(0:ncface(i)):", std::vector<float>(wcyt, wcyt + 5)));
    }
    DER_COEF_PACK(4, wcxt, wcyt, mem, mem, op.nstenmax, op, i);
    DER_COEF_ZERO_SUM(op, i);
  }
}
