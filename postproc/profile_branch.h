// The profile branch of the post-processor: the space-profile file "DATPX.DAT"
// turned into one 3-D plot file per chosen quantity (value over position and
// time). Its stages, in the order the branch runs them:
//   profile_setup            opens the file, checks it against the time
//                            series, asks for the quantities and the thinning;
//   select_profile_pictures  reads and thins the meshes, chooses the pictures;
//   check_profile_values     makes sure that every value the chosen
//                            quantities take from the file is a number;
//   collect_profile_quantity reads or derives one quantity on the kept
//                            positions and pictures;
//   write_profile_plot       writes its SURVIXnn.PLT;
//   write_profile_axes       the axis files of the comma layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fortran_types.h"

namespace postproc {

// Values a work profile holds: the intermediate mesh (NX + 1 points) must fit.
inline constexpr int PROFILE_VALUES = 25000;
// Every store is filled up with zeros to the next multiple of 9 above its
// count, which for a full store of 25000 values means 25002.
inline constexpr int PROFILE_STORE = 25002;
using ProfileArray = platform::Arr1<double, PROFILE_STORE>;

// Most pictures that a step through the time window may visit.
inline constexpr int MAX_VISITS = 500;
// Positions of a mesh that the mesh step aims at.
inline constexpr int MAX_POSITIONS = 500;

// Result of a stage: go on, or leave the branch. `Branch` ends the profile
// branch (the space-profile file is closed, then the program's end follows).
enum class StageEnd { Go, Branch };

struct ProfileState {
    // Header of the space-profile file.
    std::int32_t NT = 0;
    std::int32_t NX = 0;
    double DXMETL = 0.0;
    double DXMETR = 0.0;
    double TEMP0 = 0.0;

    // Thinning answers (NSTEPX already limited to the mesh).
    int NSTEPX = 1;
    int NSTEPT = 1;
    double DTFAC = 0.0;

    // Kept positions of the two meshes and their zero-filled counts.
    int NXH = 0, NXZ = 0, NXH9 = 0, NXZ9 = 0;
    // The time window as picture numbers, the spacing test, the picture walk.
    int IANF = 0, IEND = 0;
    double DTSEP = 0.0;
    int NTMAX = 0, NTVIS = 0, NTT = 0, NTT9 = 0;
    int NZH = 0, NZZ = 0, NZH9 = 0, NZZ9 = 0;
    int ILIM = 0;

    ProfileArray XH{};    // main mesh as read (NX values)
    ProfileArray XZ{};    // intermediate mesh as read (NX + 1 values)
    ProfileArray XHT{};   // kept main-mesh positions
    ProfileArray XZT{};   // kept intermediate-mesh positions
    ProfileArray TT{};    // time of every visited picture (and the closing one)
    ProfileArray T2{};    // times of the kept pictures
    ProfileArray ZVAL{};  // values of the quantity being written
    ProfileArray XMET{};  // metal mesh of the last quantity 21 or 22
};

// The branch's state; zero at program start.
extern ProfileState PX;

// Record number of record +k (8 to 28) of picture p in the space-profile file;
// 0 when the number lies outside the records a file can have.
int picture_record(std::int64_t p, int k);

// Opening, header, comment check, menu and thinning answers. A fault of the
// opening or a non-numeric answer ends the program (program_end); the other
// faults return Branch with their report written.
StageEnd profile_setup();

// Mesh reads and thinning, the time window and the choice of pictures. A read
// fault or a value that is not a finite number is reported and returns Branch.
StageEnd select_profile_pictures();

// Reads every record that the quantities of LIST take from the kept pictures
// and forms their values, as the collection will: a value that is not a
// finite number is reported (the time point, or the record for a record of
// no picture) and returns Branch. A read fault is left for the collection,
// which reports it where it comes.
StageEnd check_profile_values();

// Quantity q (1 to 32) on its mesh for every kept picture, into PX.ZVAL in the
// order of the layout DELIM; ZMESH[q] is set, and PX.XMET rebuilt for 21 and
// 22. A read fault or a value that is not a finite number is reported and
// returns Branch.
StageEnd collect_profile_quantity(int q);

// The 3-D plot file of quantity q from PX.ZVAL; `first` when q is the first
// entry of the list (message 38 precedes its name).
void write_profile_plot(int q, bool first);

// The axis files of the comma layout (9T always, 9H, 9Z, 9M when a data file
// of that mesh was written).
void write_profile_axes();

// The 90-character title line of entry q (1 to 36) of the quantity table.
std::string profile_title(int q);

}  // namespace postproc
