// stress_force.cpp - the wave forcing of the flow: (Fx, Fy) = -(dSxx/dx +
// dSxy/dy, dSxy/dx + dSyy/dy), per unit water density.
//
// With a roller (iroll != 0, dissipation given as a field) a roller energy R
// is carried along x from the breaking dissipation, its advection by the
// shallow-water celerity and its own decay, and its momentum is taken from
// the radiation stresses. Next to dry land the forcing is limited. The first
// of two passes leaves its forcing turned by 180 degrees into the frame of the
// second pass, which adds its own.
#include "wave/march/stress_force.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "WAVE_MODEL_DATA.h"

namespace W = WAVE_MODEL_DATA;

namespace {

void roller() {
  const int ncol = W::ncol, nrow = W::nrow;
  const float r = static_cast<float>(W::iroll);
  auto& R = W::roller_r;
  auto theta = [](int i, int j) { return W::dwave(i, j) * W::deg2rad; };
  for (int j = 1; j <= nrow; ++j)
    for (int i = 1; i <= ncol; ++i) W::crol(i, j) = std::sqrt(W::grav * std::max(W::dep(i, j), 0.01f));
  for (int i = 1; i <= ncol - 1; ++i) {
    for (int j = 2; j <= nrow - 1; ++j) {
      if (W::dep(i, j) < 0.01f || W::hwave(i, j) < 0.01f) continue;
      const float ly = (R(i, j + 1) * W::crol(i, j + 1) * std::sin(theta(i, j + 1)) -
                        R(i, j - 1) * W::crol(i, j - 1) * std::sin(theta(i, j - 1))) /
                       (W::dyr(j) + (W::dyr(j - 1) + W::dyr(j + 1)) / 2.0f);
      float s = -ly - 0.025f * W::grav * r * R(i, j) / W::crol(i, j) + 0.25f * r * W::dissw(i + 1, j);
      if (W::dxc(i) > 10.0f) {
        if (W::ibrk(i + 1, j) == 0) s = std::max(s, -1.0e-7f);
        if (W::ibrk(i + 1, j - 1) * W::ibrk(i + 1, j + 1) == 0) s = std::max(s, -1.0e-7f);
      }
      R(i + 1, j) = (R(i, j) * W::crol(i, j) * std::cos(theta(i, j)) + W::dxc(i) * s) /
                    std::max(0.5f, W::crol(i + 1, j) * std::cos(theta(i + 1, j)));
    }
    R(i + 1, 1) = R(i + 1, 2);
    R(i + 1, nrow) = R(i + 1, nrow - 1);
  }
  for (int j = 1; j <= nrow; ++j)
    for (int i = 1; i <= ncol; ++i) {
      const float t = theta(i, j), c = std::cos(t), s = std::sin(t);
      W::sxx(i, j) -= R(i, j) * c * c;
      W::sxy(i, j) -= R(i, j) * std::sin(2.0f * t);
      W::syy(i, j) -= R(i, j) * s * s;
    }
}

// Differences along x (one-sided at the first and last column) and along y.
void differences() {
  const int n = W::ncol, nrow = W::nrow;
  for (int j = 2; j <= nrow - 1; ++j) {
    for (const auto& [field, out] : {std::pair{&W::sxx, &W::dsxx_dx}, std::pair{&W::sxy, &W::dsxy_dx}}) {
      const W::Plane& s = *field;
      W::Plane& d = *out;
      if (n >= 3) {
        d(1, j) = (4.0f * s(2, j) - 3.0f * s(1, j) - s(3, j)) / (W::dxc(1) + W::dxc(2));
        d(n, j) = (3.0f * s(n, j) - 4.0f * s(n - 1, j) + s(n - 2, j)) / (W::dxc(n - 1) + W::dxc(n));
      }
      for (int i = 2; i <= n - 1; ++i)
        d(i, j) = (s(i + 1, j) - s(i - 1, j)) / (W::dxc(i) + (W::dxc(i - 1) + W::dxc(i + 1)) / 2.0f);
    }
    for (int i = 1; i <= n; ++i) {
      const float span = W::dyr(j) + (W::dyr(j - 1) + W::dyr(j + 1)) / 2.0f;
      W::dsxy_dy(i, j) = (W::sxy(i, j + 1) - W::sxy(i, j - 1)) / span;
      W::dsyy_dy(i, j) = (W::syy(i, j + 1) - W::syy(i, j - 1)) / span;
    }
  }
  for (W::Plane* d : {&W::dsxx_dx, &W::dsxy_dx, &W::dsxy_dy, &W::dsyy_dy})
    for (int i = 1; i <= n; ++i) {
      (*d)(i, 1) = (*d)(i, 2);
      (*d)(i, nrow) = (*d)(i, nrow - 1);
    }
}

}  // namespace

void WAVE_STRESS_FORCE() {
  const int ncol = W::ncol, nrow = W::nrow;
  W::roller_r.fill(0.0f);
  if (W::ibk >= 2 && W::iroll != 0) roller();
  for (W::Plane* d : {&W::dsxx_dx, &W::dsxy_dx, &W::dsxy_dy, &W::dsyy_dy}) d->fill(0.0f);
  differences();
  if (W::ipass == 2) {
    W::other_fx = W::rsfx;
    W::other_fy = W::rsfy;
  }
  // The forcing of every cell.
  auto clamp_i = [ncol](int i) { return std::clamp(i, 1, ncol); };
  auto clamp_j = [nrow](int j) { return std::clamp(j, 1, nrow); };
  for (int j = 1; j <= nrow; ++j)
    for (int i = 1; i <= ncol; ++i) {
      float fx = 0.0f, fy = 0.0f;
      if (W::dep(i, j) >= 0.01f) {
        fx = -W::dsxx_dx(i, j) - W::dsxy_dy(i, j);
        fy = -W::dsxy_dx(i, j) - W::dsyy_dy(i, j);
        // Next to dry land the forcing is held to 0.0005 of the cell diagonal per dry neighbour.
        auto dry = [&](int a, int b) { return W::dep(clamp_i(a), clamp_j(b)) <= 0.0f ? 1 : 0; };
        int n = dry(i + 1, j) + dry(i - 1, j) + dry(i, j + 1) + dry(i, j - 1);
        if (n == 0) n = dry(i + 1, j + 1) + dry(i + 1, j - 1) + dry(i - 1, j + 1) + dry(i - 1, j - 1);
        if (n > 0) {
          const float f = (0.0005f * std::sqrt(W::dxc(i) * W::dxc(i) + W::dyr(j) * W::dyr(j)) / n) /
                          std::sqrt(fx * fx + 1.0e-10f + fy * fy);
          if (f < 1.0f) {
            fx *= f;
            fy *= f;
          }
        }
      }
      W::rsfx(i, j) = fx;
      W::rsfy(i, j) = fy;
    }
  if (W::ipass == 1) {
    // Into the frame of the second pass, whose grid is turned by 180 degrees.
    W::other_fx = W::rsfx;
    W::other_fy = W::rsfy;
    for (int j = 1; j <= nrow; ++j)
      for (int i = 1; i <= ncol; ++i) {
        W::rsfx(i, j) = -W::other_fx(ncol + 1 - i, nrow + 1 - j);
        W::rsfy(i, j) = -W::other_fy(ncol + 1 - i, nrow + 1 - j);
      }
  } else if (W::ipass == 2) {
    for (std::size_t k = 0; k < W::rsfx.size(); ++k) {
      W::rsfx.data()[k] += W::other_fx.data()[k];
      W::rsfy.data()[k] += W::other_fy.data()[k];
    }
  }
}
