// Test helper: a 2dm mesh driven by an M2 tide of 0.8 m on an XMDF cell
// string of its west elements, which brings water of a given salinity, run
// by the qel program. Not part of the model.
#pragma once

#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"

namespace qel::test {

// Writes mesh.2dm (`mesh`), strings.h5 (the group "West" of the elements
// `west`, with the salinity `salinity` from 0 to 100 h) and run.qelcards:
// the start date, a ramp of 0.5 h, Manning's n 0.025, the water balance,
// then `cards` (the step among them) and the boundary.
template <class Dir>
void write_tidal_mesh_case(const Dir& dir, const std::string& mesh, const std::vector<int>& west, float salinity,
                           const std::string& cards) {
  dir.write("mesh.2dm", mesh);
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {salinity, salinity}}}}});
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 0.5 hrs\n"
            "MANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n" + cards +
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
            "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.8 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
            "END_PARAMETERS\n");
}

// The west elements of mesh_triangle_text(nx, ny, ...).
inline std::vector<int> triangle_mesh_west(int nx, int ny) {
  std::vector<int> west;
  for (int j = 0; j < ny; ++j) west.push_back(2 * (j * nx) + 2);
  return west;
}

}  // namespace qel::test
