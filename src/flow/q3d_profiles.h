// q3d_profiles.h - vertical current profiles of the quasi-3D mode.
#pragma once

#include "qel_array.h"

// The current profile of cell i at the n relative heights sigma into u and v,
// with the kind of profile (0 none, 1 log, 2 power, 3 and 4 surf zone) and its
// twelve parameters: the depth-mean current (ue, ve), the transverse shape
// (tx, ty), the wind shape (wrx, wry), the relative roughness z0h, ew, kappa,
// the viscosity nu, its bed value nu_b and slope s. A dry cell gets zero
// profiles and nothing else.
void Q3D_PROFILE_POINT(int i, int n, const qel::Array1<float>& sigma, int& kind, float& ue, float& ve, float& tx,
                       float& ty, float& wrx, float& wry, float& z0h, float& ew, float& kappa, float& nu,
                       float& nu_b, float& s, qel::Array1<float>& u, qel::Array1<float>& v);
