// The library's level: 0 before a plot is opened and after it is closed,
// 1 while a plot is open, 2 and 3 inside 2-D and 3-D axis systems.
#pragma once

namespace plotlib {

int current_level();
void set_level(int level);

}  // namespace plotlib
