// profile_tables.h - the suspended-load profile factor: the depth-integrated
// flux of suspended sediment divided by depth x mean velocity x mean
// concentration, for a logarithmic velocity profile over roughness length z0
// and an exponential (Peclet number P) or Rouse (Rouse number Z) concentration
// profile. A 120 x 100 table over x = z0/h and the profile parameter is built
// once at set-up (SED_DATA::prof_table) and read by bilinear lookup.
#pragma once

// Builds the table of the profile in use (SED_DATA::conc_profile 1:
// exponential, any other: Rouse) and sets its axes.
void BUILD_PROFILE_TABLES();

// Factor at x = z0/h and the Peclet number y = h ws / eps (exponential table).
float PROFILE_LOOKUP_EXP(float x, float y);

// Factor at x = z0/h and the Rouse number y = ws / (0.4 u*) (Rouse table).
float PROFILE_LOOKUP_ROUSE(float x, float y);

// Closed form of the exponential factor for a = z0/h and Peclet number p,
// bounded to 0.1..1.0. Exact for the profiles; the table, integrated on the
// table's own coarse rule, lies at or below it.
float PROFILE_FACTOR_EXP(float a, float p);

// Table entry computed from the profiles (double precision), before the table
// keeps it in single precision: a = z0/h, y the Peclet or Rouse number,
// rouse selects the concentration profile. At most 1.
double PROFILE_FACTOR_INTEGRATED(double a, double y, bool rouse);
