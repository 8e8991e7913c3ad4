// bnd_init.h - the steps of the boundary initialisation (BND_INIT, declared
// in boundary.h) and the appender of the open-boundary list.
#pragma once

#include "GRID_DATA.h"
#include "qel_array.h"

// Writes entry count + 1 of BND_DATA::open_bnd (allocated beforehand with room
// for it) with copies of the string's cells and faces, and advances count.
void BND_LIST_ADD(int& count, int kind, int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces);

// The steps of the kinds, in the order BND_INIT runs them.
void BND_REMOVE_DUPLICATE_MULTI_WSE();  // multiple water levels repeating a level-and-velocity string
void BND_SETTLE_OLD_TIDAL();            // old two-card tidal boundaries left unpaired
void BND_INIT_FLUX();
void BND_INIT_TIDAL();
void BND_INIT_WSE();
void BND_INIT_MULTI_WSE();
void BND_INIT_MULTI_WSEVEL();
void BND_INIT_CROSS_SHORE();
void BND_INIT_TDB_WSE();     // tidal-database water level
void BND_INIT_TDB_WSEVEL();  // tidal-database water level and velocity
// The nodal factors and equilibrium arguments of the run's start year, filled
// into every tidal record that takes nodal corrections and every tidal-database
// record, by constituent name. A start year without a row of the yearly table
// is computed by TIDE_FACTORS for 00:00 on 1 January of that year, with a
// warning naming the year; with no start date at all the factors stay 1 and the
// arguments 0, with a warning. Nothing happens when no record takes them.
void BND_NODAL_CORRECTIONS();

// The factor that turns a flux given in flux units code `units` (0 m^3/s per
// cell, 1 m^3/s for the boundary, 2 ft^3/s for the boundary, 3 ft^3/s per
// cell) into m^3/s for a whole string of nbcells cells.
float bnd_flux_factor(int units, int nbcells);

// A projection left local (none given) taken as geographic NAD83 in degrees,
// the zone kept: the projection of tidal databases and ADCIRC grids that
// name none.
void bnd_assume_geographic(proj_rec& p);

// The reference position of a string: the entry just before its middle
// (nbcells / 2), the first one for a single-cell string.
inline int bnd_reference_position(int nbcells) { return nbcells / 2 > 1 ? nbcells / 2 : 1; }
