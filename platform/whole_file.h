// Files written whole or not at all. Such a file is created under a temporary
// name in the folder of its final name and takes that name only when it is
// complete, closed and on the disk: a kill, a full disk, a file-size limit or
// a crash of the machine leaves at most a temporary file, never a cut or empty
// file under the name a reader looks for.
//
// Paths here are host paths (drive_path.h maps the programs' names first).
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Creates a fresh, empty temporary file beside `path` (same folder, so that
// the final rename stays within one file system) with the permissions a new
// file of the program would get. Returns its descriptor and stores its path in
// temp_path, or -1 with errno set.
int create_whole_file_temp(const std::string& path, std::string& temp_path);

// Gives the complete, closed temporary file its final name, replacing a file
// of that name: its data are synced to the disk first, and its folder after
// the rename where the folder can be opened. 0, or the errno of the failure
// of the sync or the rename (the temporary file is then removed).
int commit_whole_file(const std::string& temp_path, const std::string& path);

// Removes an unfinished temporary file (nothing happens for an empty name).
void discard_whole_file(const std::string& temp_path);

// The same for stdio streams: fopen_whole opens the temporary file for path
// with the fopen mode ("w", "wb", ...); fclose_whole closes it and, when keep
// is set and everything reached the file, renames it to path. It returns 0, or
// the errno of the first failure (write, close or rename), in which case the
// temporary file is gone and path is untouched.
std::FILE* fopen_whole(const std::string& path, const char* mode, std::string& temp_path);
int fclose_whole(std::FILE* file, const std::string& temp_path, const std::string& path, bool keep);

}  // namespace platform
