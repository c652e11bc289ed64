// The library's data directory, its map files, and a few small routines of
// the device layer that nothing in the library calls.
#pragma once

#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// The data directory for `key` in `buf` (size characters plus terminator).
// "GRAVEX": the environment variable GRAVEX, else the registry value "Path"
// under "SOFTWARE\Gravex", else "c:\gravex"; returns the text's length.
// "GRVENV": the variable GRAVEX only; when unset 0 and `buf` unchanged.
// Any other key names an environment variable; unset: nonzero, `buf`
// unchanged. A value longer than `size` is cut.
int qqlibdir(const char* key, char* buf, int size);
// The registry value "Path" under "SOFTWARE\Gravex" in `buf` (size characters
// plus terminator): 0 on success, 1 on any failure.
int qqregpth(char* buf, int size);
// Opens the map file of `kind` below the data directory (kind 25: the user
// map file); none after warning 36 with the path.
std::FILE* qqmapfil(LibraryState& state, int kind);
// Writes "SYS$GRV1" into `text` (9 bytes with the terminator); returns 0.
int qqsysdir(char* text);
// The first entry of the metafile operation texts: an empty text.
const char* qqnulop();
// Reads `count` 4-byte items from `file` into `data`; 1 when the read met
// the end of the file, else 0. The first argument is not used.
int qqfrd4(int unused, void* data, int count, std::FILE* file);
// Do nothing.
void qqnop1();
void qqnop2();
// Stores 2 in `result`.
void qqval2(int& result);

}  // namespace plotlib
