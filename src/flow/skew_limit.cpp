// skew_limit.cpp - which faces keep the skewness terms of the pressure
// correction.
//
// On a face whose line between the two cell centres stands at an angle theta
// off the face normal, the offsets of the face point from the centre line
// are tan(theta) times the normal distance dn, so the skewness terms weigh
// tan(theta) against the face's implicit two-point coupling acoef (pp_N -
// pp_P). They are explicit: each outer iteration takes them from the last
// correction's gradient, which the gradient reconstruction itself builds on
// the gradient of the correction before. Past about 50 degrees (tan 1.19)
// these lagged terms feed one another faster than the iterations remove
// them: the correction's residual grows within each step, the step is halved
// until it shrinks, and the water the unconverged steps leave is lost
// (triangles of 132 degrees, faces at 61 degrees: 42 halvings in 6 h of tide
// and 6e-3 % of the water). Such a face takes none of its skewness terms:
// the source of the correction equation, the flux correction and the offsets
// of its momentum-interpolated flux alike, so that the flux stays that of
// the equation solved, a two-point flux across that face alone. Faces within
// the bound keep all their terms unchanged. The warning counts the faces
// limited and gives the largest angle in the same measure, the one the
// bound is taken in (weighed_angle below): the angle between a line of
// centres and its face normal where a face's offsets run straight from the
// centres, more where they are split. Given the mesh's own angle instead,
// it counted faces past 50 degrees beside a largest angle below it (quads
// of a basin whose walls flare at 135 degrees: 10 faces, 39.8 degrees, the
// faces weighed at up to 64.4).
//
// The bound lies between the faces that converge with their terms, which
// keep their results (triangles of 117 degrees: 48.4; parallelograms: 42),
// and those that do not (the mixed mesh of 132-degree triangles: 51.6). A
// share that falls gradually beyond it (tan 50 / tan theta) leaves both
// meshes of 132-degree triangles halving their steps.
//
// A mesh with any limited face also takes the gradient of each outer
// iteration's pressure correction from that correction alone, on every cell
// (FLOW_DATA::pp_grad_lag off, decided here once with the warning). The
// gradient reconstruction adds to the Green-Gauss sums terms that read the
// gradient the array holds on entry; for the correction that is the last
// iteration's correction, another field, and on such a mesh that lag slows
// the outer iterations enough that the triangles of 132 degrees still
// halved a step as the ramp ended (the pressure residual 1.8e-4 at the 20th
// iteration) and lost 1e-3 % of their water in 6 h of tide. Started from
// zero those terms add nothing: the gradient is the Green-Gauss sum of this
// correction. The correction goes to zero as the iterations converge, so its
// gradient only steers them: the levels they converge to are the same.
// Every other mesh keeps the lag, and its results bit for bit.
#include <algorithm>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "flow/pressure_correction.h"

namespace {

constexpr double bound_deg = 50.0;  // largest angle of a face that keeps its terms
constexpr double deg_per_rad = 57.29577951308232;

// The angle whose tangent the skewness terms of face k of cell i weigh
// against its two-point coupling, degrees: dn against the centres' distance.
// Where the offsets to the face run straight from each centre, dn is the
// centres' distance along the normal, and this is the angle between the line
// of centres and the face normal. Where the normal from a face's midpoint
// leaves a skewed cell before it comes level with the centre, the offsets
// are split where it leaves, dn runs between those points, and the terms
// weigh more than the angle says (the basin of the flared walls: 78 degrees
// on faces of 55).
double weighed_angle(int k, int i) {
  const double ratio = static_cast<double>(GRID_DATA::dn(k, i)) / static_cast<double>(GRID_DATA::dcc(k, i));
  return std::acos(std::clamp(ratio, 0.0, 1.0)) * deg_per_rad;
}

}  // namespace

void qel::flow::limit_skewness_terms() {
  using namespace GRID_DATA;
  using FLOW_DATA::skew_share;
  skew_share.fill(1.0f);
  FLOW_DATA::pp_grad_lag = true;
  if (!FLOW_DATA::skew_corr) return;
  int limited = 0;
  double largest = 0.0;
  for (int i = 1; i <= ncells; ++i)
    for (int m = 1; m <= nface_own(i); ++m) {
      const int k = face_own(m, i);
      const int nb = cell2cell(k, i);
      if (nb > ncells) continue;  // a ghost mirrors its cell: no offset
      const double angle = weighed_angle(k, i);
      largest = std::max(largest, angle);
      if (angle <= bound_deg) continue;
      skew_share(k, i) = 0.0f;
      skew_share(face_back(k, i), nb) = 0.0f;
      ++limited;
    }
  // The correction's gradient starts from zero on the whole mesh.
  FLOW_DATA::pp_grad_lag = limited == 0;
  if (limited > 0)
    DIAG_WARNING("Skewness correction limited on " + std::to_string(limited) + " faces of the mesh",
                 "  Largest weighed angle between centre line and face normal: " + qel::text::fmt_f(largest, 4, 1) +
                     " deg");
}
