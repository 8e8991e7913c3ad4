// debug_output.h - the dump of the model state written when a step fails, so
// that the modeller can see where the run went wrong.
#pragma once

// DEBUG_XMDF, and on a mesh of polygon cells DEBUG_ASCII too.
void DEBUG_OUTPUT();
// One step of every "_Debug" dataset into the run's "_diag.h5".
void DEBUG_XMDF();
// The main flow fields as ASCII scatter datasets.
void DEBUG_ASCII();
