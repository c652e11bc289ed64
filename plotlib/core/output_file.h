// The files the library writes whole: plot files, exported pictures, image
// files, PDF documents, metafiles and PLY files. Each is written under a
// temporary name beside its final name and takes that name only when it is
// complete and closed; a failure removes the temporary file. The errno of the
// last such file that could not be written is kept in the state, so that a
// program can stop on it as on its own file faults.
#pragma once

#include <cstdio>
#include <string>

#include "plotlib/core/state.h"

namespace plotlib {

// Opens the temporary file for host path `path` (fopen mode `mode`) and
// stores its path in temp; null, with the reason kept, when that fails or the
// path is empty.
std::FILE* qqoutopn(LibraryState& state, const std::string& path, const char* mode, std::string& temp);

// Closes the temporary file and gives it the name `path` when `failure` is 0
// and everything reached it. Otherwise the temporary file is removed and the
// reason kept: `failure` (an errno the writer met, EIO when it knows none),
// else the close's own. True when path now holds the whole file.
bool qqoutcls(LibraryState& state, std::FILE* file, const std::string& temp, const std::string& path, int failure);

// Keeps the errno of an output file that was not written (EIO for 0).
void qqoutflt(LibraryState& state, int err);

// The errno of the last output file of the calling thread's plots that was
// not written whole since the previous call, 0 when there was none; the
// record is cleared.
int qqfilerr();

}  // namespace plotlib
