// Q3D_DATA - the quasi-3D mode: vertical current profiles reconstructed from
// the depth-averaged flow. No card of the card chain switches it on.
//
// Holds the names the built code reads so far; the quasi-3D module completes it.
#pragma once

#include "qel_array.h"

namespace Q3D_DATA {

inline bool q3d_on = false;        // quasi-3D mode
inline int nvgrid = 0;             // heights of a point profile
inline qel::Array1<float> sig_prof;        // (nvgrid) relative heights of a point profile, in (0, 1)
inline qel::Array1<float> u_prof, v_prof;  // (nvgrid) the profile of the last point evaluated

// ---- Other names by which parts of the model know these ----
inline int& q3d_npts = nvgrid;

}  // namespace Q3D_DATA
