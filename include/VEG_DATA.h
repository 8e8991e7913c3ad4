// VEG_DATA - rigid vegetation: stem density per cell, stem diameter and
// height, and the drag coefficient of the form drag the stems add to the
// momentum equations. The module is offered but not part of a run.
#pragma once

#include <string>

#include "qel_array.h"

namespace VEG_DATA {

inline bool veg_on = false;       // vegetation drag switched on
inline std::string veg_file;      // file of the stem-density dataset
inline std::string veg_path;      // path of the dataset inside the file
inline float veg_height = 1.0f;   // vegetation height hv, m
inline float veg_factor = 1.0f;   // factor on the drag
inline float veg_diam = 0.0064f;  // stem diameter D, m
inline float veg_cd = 0.75f;      // stem drag coefficient

inline qel::Array1<float> veg_dens;  // (ncellsd) stems per unit area, 1/m^2

}  // namespace VEG_DATA
