// face_flux.cpp - the implicit face fluxes of the flow step by momentum
// interpolation.
//
// On the collocated grid the flux through a face is not the interpolated
// cell velocity: the pseudo-velocity uhat (the cell velocity with its own
// pressure-gradient term added back) is interpolated, and the pressure
// gradient is taken from the two cells across the face,
//   F = ds hf (uhat_f nx + vhat_f ny - hf dpcoef_f (p_N - p_P)/dn),
// which ties every flux to the pressures beside it and keeps the pressure
// field free of checkerboard modes; the pressures are those the continuity
// equation stores, p + prem, with the atmosphere's (level_step). Fluxes are
// volume fluxes (m^3/s), positive out of the owner P; the owner writes both
// sides of its face, so a loop over cells needs no locks. A face with a dry
// cell carries nothing.
//
// On the faces of telescoping joint cells and of mesh polygons the line
// between the two centres does not pass through the face centre; the skewed
// form carries the values from the centres to the face's offset points with
// the cell gradients before they are combined. The offsets are taken times
// the share of its skewness terms the face keeps (skew_share: 0 on a face
// too far off its line of centres, which then takes the plain form).
#include <cmath>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "flow/pressure_correction.h"
#include "flow/step_faces.h"
#include "numerics/der_grad.h"
#include "flow/flow_parallel.h"

namespace {

using namespace FLOW_DATA;
using GRID_DATA::cell2cell;
using GRID_DATA::face_back;
using INTERP_LIB::fintp;

constexpr float offset_min = 1e-6f;  // m: smaller offsets count as none

// Interpolation of a cell quantity to face k of P, N across it.
inline float at_face(const qel::Array1<float>& q, int k, int P, int N) {
  const float K = fintp(k, P);
  return K * q(N) + (1.0f - K) * q(P);
}

// Stores the flux of face k of P on both sides; nothing through a dry side.
// A fall or a depth contrast sets its own (step_faces.h), from the cell
// values without their offsets and the level step G over dn the form gave
// the face (a joint face's carried to its offset point: on a level tilted
// along the face the centres' own step is no push across it), or the
// centres' step where none is given.
inline void store(int k, int P, int N, float F, float G = NAN) {
  using namespace GRID_DATA;
  if (N <= ncells) {
    const float K = fintp(k, P);
    float conductance;
    qel::flow::step_face(P, N, K, fnx(k, P), fny(k, P), dn(k, P), ds(k, P), hk(k, P),
                         K * dpcoef(N) + (1.0f - K) * dpcoef(P),
                         std::isnan(G) ? qel::flow::level_step(P, N) / dn(k, P) : G, flux1(k, P),
                         qel::flow::older_flux(k, P), F, F, conductance);
  }
  const float wet = static_cast<float>(iwet(P) * iwet(N));
  flux(k, P) = wet * qel::flow::within_its_water(P, N, F);
  flux(face_back(k, P), N) = -flux(k, P);
}

// The flux of one face from the normal pseudo-velocity `uhat_n` (already
// projected, i.e. uhat nx + vhat ny) and the coefficient `d`, with the
// pressure-gradient term G = (p_N - p_P)/dn.
inline float face_flux(int k, int P, float uhat_n, float d, float G) {
  return qel::flow::face_flux_of(GRID_DATA::ds(k, P), hk(k, P), uhat_n, d, G);
}

using qel::flow::level_step;

inline float plain_gradient(int k, int P, int N) { return level_step(P, N) / GRID_DATA::dn(k, P); }

// One axis of a simple cell's owned face: `uh` the pseudo-velocity component
// along that axis, `n` the matching normal component.
void simple_face(int k, int P, const qel::Array1<float>& uh, const qel::Array2<float>& n) {
  const int N = cell2cell(k, P);
  const float G = plain_gradient(k, P, N);
  const float F = N > GRID_DATA::ncells ? face_flux(k, P, uh(P) * n(k, P), dpcoef(P), G)
                                        : face_flux(k, P, at_face(uh, k, P, N) * n(k, P), at_face(dpcoef, k, P, N), G);
  store(k, P, N, F);
}

// The gradient of the driving pressure, the level's and the atmosphere's,
// along y (along_y) or x in cell i.
inline float driving_gradient(bool along_y, int i) {
  return along_y ? qel::flow::driving_gradient_y(i) : qel::flow::driving_gradient_x(i);
}

// One owned face of a joint cell: only the offset along the face counts
// (`r` = rpy on east/west faces, rpx on north/south faces), with the
// derivatives along it of dpcoef, the pseudo-velocity and the driving
// pressure (along y on east/west faces). The owner's offset takes
// precedence; only one side is ever shifted.
void joint_face(int k, int P, const qel::Array1<float>& uh, const qel::Array2<float>& n,
                const qel::Array2<float>& r, const qel::Array1<float>& ddp, const qel::Array1<float>& duh,
                bool along_y) {
  const int N = cell2cell(k, P);
  if (N > GRID_DATA::ncells) {
    simple_face(k, P, uh, n);
    return;
  }
  const int b = face_back(k, P);
  const float K = fintp(k, P);
  const float dn = GRID_DATA::dn(k, P);
  const float share = skew_share(k, P);
  const float rP = share * r(k, P);
  const float rN = share * r(b, N);
  float d, u, G;
  if (std::fabs(rP) > offset_min) {
    d = K * dpcoef(N) + (1.0f - K) * (dpcoef(P) + ddp(P) * rP);
    u = K * uh(N) + (1.0f - K) * (uh(P) + duh(P) * rP);
    G = (level_step(P, N) - driving_gradient(along_y, P) * rP) / dn;
  } else if (std::fabs(rN) > offset_min) {
    d = K * (dpcoef(N) + ddp(N) * rN) + (1.0f - K) * dpcoef(P);
    u = K * (uh(N) + duh(N) * rN) + (1.0f - K) * uh(P);
    G = (level_step(P, N) + driving_gradient(along_y, N) * rN) / dn;
  } else {
    d = at_face(dpcoef, k, P, N);
    u = at_face(uh, k, P, N);
    G = level_step(P, N) / dn;
  }
  store(k, P, N, face_flux(k, P, u * n(k, P), d, G), G);
}

// A cell value carried to the offset point of face k of cell c (the offset
// times the face's share of its skewness terms).
inline float carried(const qel::Array1<float>& q, const qel::Array1<float>& qx, const qel::Array1<float>& qy, int k,
                     int c) {
  const float share = skew_share(k, c);
  return q(c) + qx(c) * (share * GRID_DATA::rpx(k, c)) + qy(c) * (share * GRID_DATA::rpy(k, c));
}

// The interpolation to face k of P of the values carried from both centres.
inline float carried_at_face(const qel::Array1<float>& q, const qel::Array1<float>& qx, const qel::Array1<float>& qy,
                             int k, int P, int N) {
  const float K = fintp(k, P);
  return K * carried(q, qx, qy, face_back(k, P), N) + (1.0f - K) * carried(q, qx, qy, k, P);
}

// Ghost face of a polygon cell. The pressure term takes the cell depth h_P
// where the other ghost-face forms take the face depth; kept as the model
// has it.
float polygon_ghost_flux(int k, int P, int N) {
  const float hf = hk(k, P);
  return hf * GRID_DATA::ds(k, P) *
         (uhat(P) * GRID_DATA::fnx(k, P) + vhat(P) * GRID_DATA::fny(k, P) - dpcoef(P) * h(P) * plain_gradient(k, P, N));
}

// The driving pressure's difference between the offset points of the two
// sides: the step between the centres and what the gradients add to each
// side (formed as a step first, so that the remainders are not lost in sums
// of whole levels).
inline float carried_dp(int k, int P, int N) {
  const int b = face_back(k, P);
  const float share = skew_share(k, P);
  const float shift_N = driving_gradient(false, N) * (share * GRID_DATA::rpx(b, N)) +
                        driving_gradient(true, N) * (share * GRID_DATA::rpy(b, N));
  const float shift_P = driving_gradient(false, P) * (share * GRID_DATA::rpx(k, P)) +
                        driving_gradient(true, P) * (share * GRID_DATA::rpy(k, P));
  return level_step(P, N) + (shift_N - shift_P);
}

// The gradients of the pseudo-velocities and of dpcoef that the skewed forms
// carry to the offset points.
void skew_gradients() {
  DER_GRADVEC_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, uhat, vhat, duhatx, duhaty, dvhatx, dvhaty);
  DER_GRAD_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, dpcoef, ddpcoefx, ddpcoefy);
}

// Passes 1 and 2 of the skewed forms: simple cells without offsets, joint
// cells with the offset along each face. Inside a parallel region.
void simple_and_joint_passes() {
  using namespace GRID_DATA;
#pragma omp for schedule(static)
  for (int l = 1; l <= ncellsimple; ++l) {
    const int P = idcellsimple(l);
    for (int m = 1; m <= nface_x(P); ++m) simple_face(face_x(m, P), P, uhat, fnx);
    for (int m = 1; m <= nface_y(P); ++m) simple_face(face_y(m, P), P, vhat, fny);
  }
#pragma omp for schedule(static)
  for (int l = 1; l <= ncelljoint; ++l) {
    const int P = idcelljoint(l);
    for (int m = 1; m <= nface_x(P); ++m) joint_face(face_x(m, P), P, uhat, fnx, rpy, ddpcoefy, duhaty, true);
    for (int m = 1; m <= nface_y(P); ++m) joint_face(face_y(m, P), P, vhat, fny, rpx, ddpcoefx, dvhatx, false);
  }
}

// The plain forms: flux(k, P, N) on every owned face of every active cell,
// shared out among the threads of the region it is called in.
template <class Flux>
void owned_face_flux_loop(Flux flux_of) {
  using namespace GRID_DATA;
#pragma omp for schedule(static)
  for (int P = 1; P <= ncells; ++P) {
    for (int m = 1; m <= nface_own(P); ++m) {
      const int k = face_own(m, P);
      const int N = cell2cell(k, P);
      store(k, P, N, flux_of(k, P, N));
    }
  }
}

// The same in a region of its own.
template <class Flux>
void owned_face_fluxes(Flux flux_of) {
#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  owned_face_flux_loop(flux_of);
}

// The plain form of the momentum interpolation through every owned face of
// every active cell, shared out among the threads of the region it is
// called in, with the owner's face columns read through plain pointers (a
// column is contiguous), not the two-index form per entry.
void noskew_flux_cells() {
  using namespace GRID_DATA;
  const int ncells_ = ncells;
#pragma omp for schedule(static)
  for (int P = 1; P <= ncells_; ++P) {
    const int nown = nface_own(P);
    if (nown == 0) continue;
    const int* own = &face_own(1, P);
    const int* nbr = &cell2cell(1, P);
    const int* back = &face_back(1, P);
    const float* K_P = &fintp(1, P);
    const float* nx_P = &fnx(1, P);
    const float* ny_P = &fny(1, P);
    const float* dn_P = &dn(1, P);
    const float* ds_P = &ds(1, P);
    const float* hk_P = &hk(1, P);
    float* flux_P = &flux(1, P);
    for (int m = 0; m < nown; ++m) {
      const int k = own[m] - 1;  // from 0
      const int N = nbr[k];
      const bool ghost = N > ncells_;
      const float K = K_P[k];
      const float d = ghost ? dpcoef(P) : K * dpcoef(N) + (1.0f - K) * dpcoef(P);
      const float F = qel::flow::plain_face_flux(P, N, ghost, K, nx_P[k], ny_P[k], dn_P[k], ds_P[k], hk_P[k], d);
      const float wet = static_cast<float>(iwet(P) * iwet(N));
      flux_P[k] = wet * qel::flow::within_its_water(P, N, F);
      flux(back[k], N) = -flux_P[k];
    }
  }
}

// The skewed forms: the gradients, then pass 1 (simple cells), pass 2
// (joint cells) and pass 3 over the polygon cells, with the ghost form at
// ghost faces and `interior`(k, P, N) at the others.
template <class Interior>
void skewed_fluxes(Interior interior) {
  using namespace GRID_DATA;
  skew_gradients();
#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
    simple_and_joint_passes();
#pragma omp for schedule(static)
    for (int P = 1; P <= ncellpoly; ++P) {
      for (int m = 1; m <= nface_own(P); ++m) {
        const int k = face_own(m, P);
        const int N = cell2cell(k, P);
        store(k, P, N, N > ncells ? polygon_ghost_flux(k, P, N) : interior(k, P, N));
      }
    }
  }
}

}  // namespace

void FLOW_IMP_FLUX_NOSKEW() {
#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  noskew_flux_cells();
}

// The interpolation to face k of P of a cell quantity carried to the face's
// middle: its value where the line between the centres crosses the face,
// carried along the face with the face's gradient, the gradients of the two
// cells weighed as their values. Exact for a linear field, as the two
// values carried each with its own gradient to its offset point; these
// added the difference of the two gradients times the offsets, which
// where two triangles' pseudo-velocity gradients differ drove the faces
// from the cells' velocity along them: a closed basin of triangles at 60 N,
// its level's face values with no skewness term at all, let a 1 mm bump's
// rest grow after a week, e-folding in some 50 h (with the face values
// face_pressures forms, in some 45 h, to 2.5e-3 m/s in 30 days); so
// carried, it decays.
inline float carried_to_middle(const qel::Array1<float>& q, const qel::Array1<float>& qx, const qel::Array1<float>& qy,
                               int k, int P, int N) {
  using namespace GRID_DATA;
  const int b = face_back(k, P);
  const float K = fintp(k, P);
  const float share = skew_share(k, P);
  const float ox = share * ((1.0f - K) * rpx(k, P) + K * rpx(b, N));
  const float oy = share * ((1.0f - K) * rpy(k, P) + K * rpy(b, N));
  return at_face(q, k, P, N) + ((1.0f - K) * qx(P) + K * qx(N)) * ox + ((1.0f - K) * qy(P) + K * qy(N)) * oy;
}

void FLOW_IMP_FLUX_SKEW() {
  // Polygon cells: the pseudo-velocities carried to the face's middle.
  skewed_fluxes([](int k, int P, int N) {
    using namespace GRID_DATA;
    const float uf = carried_to_middle(uhat, duhatx, duhaty, k, P, N);
    const float vf = carried_to_middle(vhat, dvhatx, dvhaty, k, P, N);
    const float G = carried_dp(k, P, N) / dn(k, P);
    return face_flux(k, P, uf * fnx(k, P) + vf * fny(k, P), at_face(dpcoef, k, P, N), G);
  });
}

void FLOW_IMP_FLUX_NOSKEW_RC() {
  owned_face_fluxes([](int k, int P, int N) {
    using namespace GRID_DATA;
    const float nx = fnx(k, P), ny = fny(k, P);
    const float hf = hk(k, P);
    const float G = plain_gradient(k, P, N);
    auto normal = [&](int i) { return driving_gradient(false, i) * nx + driving_gradient(true, i) * ny; };
    if (N > ncells) return ds(k, P) * hf * (u(P) * nx + v(P) * ny + hf * dpcoef(P) * (normal(P) - G));
    const float K = fintp(k, P);
    const float grad_n = K * normal(N) + (1.0f - K) * normal(P);
    return ds(k, P) * hf *
           (at_face(u, k, P, N) * nx + at_face(v, k, P, N) * ny + hf * at_face(dpcoef, k, P, N) * (grad_n - G));
  });
}

void FLOW_IMP_FLUX_SKEW_RC() {
  // Polygon cells: the cell velocities, the carried coefficient and the
  // interpolated cell pressure gradient.
  skewed_fluxes([](int k, int P, int N) {
    using namespace GRID_DATA;
    const float K = fintp(k, P);
    const float nx = fnx(k, P), ny = fny(k, P);
    const float hf = hk(k, P);
    const float uf = carried_at_face(u, dux, duy, k, P, N);
    const float vf = carried_at_face(v, dvx, dvy, k, P, N);
    const float d = carried_at_face(dpcoef, ddpcoefx, ddpcoefy, k, P, N);
    const float grad_n = (K * driving_gradient(false, N) + (1.0f - K) * driving_gradient(false, P)) * nx +
                         (K * driving_gradient(true, N) + (1.0f - K) * driving_gradient(true, P)) * ny;
    return ds(k, P) * hf * (uf * nx + vf * ny + hf * d * (grad_n - carried_dp(k, P, N) / dn(k, P)));
  });
}
