// The pictures the viewers have the library write. The library writes each
// whole or not at all and keeps the reason of one it could not write; the
// viewers stop on it as on a fault of their own files.
#pragma once

#include <string>

namespace viewer {

// Forgets what an earlier picture left, so that the next fault read is that
// of the picture written after this call.
void forget_picture_fault();

// The file status (iostat code) of the last picture that could not be
// written since the previous call, 0 when every one was; cleared by reading.
int picture_fault();

// Saves the window as the PNG picture `name` (RPNG); returns its status as
// picture_fault does.
int save_picture(const std::string& name);

}  // namespace viewer
