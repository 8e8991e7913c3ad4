// bnd_add.h - growth of the boundary record arrays by one record.
//
// Each grower adds one to its kind's count, grows the kind's array by one
// record, keeping every earlier record at its index with all its arrays, and
// gives the new last record (index = the new count) its new-record values.
// The caller then fills that record.
#pragma once

void BND_ADD_FLUX();
void BND_ADD_TIDAL();
void BND_ADD_WSE();
void BND_ADD_MULTI_WSE();
void BND_ADD_MULTI_WSEVEL();
void BND_ADD_CROSS_SHORE();
void BND_ADD_NEST_WSE();
void BND_ADD_NEST_WSEVEL();
void BND_ADD_TDB_WSE();
void BND_ADD_TDB_WSEVEL();
void BND_ADD_PARENT();
