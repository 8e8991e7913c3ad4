// ascii_output.h - the ASCII super file, its scatter point set and its text
// datasets, and the global ASCII output written through them.
#pragma once

#include <string>
#include <string_view>

#include "qel_array.h"

// Starts the super file S + "_sol.sup".
void WRITE_SUPER_FILE(std::string_view prefix);
// Writes the scatter point set S + ".xy" of the cell centres.
void WRITE_SCATTER_SET(std::string_view prefix, std::string_view set_name);
// Appends one step of a scalar (vector) dataset to S + "_" + short name + ".dat",
// stamped `time` (h; the model clock when not given).
void WRITE_SCALAR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values);
void WRITE_SCALAR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values, float time);
void WRITE_VECTOR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values_x, const qel::Array1<float>& values_y);
void WRITE_VECTOR_DAT(std::string_view prefix, std::string_view name, std::string_view short_name,
                      const qel::Array1<float>& values_x, const qel::Array1<float>& values_y, float time);
namespace qel {
// A text dataset file of an earlier run that this run continues: the time
// (h) of its last step, kept so that no step up to it is written again.
double continue_ascii_dataset(const std::string& file);
// Whether the dataset file of `short_name` holds the step at `time` (h)
// already: a file of an earlier run that this run continues.
bool ascii_step_held(std::string_view prefix, std::string_view short_name, float time);
}  // namespace qel

// One step of every due group's ASCII datasets.
void WRITE_GLOBAL_SUPER(bool& written);
