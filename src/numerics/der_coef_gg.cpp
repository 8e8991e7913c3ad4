// der_coef_gg.cpp - Green-Gauss gradient weights and the shared packing.
#include "numerics/der_coef_gg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "grid/face_interp.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace {
// Working weights below this magnitude are noise of the geometry (a face
// normal that is axis-parallel to rounding) and are not stored.
constexpr float weight_floor = 1e-8f;
}  // namespace

float der_face_weight(int k, int i) { return INTERP_LIB::fintp(k, i); }

std::string der_diag_line(std::string_view label, const std::vector<float>& values) {
  std::vector<qel::text::Value> items;
  if (!label.empty()) items.emplace_back(label);
  for (float v : values) items.emplace_back(v);
  std::string line = qel::text::free_line(std::span<const qel::text::Value>(items));
  if (line.size() > 100) line.resize(100);
  return line;
}

void DER_COEF_PACK(int n, const float* wx, const float* wy, const int* memx, const int* memy, int width,
                   der_op_rec& op, int i) {
  int nx = 0;
  int ny = 0;
  for (int j = 0; j <= n; ++j) {
    if (std::fabs(wx[j]) > weight_floor) ++nx;
    if (std::fabs(wy[j]) > weight_floor) ++ny;
  }
  if (nx > width || ny > width)
    DIAG_ERROR("Problem calculating gradient coefficients", "  Stencil of cell " + std::to_string(i) +
                                                                " exceeds its capacity of " + std::to_string(width));
  nx = 0;
  ny = 0;
  for (int j = 0; j <= n; ++j) {
    if (std::fabs(wx[j]) > weight_floor) {
      ++nx;
      op.istenx(nx, i) = memx[j];
      op.coefx(nx, i) = wx[j];
    }
    if (std::fabs(wy[j]) > weight_floor) {
      ++ny;
      op.isteny(ny, i) = memy[j];
      op.coefy(ny, i) = wy[j];
    }
  }
  op.nstenx(i) = nx;
  op.nsteny(i) = ny;
}

void DER_COEF_ZERO_SUM(der_op_rec& op, int i) {
  if (op.nstenx(i) > 0) {
    float s = 0.0f;
    for (int j = 1; j <= op.nstenx(i); ++j) s += op.coefx(j, i);
    const float shift = s / static_cast<float>(op.nstenx(i));
    for (int j = 1; j <= op.nstenx(i); ++j) op.coefx(j, i) -= shift;
  }
  if (op.nsteny(i) > 0) {
    float s = 0.0f;
    for (int j = 1; j <= op.nsteny(i); ++j) s += op.coefy(j, i);
    const float shift = s / static_cast<float>(op.nsteny(i));
    for (int j = 1; j <= op.nsteny(i); ++j) op.coefy(j, i) -= shift;
  }
}

void DER_COEF_GG(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder) {
  QEL_SERIAL_ONLY("DER_COEF_GG");
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const int nw = nmaxfaces + 1;
  // Working arrays kept between calls: the wet/dry refresh runs in the time
  // loop, which allocates nothing once they have their size.
  static std::vector<float> wcxt, wcyt;
  static std::vector<int> memx, memy;
  for (auto* w : {&wcxt, &wcyt}) w->resize(nw);
  for (auto* m : {&memx, &memy}) m->resize(nw);

  for (int l = 1; l <= ncellder; ++l) {
    const int i = idcellder(l);
    if (op.iwetdry == 1 && iwet(i) == 0) {
      op.nstenx(i) = 0;
      op.nsteny(i) = 0;
      continue;
    }
    std::fill(wcxt.begin(), wcxt.end(), 0.0f);
    std::fill(wcyt.begin(), wcyt.end(), 0.0f);
    std::fill(memx.begin(), memx.end(), 0);
    std::fill(memy.begin(), memy.end(), 0);
    memx[0] = memy[0] = i;
    float outline = 0.0f;  // sum of the face lengths
    int wet_neighbours = 0;
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      memx[k] = memy[k] = n;
      outline += ds(k, i);
      if (op.iwetdry == 0 || iwet(n) == 1) {
        ++wet_neighbours;
        const float f = der_face_weight(k, i);
        wcxt[0] += (1.0f - f) * dsx(k, i);
        wcyt[0] += (1.0f - f) * dsy(k, i);
        wcxt[k] = f * dsx(k, i);
        wcyt[k] = f * dsy(k, i);
      } else {
        // A dry neighbour holds no meaningful value: the face takes the cell's own.
        wcxt[0] += dsx(k, i);
        wcyt[0] += dsy(k, i);
      }
    }
    // A wet cell whose neighbours are all dry (a pool left by a falling tide)
    // has no gradient to form: its own weight is only the rounding of its
    // outline. It takes a zero gradient, as a dry cell does.
    if (wet_neighbours == 0) {
      op.nstenx(i) = 0;
      op.nsteny(i) = 0;
      continue;
    }
    float sumwx = 0.0f, sumwy = 0.0f;
    for (int j = 0; j < nw; ++j) {
      wcxt[j] /= areap(i);
      wcyt[j] /= areap(i);
      sumwx += wcxt[j];
      sumwy += wcyt[j];
    }
    // A closed outline has face-area vectors summing to zero, so the weights
    // of each component sum to zero. The test is relative to the size of the
    // face vectors (the outline over the area), so that the rounding of a
    // mesh outline passes whatever the cell size, and an outline that does
    // not close fails.
    const float scale = outline / areap(i);
    if (std::fabs(sumwx) > 1e-5f * scale || std::fabs(sumwy) > 1e-5f * scale) {
      DIAG_ERROR("Problem calculating gradient coefficients",
                 qel::text::list_line({i, sumwx, sumwy}).substr(0, 100), der_diag_line("wcxt: ", wcxt),
                 der_diag_line("wcyt: ", wcyt));
    }
    DER_COEF_PACK(nmaxfaces, wcxt.data(), wcyt.data(), memx.data(), memy.data(), op.nstenmax, op, i);
    DER_COEF_ZERO_SUM(op, i);
  }
}
