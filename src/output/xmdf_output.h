// xmdf_output.h - the solution datasets of a flow run: one call appends one
// time step of one scalar or vector dataset to an XMDF file.
//
// Every dataset a flow run writes (global output, cell areas, debug dumps,
// statistics, hot-start files) goes through these writers: values of the
// active cells mapped onto the points of the input grid (full-grid cells, or
// the nodes of a mesh), -999.0 where a point has no value, times in hours,
// the run's reference time, the property "nullvalue" = -999.0.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <hdf5.h>

#include "qel_array.h"

// Appends one step at `time` (h) to the scalar dataset group + name of
// `file`, creating the file and the dataset when they are missing. mode 1
// writes every active cell, any other mode wet cells only. A dataset that
// cannot be created, or a step that cannot be written, ends the run.
void WRITE_XMDF_SCALAR(std::string_view file, std::string_view group, std::string_view name,
                       const qel::Array1<float>& values, std::string_view units, float time, int mode);
// The same for a vector given by its two components (grid axes).
void WRITE_XMDF_VECTOR(std::string_view file, std::string_view group, std::string_view name,
                       const qel::Array1<float>& values_x, const qel::Array1<float>& values_y,
                       std::string_view units, float time, int mode);

// On an open file: opens the dataset at the full path or, when it is absent,
// creates it with the attributes of a solution dataset (kind 1 scalar, 2
// vector; any other kind does nothing). Returns the dataset group in
// dataset_id (the caller closes it) and the layer's status, negative on
// failure.
void WRITE_XMDF_DATASET(hid_t file_id, std::string_view path, hid_t& dataset_id, int kind, std::string_view units,
                        int& status);

namespace qel {

// Files this run begins afresh: until its first step is written, such a file
// is written under a temporary name (file + ".new") that then replaces it, so
// a run that fails before never destroys an earlier run's results, and a
// failed first step leaves no file behind. The files never written by the
// end of the run (an earlier run's, under this run's names) are removed by
// finish_fresh_xmdf_files.
void begin_xmdf_file_afresh(const std::string& file);
// A pass of writes that adds datasets to a file holding finished ones (a
// later statistics window) goes to a copy, file + ".new", made at its first
// write (write_xmdf_file_into_copy, once per pass) and renamed over the file
// once the pass is whole (replace_xmdf_file_by_copy): a run killed within
// the pass leaves the file as it was before it. A file begun afresh, or
// missing, is written as such. remove_stale_xmdf_copy removes a copy a
// killed run left.
void write_xmdf_file_into_copy(const std::string& file);
void replace_xmdf_file_by_copy(const std::string& file);
void remove_stale_xmdf_copy(const std::string& file);
void finish_fresh_xmdf_files();
// Forgets the files of an earlier set-up (a new run's set-up starts clean),
// those begun afresh and those continued.
void forget_fresh_xmdf_files();
// A file this run continues (an earlier run's, appended to): the last time
// (h) each dataset under `group` holds is kept, and a step of such a dataset
// at or before that time, within the clock's allowance, is not written again
// (each dataset of a pass the earlier run left unfinished takes the times it
// lacks). Returns the latest of those times (-inf without any).
double continue_xmdf_file(const std::string& file, const std::string& group);
// A file the earlier run did not close cleanly (killed while writing it) is
// never trusted: continue_xmdf_file opens every dataset under `group` and
// reads back every step they list, warns naming the file, and has this run
// write after all its data; a dataset that cannot be opened or a step that
// cannot be read ends the run before anything is written, naming the file
// and the dataset. read_back_if_cut does the reading back alone, earlier
// (for a file continued later in the set-up, before other files are
// touched); a file it cannot open ends the run too. There, where the caller
// knows this run writes every dataset of the file again
// (`may_begin_afresh`), such a file is begun afresh instead, with a warning
// naming it, and xmdf_file_begun_afresh tells so.
void read_back_if_cut(const std::string& file, const std::string& group, bool may_begin_afresh = false);
bool xmdf_file_begun_afresh(const std::string& file);
// Every file read back so far has its end set after all its data, written
// to later or not; called once the set-up has read back all its files.
void end_read_back_files_after_their_data();
// Whether the step at `time` (h) of the dataset `path` (group + name) of
// `file` is held there already (see continue_xmdf_file).
bool xmdf_step_held(std::string_view file, const std::string& path, float time);

// A file a failed write is to remove (a hot-start file under its temporary
// name); an empty name clears it.
void remove_on_write_failure(const std::string& file);

// Test support: while set, the hook is told of every step written by
// WRITE_XMDF_SCALAR and WRITE_XMDF_VECTOR (file, dataset path, units, kind 1
// scalar or 2 vector, mode), after the step is written.
using XmdfStepHook = std::function<void(std::string_view file, std::string_view path, std::string_view units,
                                        int kind, int mode)>;
void set_xmdf_step_hook(XmdfStepHook hook);

}  // namespace qel
