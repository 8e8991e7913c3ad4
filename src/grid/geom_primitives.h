// geom_primitives.h - plane geometry of triangles, quadrilaterals and
// polygons on single-precision coordinates: areas, point-in-figure tests,
// segment crossings, the face geometry of one polygon cell, and the weights
// that form a value at a point from the values at the corners of the figure
// that holds it.
//
// A figure is given by separate x and y arrays of its corners in corner order
// (pointers to corner 1); side k runs from corner k to corner k+1 and the last
// side back to corner 1. A polygon has a count n and arrays of `capacity`
// entries (capacity >= n).
//
// Projected coordinates are large (hundreds of kilometres) and single
// precision keeps about seven digits, so every cross product is formed in
// coordinates shifted by the smallest x and y of the points involved; the
// weights are formed in coordinates normalised to the figure's extent.
#pragma once

#include <optional>

#include "qel_array.h"

// ---- Areas (non-negative) ----
float TRIANGLE_AREA(const float* xt, const float* yt);
float QUAD_AREA(const float* xq, const float* yq);  // half cross product of the diagonals
float POLYGON_AREA(int n, const float* xp, const float* yp);  // 0 for n < 1

// ---- Point in figure ----
// The optional area is the figure's area when the caller knows it; otherwise it
// is computed as the area routine of the figure computes it.

// True when the sub-areas (P with each side) add up to the area within a
// relative 1e-4: points on the sides and corners are inside. A triangle of
// area <= 1e-15 (collinear corners) holds no point.
bool POINT_IN_TRIANGLE(float x, float y, const float* xt, const float* yt, std::optional<float> area = std::nullopt);

// Sub-areas within a relative 1e-3 (strict, so a zero area holds no point).
bool POINT_IN_QUAD(float x, float y, const float* xq, const float* yq, std::optional<float> area = std::nullopt);

// Sub-areas added side by side; false as soon as they exceed the area by a
// relative 0.005, inside when they end within a relative 0.001.
bool POINT_IN_POLYGON_AREAS(float x, float y, int n, const float* xp, const float* yp,
                            std::optional<float> area = std::nullopt);

// Ray-crossing test on the corners ordered by angle about their mean, so the
// caller's corner order does not matter for a polygon that is star-shaped
// about that mean. Sides are half-open in y: a point on a bottom side is
// inside, on a top side outside. The caller's arrays are not changed.
bool POINT_IN_POLYGON(float x, float y, int capacity, int n, const float* xp, const float* yp);

// Rewrites the corners in the order of the point test above: by ascending
// atan2(x - xmean, y - ymean), clockwise from due south.
void ORDER_POLYGON(int n, float* xp, float* yp);

// Crossing (xi, yi) of the line through (x1,y1)-(x2,y2) with the line through
// (x3,y3)-(x4,y4). code -1: parallel (|determinant| < 1e-10; xi = yi = 0);
// 0: the crossing lies on both segments, end points included, whatever their
// directions (a segment parallel to an axis too); 1: otherwise.
void SEGMENT_INTERSECTION(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float& xi,
                          float& yi, int& code);

// Geometry of one polygon cell of n corners: area, centroid (xc, yc), and per
// side k (from corner k to corner k+1): the unit normal (fnx, fny) pointing
// from the centroid toward the side, the length ds, ds times the normal
// (dsx, dsy), the offset r = (rx, ry) of the side midpoint from the centroid,
// and r split into a normal part (rnx, rny) and a part along the side
// (rpx, rpy) at the point where the normal through the midpoint meets the line
// through the centroid parallel to the side (or, when that point lies outside
// the cell, where the segment toward it leaves the cell). Each per-side
// output holds at least n entries (a column of the face arrays).
void POLYGON_CELL_GEOMETRY(int capacity, int n, const float* xp, const float* yp, float& area, float& xc, float& yc,
                           float* fnx, float* fny, float* ds, float* dsx, float* dsy, float* rx, float* ry, float* rnx,
                           float* rny, float* rpx, float* rpy);

// ---- Interpolation weights of the corners ----
// A failure (weights that do not sum to 1 within the tolerance, or are not
// numbers) stops the run on the console with the figure and the weights.

// Linear (barycentric) weights w(1..3) of the triangle's corners at (x, y).
void TRIANGLE_WEIGHTS(float x, float y, const float* xt, const float* yt, float* w);

// Inverse-distance weights w(1..4) of the quadrilateral's corners.
void QUAD_WEIGHTS(float x, float y, const float* xq, const float* yq, float* w);

// Inverse-distance weights of the polygon's n corners in w(1..n); w(n+1 ..
// capacity) are set to 0.
void POLYGON_WEIGHTS(float x, float y, int capacity, int n, const float* xp, const float* yp, float* w);

// ---- Points in a rotated curvilinear grid ----
// For the points (xp(t), yp(t)), t = 1..n, in world coordinates: the cell of a
// curvilinear grid of ni x nj nodes (xg, yg)(i, j), given in the grid's own
// coordinates (origin (xorigin, yorigin), x axis at `angle` degrees
// counter-clockwise from east), that holds the point, and the bilinear weights
// of its corners. Cell (i, j) has the corners P(i,j), P(i+1,j), P(i+1,j+1),
// P(i,j+1); it holds a point when the four triangles of the point with its
// sides add up to less than 1.02 times its area. On return ind(1..2, t) =
// (i, j) and w(a, b, t) is the weight of P(i+a-1, j+b-1). The search starts
// around the previous hit and widens one cell at a time (with a message);
// a point in no cell is reported and its entries are left as they were.
void WIND_GRID_SEARCH(int ni, int nj, const qel::Array2<float>& xg, const qel::Array2<float>& yg, float angle,
                      float xorigin, float yorigin, int n, const float* xp, const float* yp, qel::Array2<int>& ind,
                      qel::Array3<float>& w);
