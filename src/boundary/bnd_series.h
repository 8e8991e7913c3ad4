// bnd_series.h - the time series of boundary forcing: a flow rate, one water
// level, one water level per boundary cell, one velocity per boundary cell.
//
// The file's extension picks the format: "h5" XMDF properties of the group at
// `path`, "xys" an XYS curve (single series only), "tsd" a TSD series. Times
// come out in hours from the start of the run: XMDF and XYS times as stored,
// TSD times shifted from their file's reference date to the run's start
// (FLOW_DATA::startjdate), the shift taken in double precision. Per-cell
// XMDF properties are named by the input-grid number of the cell
// ("WaterLevel_1234", "Velocity_1234"); values(t, j) belongs to time t and
// boundary entry j. Every series must hold at least one time and its times
// must increase strictly; any other extension, an empty or disordered series,
// properties of different lengths, or a file or group that cannot be opened
// end the run naming the file and path.
#pragma once

#include <string_view>

#include "qel_array.h"

void READ_FLUX_BND_SERIES(std::string_view file, std::string_view path, int& ntimes, qel::Array1<float>& times,
                          qel::Array1<float>& values);
void READ_WSE_BND_SERIES(std::string_view file, std::string_view path, int& ntimes, qel::Array1<float>& times,
                         qel::Array1<float>& values);

// One water level per entry: XMDF "Times" and, in the subgroup "WSE",
// "WaterLevel_<cell>"; TSD value column j for entry j (exactly nbcells columns).
void READ_MULTI_WSE_BND_SERIES(std::string_view file, std::string_view path, int nbcells,
                               const qel::Array1<int>& cells, int& ntimes, qel::Array1<float>& times,
                               qel::Array2<float>& values);

// One velocity per entry: XMDF "Times" and, in the subgroups "Left", "Right",
// "Top" and "Bottom", "Velocity_<cell>"; the first component is the mean of
// Left and Right, the second of Top and Bottom. TSD value columns 2j-1 and 2j.
void READ_MULTI_WSEVEL_BND_SERIES(std::string_view file, std::string_view path, int nbcells,
                                  const qel::Array1<int>& cells, int& ntimes, qel::Array1<float>& times,
                                  qel::Array2<float>& u_values, qel::Array2<float>& v_values);

// The XMDF parts of the two readers above, for any extension.
void READ_MULTI_WSE_XMDF(std::string_view file, std::string_view path, int nbcells, const qel::Array1<int>& cells,
                         int& ntimes, qel::Array1<float>& times, qel::Array2<float>& values);
void READ_MULTI_VEL_XMDF(std::string_view file, std::string_view path, int nbcells, const qel::Array1<int>& cells,
                         int& ntimes, qel::Array1<float>& times, qel::Array2<float>& u_values,
                         qel::Array2<float>& v_values);

// Both parts from one XMDF group: values(t, j, 1..2) the velocity means,
// values(t, j, 3) "WaterLevel_<cell>" of "WSE" (left 0 when it cannot be read).
void READ_MULTI_WSEVEL_XMDF(std::string_view file, std::string_view path, int nbcells,
                            const qel::Array1<int>& cells, int& ntimes, qel::Array1<float>& times,
                            qel::Array3<float>& values);
