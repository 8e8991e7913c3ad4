// OUTPUT_DATA - output settings: switches of the output kinds and datasets,
// time lists, output groups, save points and observation cells.
#pragma once

namespace OUTPUT_DATA {

inline bool obs_on = false;          // observation cells listed
inline bool save_points_on = false;  // save points requested

// Debug text files of the grid module.
inline bool out_cell2cell = false;
inline bool out_cell2node = false;
inline bool out_node2cell = false;
inline bool out_geometry = false;

}  // namespace OUTPUT_DATA
