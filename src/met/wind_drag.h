// wind_drag.h - the wind drag law of the meteorological forcing and the
// relative surface roughness that the quasi-3D profiles take from it.
#pragma once

// Drag coefficient of a wind of speed w (m/s): (k / (14.56 - 2 ln max(w, 0.01)))^2
// up to 30 m/s, with k = MET_DATA::wind_drag_k, and
// max(0.00386 - 4e-5 w, 0.0015) above.
float WIND_DRAG_CD(float w);

// exp(1 - 0.4 / sqrt(Cd)) of the wind (wx, wy): the relative roughness of the
// logarithmic surface layer that the wind drives (0.4 a literal).
float WIND_PROFILE_FACTOR(float wx, float wy);
