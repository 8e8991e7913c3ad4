// tidal_database.h - boundaries forced by a tidal database: the set-up of one
// tidal-database boundary and the readers of the two database families.
//
// LeProvost and FES (names "LEPROVOST", "FES952", "FES2004"): one text grid
// file per constituent, longitude x latitude, amplitude (cm) and phase (deg)
// of the water level; no velocities.
// ADCIRC-format databases ("ZEMBRA", "KORVALINE"): a triangle grid file
// ("zembra.grd") and a constituent file ("zembra.tdb") holding, per grid node,
// amplitude and phase of the level and of the two velocity components.
//
// Every reader interpolates amplitude and phase as the complex value
// A exp(i phase), so that phases stay continuous across 0/360 degrees.
// Errors end the run through DIAG_ERROR naming the file; progress lines go to
// the console only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "qel_array.h"

// The boundary the database values are for, named in messages: its label
// ("Tidal Database Water Level Boundary 1, card file line 12"), when known
// its active cells in string order, and where the card file gave its
// database: the sub-block's begin card and its name and path cards (line 0
// for a card not given).
struct tdb_boundary_ref {
  std::string label;
  const qel::Array1<int>* cells = nullptr;
  bnd_card_place block, name_card, path_card;
};

// Stops the run on a name that selects no database, naming the name card,
// its line and the value.
[[noreturn]] void tdb_invalid_name(std::string_view db_name, const tdb_boundary_ref& ref);

// The files `names` of database `db_name` in the directory `db_path`, each
// found as the path names it (from the working directory) or beside the card
// file. A file found in neither place stops the run, every missing file of
// the list named at once with where they were looked for, the cards of the
// block, and `layout`, how the database names its files. The stop's first
// line is `missing_lines`[k] for the first missing file k (the last entry for
// files beyond the list).
std::vector<std::string> tdb_required_files(std::string_view db_name, std::string_view db_path,
                                            const std::vector<std::string>& names, const tdb_boundary_ref& ref,
                                            std::string_view layout,
                                            const std::vector<std::string_view>& missing_lines = {
                                                "Could not find tidal database file: "});

// The velocity outputs of a water-level-and-velocity boundary: amplitude and
// phase of the east (u) and north (v) components, (npts, ncon) each.
struct tdb_velocity_arrays {
  qel::Array2<float>* u_amp = nullptr;
  qel::Array2<float>* u_phase = nullptr;
  qel::Array2<float>* v_amp = nullptr;
  qel::Array2<float>* v_phase = nullptr;
};

// The file of one database, named relative to the card file when it is not
// found as written.
std::string tdb_located_file(std::string_view name);

// ---- Set-up of one boundary -------------------------------------------------

// Prepares a tidal-database boundary of nbcells cells at world coordinates
// xb, yb (the grid's projection): converts copies of them to the database's
// projection `proj` (the default projection becomes geographic NAD83 degrees,
// with a warning), reads the database, gives every constituent its speed
// (rad/h), nodal factor and equilibrium argument for the start year, turns
// phases into radians and smooths the constituents along the string when
// asked. With `vel` the velocity constituents are read too, and *grid_rad
// receives the grid orientation in radians. nconst names cname select the
// constituents (0: the database's own set). ssmooth_width is made odd.
void TIDAL_DATABASE_FORCING(std::string_view db_name, std::string_view db_path, proj_rec& proj, int nbcells,
                            const qel::Array1<float>& xb, const qel::Array1<float>& yb, int ssmooth_iter,
                            int& ssmooth_width, int nconst, const qel::Array1<std::string>& cname, int& ndb,
                            qel::Array1<std::string>& db_cname, qel::Array1<float>& speed,
                            qel::Array1<float>& nodal_f, qel::Array1<float>& eq_arg, qel::Array2<float>& db_amp,
                            qel::Array2<float>& db_phase, const tdb_velocity_arrays* vel, float* grid_rad,
                            const tdb_boundary_ref& ref);

// ---- LeProvost and FES ------------------------------------------------------

// Chooses the constituents (the nconst listed, else the database's default
// set: FES95 8, FES2004 13, LeProvost 13), allocates db_cname(ndb),
// db_amp(nbcells, ndb) and db_phase(nbcells, ndb) and reads them at the
// points x, y (longitude, latitude in degrees).
void SELECT_TIDAL_DATABASE(std::string_view db_name, std::string_view db_path, int nbcells,
                           const qel::Array1<float>& x, const qel::Array1<float>& y, int nconst,
                           const qel::Array1<std::string>& cname, int& ndb, qel::Array1<std::string>& db_cname,
                           qel::Array2<float>& db_amp, qel::Array2<float>& db_phase, const tdb_boundary_ref& ref);

// Reads the grid file of each of the ndb constituents and interpolates it to
// the points: db_amp in metres, db_phase in degrees [0, 360). A point whose
// surrounding grid points all lack data gets amplitude tdb_missing_amplitude
// and phase 0. Writes the "_Amp.xyz" and "_Pha.xyz" inspection files of each
// constituent beside the card file.
void READ_LEPROVOST_FES(std::string_view db_path, std::string_view db_name, int nbcells, const qel::Array1<float>& x,
                        const qel::Array1<float>& y, int ndb, const qel::Array1<std::string>& db_cname,
                        qel::Array2<float>& db_amp, qel::Array2<float>& db_phase, const tdb_boundary_ref& ref);

// Amplitude that marks a point without database values.
inline constexpr float tdb_missing_amplitude = -999.0f;

// ---- ADCIRC-format databases ------------------------------------------------

// Reads the database's grid, cuts the subgrid around the points (elements
// with a node in the box of the points or whose own box meets it), reads the
// constituent file for the subgrid nodes and interpolates amplitude and phase
// (deg, [0, 360)) to the points; speeds in degrees per hour. ncon on entry: 0
// takes every constituent of the file, otherwise the nreq names reqname, in
// their order. A point in no element takes the values of its nearest subgrid
// node (with a warning). The outputs are allocated here.
void READ_ADCIRC_TIDAL_DATABASE(std::string_view dbname, std::string_view dbpath, int npts,
                                const qel::Array1<float>& xpts, const qel::Array1<float>& ypts, int nreq,
                                const qel::Array1<std::string>& reqname, int& ncon, qel::Array1<std::string>& conname,
                                qel::Array1<float>& conspeed, qel::Array2<float>& amp, qel::Array2<float>& pha,
                                const tdb_velocity_arrays* vel, const tdb_boundary_ref& ref);

// Complex interpolation of node values with the weights icoef(0:3, npts),
// wcoef(3, npts): icoef(0, i) nodes icoef(1.., i) with weights wcoef(.., i).
// The velocity part runs when node_vel and vel are given.
void INTERP_TIDAL_CONSTITUENTS(int npts, const qel::Array2<int>& icoef, const qel::Array2<float>& wcoef, int nn_s,
                               int ncon, const qel::Array2<float>& nodeamp, const qel::Array2<float>& nodepha,
                               qel::Array2<float>& amp, qel::Array2<float>& pha,
                               const tdb_velocity_arrays* node_vel = nullptr, const tdb_velocity_arrays* vel = nullptr);

// Reads the constituent file for the nn_s nodes nodemap (ascending database
// node numbers): chooses the constituents (see READ_ADCIRC_TIDAL_DATABASE),
// allocates conname, conspeed (deg/h), nodeamp and nodepha (nn_s, ncon) and,
// with node_vel, the four velocity node arrays. Reading stops after the last
// subgrid node.
void READ_TIDAL_DATABASE_FILE(std::string_view tdbfile, int nn_s, const qel::Array1<int>& nodemap, int nreq,
                              const qel::Array1<std::string>& reqname, int& ncon, qel::Array1<std::string>& conname,
                              qel::Array1<float>& conspeed, qel::Array2<float>& nodeamp, qel::Array2<float>& nodepha,
                              const tdb_velocity_arrays* node_vel);

// Constituents a constituent file may hold.
inline constexpr int tdb_max_constituents = 38;
