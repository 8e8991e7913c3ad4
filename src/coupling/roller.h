// roller.h - the surface roller: its settings (defaults, cards, summary), its
// arrays on the wave grid, the roller energy balance solved after each inline
// wave run with the forces it hands back, and its datasets.
#pragma once

#include <string_view>

void ROL_DEFAULT();
void ROL_CARDS(std::string_view card, bool& found);
void ROL_SUMMARY();
// The spacing arrays from the wave grid's column and row centres (before they
// are released), and with the roller on its four wave-grid fields at zero.
// A wave grid of one column or one row is fatal.
void ROL_WAVEGRID();
// The roller energy balance on the wave grid by pseudo-time iteration; when it
// does not diverge, the roller's forces (per unit water density) are added to
// wxrs1, wyrs1, its dissipation to wdiss, and its datasets are written.
void ROL_SOLVE();
// One time step of the roller datasets in the wave model's XMDF file.
void ROL_WRITE();
