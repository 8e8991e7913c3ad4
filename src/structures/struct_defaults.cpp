// struct_defaults.cpp - the structure module before the card file is read:
// no structures, nothing described, and every word the structure cards and
// blocks take registered as a card word.
#include "STRUCT_DATA.h"
#include "base/card_values.h"
#include "structures/struct_input.h"
#include "structures/structures.h"

namespace {

template <class... A>
void release(A&... arrays) {
  (arrays.deallocate(), ...);
}

}  // namespace

// The counts are 0 and no kind has been described. In a run this is the
// state the program starts in; the arrays are released too, so that a
// process that sets up several runs (the tests) starts each one afresh.
void STRUCT_DEFAULT() {
  using namespace STRUCT_DATA;
  ntg = nwr = ncv = nrm = 0;
  release(tg_ptr, tg_cell, tg_orient, tg_dirfw, tg_dirbk, tg_meth, tg_open, tg_optype, tg_schptr);
  release(tg_dist, tg_hopen, tg_zbot, tg_q, tg_qcell, tg_dq1, tg_dq2, tg_sched, tg_coef, tg_qpass);
  release(wr_ptr, wr_cell, wr_orient, wr_dirfw, wr_dirbk, wr_type, wr_meth);
  release(wr_dist, wr_zcrest, wr_q, wr_qcell, wr_dq1, wr_dq2, wr_coef, wr_qpass);
  release(cv_cell, cv_type, cv_flap, cv_rad, cv_width, cv_height, cv_zinv1, cv_zinv2, cv_len, cv_kent1, cv_kexit1);
  release(cv_kent2, cv_kexit2, cv_darcy, cv_mann, cv_angle1, cv_angle2, cv_q, cv_dq1, cv_dq2, cv_vel, cv_qpass);
  release(rm_ptr, rm_cell, rm_diam, rm_poros, rm_meth, rm_forcha, rm_forchb, rm_dbase);
  release(rm_full, rm_diam_full, rm_poros_full, rm_dbase_full, rm_meth_full, sp_struct, pore_share);
  release(give_share, last_share, asked_of, brought_to, fed);
  shares_held = false;
  rm_dsets = 0;
  for (std::string* name : {&rm_file, &rm_path, &rm_diam_file, &rm_diam_path, &rm_poros_file, &rm_poros_path,
                            &rm_dbase_file, &rm_dbase_path, &rm_meth_file, &rm_meth_path})
    name->clear();
  rm_diam_const = rm_poros_const = rm_dbase_const = rm_meth_const = 0.0f;
  tg_place = sched_place = wr_place = cv_place = rm_place = struct_place{};
  for (qel::TextUnit& unit : flow_series) unit.close();
  flow_series_continued.fill(false);
  qel::register_card_words(structin::struct_card_words);
}
