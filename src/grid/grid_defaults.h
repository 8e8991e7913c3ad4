// GRID_DEFAULTS - starting values of the grid module, set before the card file
// is read: counts, the face-direction tables, position and orientation, the
// grid projection and the projection name tables.
#pragma once

void GRID_DEFAULTS();
