// The table of the profile quantities: a label per language and a column
// header for each of the 32 profile quantities and the four axes (33 time,
// 34 main mesh, 35 intermediate mesh, 36 metal mesh). The menu of the profile
// branch and the title lines of the 3-D plot files are built from it.
#pragma once

#include <string_view>

namespace postproc {

constexpr int PROFILE_QUANTITIES = 32;
constexpr int PROFILE_ENTRIES = 36;
constexpr int LABPX_LENGTH = 40;
constexpr int HEDPX_LENGTH = 18;

// The labels, German and English of every entry one after the other: label
// number 2q + LANG - 2 (counted from 1) is entry q in language LANG. Each is
// blank-padded to 40 characters.
extern const char LABPX[2 * PROFILE_ENTRIES][LABPX_LENGTH + 1];
// The column header of every entry, the same in both languages, blank-padded
// to 18 characters.
extern const char HEDPX[PROFILE_ENTRIES][HEDPX_LENGTH + 1];

// Label of entry q (1 to 36) in language lang (1 German, 2 English), all 40
// characters.
std::string_view profile_label(int q, int lang);
// Column header of entry q, all 18 characters.
std::string_view profile_header(int q);

}  // namespace postproc
