// Mapping of the programs' Windows file names onto host paths. Drive C is the
// directory named by $KAVRO_DRIVE_C (default: the home directory); backslashes
// become slashes. Names without a drive are taken relative to the working
// directory.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string host_path(std::string_view windows_name);


}  // namespace platform
