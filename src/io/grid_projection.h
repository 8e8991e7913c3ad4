// grid_projection.h - the projection of the flow grid as the XMDF grid file
// keeps it beside the grid: the unit and datum codes and the well-known text
// of the coordinate group.
#pragma once

// Reads the coordinate group of the grid in GRID_DATA::grid_file (the group
// two levels above GRID_DATA::celltypes_path), sets the items of
// GRID_DATA::grid_proj it recognises (never voffset) and rebuilds the readable
// texts GRID_DATA::hproj_text and GRID_DATA::vproj_text. Without a coordinate
// group the projection is local in metres and grid_proj is left as it is.
void READ_GRID_PROJECTION();
