// The space-profile file "Datpx.dat": records of 8 * (NMAX + 1) bytes.
// Record 1 is the header (picture count, mesh size, metal cell widths,
// reference temperature, the run's two comment lines); records 2 to 7 hold the
// meshes and the static profiles, written with the first picture; picture p
// fills the 21 records from 21 * (p - 1) + 8 on: its time, then twenty
// profiles in physical units. The header is rewritten at the end of every
// picture, after the picture's records have reached the file, so on the file
// it counts only pictures that are there in full.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"
#include "simulator/ground/startup_state.h"
#include "simulator/physics/quasi_fermi_levels.h"
#include "simulator/results/result_file_fault.h"
#include "simulator/results/result_writers.h"

namespace sim {

namespace {

constexpr int RECORDS_PER_PICTURE = 21;
constexpr int FIRST_PICTURE_RECORD = 8;
constexpr std::size_t HEADER_BYTES = 176;
constexpr std::size_t MESSAGE_CHARS = 100;

// A profile record: NMAX values on the main nodes or NMAX + 1 values on the
// intermediate points.
enum class Extent { Nodes, Links };
struct Profile {
    Extent extent;
    double (*value)(int);
};

// Records 2 to 7. Sums and differences are formed before they are scaled.
const Profile STATIC_RECORDS[] = {
    {Extent::Nodes, [](int i) { return CB.X(i); }},
    {Extent::Links, [](int i) { return CB.XZ(i); }},
    {Extent::Nodes, [](int i) { return (CB.ND(i) - CB.NA(i)) * CB.CSCALE; }},
    {Extent::Nodes, [](int i) { return (CB.PTKON + CB.NRZ(i) + CB.NIRR(i)) * CB.CSCALE; }},
    {Extent::Nodes, [](int i) { return CB.CSCALE * CB.N0(i); }},
    {Extent::Nodes, [](int i) { return CB.CSCALE * CB.P0(i); }},
};

// Records +9 to +28 of a picture.
const Profile PICTURE_PROFILES[] = {
    {Extent::Nodes, [](int i) { return CB.EP18 * CB.REKN(i); }},
    {Extent::Nodes, [](int i) { return CB.EP18 * CB.REKP(i); }},
    {Extent::Nodes, [](int i) { return (CB.NRZN(i) + CB.NPTN(i) + CB.NAZN(i) + CB.NVZN(i)) * CB.CSCALE; }},
    {Extent::Nodes, [](int i) { return (CB.NRZP(i) + CB.NPTP(i) + CB.NKZP(i)) * CB.CSCALE; }},
    {Extent::Nodes, [](int i) { return CB.CSCALE * CB.NAN_(i); }},
    {Extent::Nodes, [](int i) { return CB.CSCALE * CB.NDP(i); }},
    {Extent::Nodes, [](int i) { return CB.CSCALE * CB.N(i); }},
    {Extent::Nodes, [](int i) { return CB.CSCALE * CB.P(i); }},
    {Extent::Nodes, [](int i) { return CB.TNODE(i) - CB.TEMP0; }},
    {Extent::Nodes, [](int i) { return CB.AEJ(i); }},
    {Extent::Nodes, [](int i) { return CB.TEMPLI(i) - CB.TEMP0; }},
    {Extent::Nodes, [](int i) { return CB.TEMPRE(i) - CB.TEMP0; }},
    {Extent::Nodes, [](int i) { return CB.EFN(i); }},
    {Extent::Nodes, [](int i) { return CB.EFP(i); }},
    {Extent::Links, [](int i) { return CB.EFELD(i); }},
    {Extent::Links, [](int i) { return CB.JN(i); }},
    {Extent::Links, [](int i) { return CB.JP(i); }},
    {Extent::Links, [](int i) { return CB.JDI(i); }},
    {Extent::Links, [](int i) { return CB.MUN(i); }},
    {Extent::Links, [](int i) { return CB.MUP(i); }},
};

int write_profile(int rec, const Profile& p) {
    double values[INTERVALS];
    const int n = p.extent == Extent::Nodes ? CB.NMAX : CB.NMAX + 1;
    for (int i = 1; i <= n; ++i) values[i - 1] = p.value(i);
    return platform::write_direct(CB.IUPX, rec, values, static_cast<std::size_t>(n) * 8);
}

int write_header(std::int32_t count) {
    unsigned char rec[HEADER_BYTES];
    const std::int32_t nmax = CB.NMAX;
    std::memcpy(rec, &count, 4);
    std::memcpy(rec + 4, &nmax, 4);
    std::memcpy(rec + 8, &CB.DXMETL, 8);
    std::memcpy(rec + 16, &CB.DXMETR, 8);
    std::memcpy(rec + 24, &CB.TEMP0, 8);
    std::memcpy(rec + 32, CBTXT.COMLN1.c, 72);
    std::memcpy(rec + 104, CBTXT.COMLN2.c, 72);
    return platform::write_direct(CB.IUPX, 1, rec, sizeof rec);
}

// The stored header's values replace those in memory: a restart run takes
// over the mesh, the metal cells, the reference temperature and the comment
// lines of the run that began the file.
int read_header_back() {
    unsigned char rec[HEADER_BYTES];
    const int ios = platform::read_direct(CB.IUPX, 1, rec, sizeof rec);
    if (ios != 0) return ios;
    std::memcpy(&CB.NMAX, rec + 4, 4);
    std::memcpy(&CB.DXMETL, rec + 8, 8);
    std::memcpy(&CB.DXMETR, rec + 16, 8);
    std::memcpy(&CB.TEMP0, rec + 24, 8);
    std::memcpy(CBTXT.COMLN1.c, rec + 32, 72);
    std::memcpy(CBTXT.COMLN2.c, rec + 104, 72);
    return 0;
}

// The status of a failed statement and its step: "01" the first header, "02"
// to "07" the static records, "08" to "28" the picture's records, "29" the
// header with the new count; 0 the read-back of the header.
constexpr int HEADER_STEP = 29;
struct Fault {
    int ios = 0;
    int step = 0;
};

Fault add_picture() {
    const int base = RECORDS_PER_PICTURE * (CB.PXZ - 1);
    if (CB.PXZ == 1) {
        // No picture counts until all of its records are in the file; the
        // rest of the header is there from the start.
        if (const int ios = write_header(0)) return {ios, 1};
        if (const int ios = platform::flush_unit(CB.IUPX)) return {ios, 1};
        for (int k = 0; k < 6; ++k)
            if (const int ios = write_profile(2 + k, STATIC_RECORDS[k])) return {ios, 2 + k};
    }
    const double t = (CB.T - CB.TANFS) * CB.TSCALE;
    if (const int ios = platform::write_direct(CB.IUPX, base + FIRST_PICTURE_RECORD, &t, sizeof t)) return {ios, 8};
    for (int k = 0; k < 20; ++k)
        if (const int ios = write_profile(base + 9 + k, PICTURE_PROFILES[k])) return {ios, 9 + k};
    // The picture's records reach the file before the new count does. What
    // fails to get there is a write of the picture: with the records written
    // from the file's end on, its last record is the first to meet a full
    // drive.
    if (const int ios = platform::flush_unit(CB.IUPX)) return {ios, 28};
    if (const int ios = read_header_back()) return {ios, 0};
    if (const int ios = write_header(CB.PXZ)) return {ios, HEADER_STEP};
    return {};
}

// After the file ran out of room: the unit drops what it still holds back
// (the header of the previous picture among it, which goes to the file after
// the records it counts), the header on the file counts the pictures whose
// records are whole in it, and PXZ counts the present picture right behind
// them, so that a resumed run writes it there again. Pictures lost before it
// leave the files behind the state of the run.
void count_whole_pictures(bool present_picture_failed) {
    const std::int32_t written = present_picture_failed ? CB.PXZ - 1 : CB.PXZ;
    const std::int64_t records = drop_held_records(CB.IUPX, 8 * (CB.NMAX + 1));
    const std::int64_t before_pictures = FIRST_PICTURE_RECORD - 1;
    const std::int64_t on_file = records < before_pictures ? 0 : (records - before_pictures) / RECORDS_PER_PICTURE;
    const std::int32_t whole = static_cast<std::int32_t>(std::min<std::int64_t>(on_file, written));
    if (records < 0 || whole < written) RESULT_FILES_BEHIND = true;
    if (records < 1) return;
    // The header keeps what the run that began the file put there.
    if (read_header_back() != 0 || write_header(whole) != 0 || platform::flush_unit(CB.IUPX) != 0) return;
    CB.PXZ = present_picture_failed ? whole + 1 : whole;
}

// The message line of a report, 100 characters. Message 161 already says
// "in output file", so a failed read-back has it alone.
std::string fault_line(int step) {
    std::string text = step == 0 ? std::string(MSGT(161))
                                 : std::string(MSGT(162)) + two_digits(step) + std::string(MSGT(163));
    text.resize(MESSAGE_CHARS, ' ');
    return text;
}

}  // namespace

void WRDATX(int& IFLAG) {
    step_quasi_fermi_levels();
    ++CB.PXZ;
    const Fault fault = add_picture();
    if (fault.ios != 0) {
        // The records written stay, and PXZ counts the picture that failed.
        report_result_file_fault(CB.IUPX, fault_line(fault.step), fault.ios);
        if (out_of_room(fault.ios)) count_whole_pictures(true);
        if (IFLAG == 0) PRGEND(12);
        return;
    }
    IFLAG = 0;
}

int settle_profiles() {
    const int ios = platform::flush_unit(CB.IUPX);
    if (ios == 0) return 0;
    // Only the header of the last picture can still be held back.
    report_result_file_fault(CB.IUPX, fault_line(HEADER_STEP), ios);
    if (out_of_room(ios)) count_whole_pictures(false);
    return ios;
}

}  // namespace sim
