// The 32 profile quantities: read from the records of a picture, or derived
// from several of them, then thinned in X and collected over the kept
// pictures in the value store ZVAL.
//
// The field and diffusion current densities are approximations formed from
// the densities, the field, the temperature and the mobilities, without
// band-gap narrowing. Where an intermediate-mesh formula needs a main node
// outside 1 .. NX (the ends of the device), the value is 0: the file holds no
// density or temperature beyond the ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/fortran_types.h"
#include "platform/iostat.h"
#include "platform/units.h"
#include "postproc/postproc_state.h"
#include "postproc/profile_branch.h"

namespace postproc {

namespace {

constexpr double Q2 = 8.010946E-20;  // half the elementary charge (As)
constexpr double K4 = 3.451555E-24;  // a quarter of Boltzmann's constant (J/K)

// A record read for a quantity: a static record (4 to 7, by number) or record
// +k of a picture (k = 9 to 28).
struct RecordOf {
    int k;
    const char* name;  // short name in the read-error message
    bool links;        // NX + 1 values (intermediate mesh) instead of NX
};

constexpr RecordOf REC_DOT{4, "DOT", false}, REC_RZ{5, "RZ", false}, REC_N0{6, "N0", false}, REC_P0{7, "P0", false};
constexpr RecordOf REC_REKN{9, "REKN", false}, REC_REKP{10, "REKP", false}, REC_NRZN{11, "NRZN", false},
    REC_NRZP{12, "NRZP", false}, REC_NAN{13, "NAN", false}, REC_NDP{14, "NDP", false}, REC_N{15, "N", false},
    REC_P{16, "P", false}, REC_TEMP{17, "TEMP", false}, REC_AEJ{18, "AEJ", false}, REC_TEMPLI{19, "TEMPLI", false},
    REC_TEMPRE{20, "TEMPRE", false}, REC_EFN{21, "EFN", false}, REC_EFP{22, "EFP", false};
constexpr RecordOf REC_E{23, "E", true}, REC_JN{24, "JN", true}, REC_JP{25, "JP", true}, REC_JDI{26, "JDI", true},
    REC_MUN{27, "MUN", true}, REC_MUP{28, "MUP", true};

// The records of quantity q in the order they are read.
std::vector<RecordOf> sources(int q) {
    switch (q) {
        case 1: return {REC_RZ};
        case 2: return {REC_REKN};
        case 3: return {REC_REKP};
        case 4: return {REC_NRZN};
        case 5: return {REC_NRZP};
        case 6: return {REC_DOT};
        case 7: return {REC_NAN};
        case 8: return {REC_NDP};
        case 9: return {REC_N};
        case 10: return {REC_P};
        case 11: return {REC_E};
        case 12: return {REC_JN};
        case 13: return {REC_JP};
        case 14: return {REC_N, REC_E, REC_MUN};
        case 15: return {REC_P, REC_E, REC_MUP};
        case 16: return {REC_N, REC_TEMP, REC_MUN};
        case 17: return {REC_P, REC_TEMP, REC_MUP};
        case 18: return {REC_JDI};
        case 19: return {REC_TEMP};
        case 20: return {REC_AEJ};
        case 21: return {REC_TEMPLI};
        case 22: return {REC_TEMPRE};
        case 23: return {REC_EFN};
        case 24: return {REC_EFP};
        case 25: return {REC_MUN};
        case 26: return {REC_MUP};
        case 27: return {REC_N, REC_N0, REC_REKN};
        case 28: return {REC_P, REC_P0, REC_REKP};
        case 29: return {REC_N, REC_MUN};
        case 30: return {REC_P, REC_MUP};
        case 31: return {REC_N, REC_P, REC_MUN, REC_MUP};
        case 32: return {REC_JN, REC_JP, REC_JDI};
        default: return {};
    }
}

bool on_intermediate_mesh(int q) { return (q >= 11 && q <= 18) || q == 25 || q == 26 || q >= 29; }

// The work profiles into which a picture's records are read, and the values
// of the quantity formed from them.
ProfileArray W[4];
ProfileArray R;

// Field current density: ((A(m) + A(m-1)) * E(m) * Q2) * MU(m).
void field_current(const ProfileArray& a, const ProfileArray& e, const ProfileArray& mu, int nx) {
    for (int m = 2; m <= nx; ++m) R(m) = ((a(m) + a(m - 1)) * e(m) * Q2) * mu(m);
}

// Diffusion current density G(m) * MU(m), of the sign `sign`, from the density
// a and the temperature change dt.
void diffusion_current(const ProfileArray& a, const ProfileArray& dt, const ProfileArray& mu, int nx, double sign) {
    const double t0 = PX.TEMP0;
    for (int m = 2; m <= nx; ++m) {
        const double tm = dt(m) + t0;
        const double tl = dt(m - 1) + t0;
        const double g = ((3.0 * (tm * a(m) - tl * a(m - 1)) + tl * a(m) - tm * a(m - 1)) * K4) / (PX.XH(m) - PX.XH(m - 1));
        R(m) = sign < 0 ? -(g * mu(m)) : g * mu(m);
    }
}

// Conductivity ((A(m) + A(m-1)) * MU(m)) * Q2 on the inner points.
double conductivity(const ProfileArray& a, const ProfileArray& mu, int m) { return ((a(m) + a(m - 1)) * mu(m)) * Q2; }

// Lifetime (A - A0) * 1.0E6 / REK where the rate is not zero, else the rate.
void lifetime(const ProfileArray& a, const ProfileArray& a0, const ProfileArray& rek, int nx) {
    for (int i = 1; i <= nx; ++i) {
        const double dn = a(i) - a0(i);
        R(i) = std::fabs(rek(i)) > EPSZER ? (dn * 1.0E6) / rek(i) : rek(i);
    }
}

// The values of quantity q at indices 1 .. L into R, from the work profiles.
void form_values(int q, int last) {
    const int nx = PX.NX;
    if (q == 32) {
        for (int m = 1; m <= nx + 1; ++m) R(m) = W[2](m) - (W[0](m) + W[1](m));
        return;
    }
    if (q < 14 || (q > 17 && q < 27)) {
        for (int i = 1; i <= last; ++i) R(i) = W[0](i);
        return;
    }
    // The derived quantities on the intermediate mesh are 0 at both ends.
    if (q != 27 && q != 28) {
        R(1) = 0.0;
        R(nx + 1) = 0.0;
    }
    switch (q) {
        case 14: case 15: field_current(W[0], W[1], W[2], nx); break;
        case 16: diffusion_current(W[0], W[1], W[2], nx, 1.0); break;
        case 17: diffusion_current(W[0], W[1], W[2], nx, -1.0); break;
        case 27: case 28: lifetime(W[0], W[1], W[2], nx); break;
        case 29: case 30:
            for (int m = 2; m <= nx; ++m) R(m) = conductivity(W[0], W[1], m);
            break;
        case 31:
            for (int m = 2; m <= nx; ++m) {
                const double s = conductivity(W[1], W[3], m) + conductivity(W[0], W[2], m);
                R(m) = std::fabs(s) > EPSZER ? 1.0 / s : 0.0;
            }
            break;
        default: break;
    }
}

StageEnd read_fault(const RecordOf& r, int ios) {
    std::string line = std::string(MSG(55)) + r.name + std::string(MSG(56));
    write_line(platform::rtrim(line));
    write_line(" " + std::string(DATPX_NAME));
    write_status_line(ios);
    return StageEnd::Branch;
}

// Whether the first n values of a work profile are numbers.
bool finite_values(const ProfileArray& a, std::size_t n) {
    for (std::size_t i = 1; i <= n; ++i)
        if (!std::isfinite(a(static_cast<int>(i)))) return false;
    return true;
}

// The metal mesh of quantity 21 (left) or 22 (right): the centres of NX cells
// of the layer's width, thinned like the main mesh.
void build_metal_mesh(int q) {
    ProfileState& s = PX;
    const double dxm = q == 21 ? s.DXMETL : s.DXMETR;
    s.XMET(1) = dxm * 0.5;
    for (int i = 2; i <= s.NX; ++i) s.XMET(i) = dxm + s.XMET(i - 1);
    for (int j = 1; j <= s.NXH; ++j) s.XMET(j) = s.XMET(std::min(1 + (j - 1) * s.NSTEPX, s.NX));
    for (int j = s.NXH + 1; j <= s.NXH9; ++j) s.XMET(j) = 0.0;
}

}  // namespace

namespace {

// How the walk over the kept pictures of one quantity ended.
enum class Walk { Done, ReadFault, Damaged };

// Reads quantity q for every kept picture and forms its values on its mesh,
// into ZVAL when `store` is set. A value read or formed that is not a finite
// number is reported; a read fault is reported only when report_read_faults.
Walk walk_quantity(int q, bool store, bool report_read_faults) {
    ProfileState& s = PX;
    const bool zmesh = on_intermediate_mesh(q);
    const int nxp = zmesh ? s.NXZ : s.NXH;
    const int last = zmesh ? s.NX + 1 : s.NX;
    const bool comma = DELIM == ',';
    const std::vector<RecordOf> records = sources(q);

    int kt = 0;
    int v = 0;
    double tprev = -(s.DTSEP * 1.0E10);
    for (int i = s.IANF; i <= s.ILIM; i += s.NSTEPT) {
        ++v;
        const int p = std::min(i, s.IEND);
        if (std::fabs(s.DTSEP) > EPSZER && s.TT(v) - tprev <= s.DTSEP && p != s.IEND) continue;
        tprev = s.TT(v);
        ++kt;

        for (std::size_t n = 0; n < records.size(); ++n) {
            const RecordOf& r = records[n];
            const int rec = r.k < 8 ? r.k : picture_record(p, r.k);
            const std::size_t count = static_cast<std::size_t>(r.links ? s.NX + 1 : s.NX);
            const int ios = rec == 0 ? platform::iostat::NO_SUCH_RECORD
                                     : platform::read_direct(IUDAT, rec, W[n].data(), count * 8);
            if (ios != 0) {
                if (report_read_faults) read_fault(r, ios);
                return Walk::ReadFault;
            }
            if (!finite_values(W[n], count)) {
                // The static records belong to no picture.
                if (r.k < 8) {
                    write_damaged_record(DATPX_NAME, r.k);
                } else {
                    write_damaged_point(DATPX_NAME, p);
                }
                return Walk::Damaged;
            }
        }
        form_values(q, last);

        for (int j = 1; j <= nxp; ++j) {
            const int index = j == nxp ? last : 1 + (j - 1) * s.NSTEPX;
            // Finite records can still give a value beyond the range of a
            // number (a mesh with two equal positions, say).
            if (!std::isfinite(R(index))) {
                write_damaged_point(DATPX_NAME, p);
                return Walk::Damaged;
            }
            if (!store) continue;
            const int k = comma ? (kt - 1) * nxp + j : (j - 1) * s.NTT + kt;
            s.ZVAL(k) = R(index);
        }
    }
    return Walk::Done;
}

// Whether the positions that the plot file of quantity q carries are numbers;
// when not, the header they come from is reported as damaged. The main and
// intermediate positions are kept ones of the meshes as read, which were
// checked then; those of the metal mesh are added up from a cell width of the
// header, and a width near the end of the number range makes them overflow.
bool finite_positions(int q) {
    if (q != 21 && q != 22) return true;
    ProfileState& s = PX;
    build_metal_mesh(q);
    if (finite_values(s.XMET, static_cast<std::size_t>(s.NXH))) return true;
    write_damaged_record(DATPX_NAME, 1);
    return false;
}

}  // namespace

StageEnd check_profile_values() {
    for (int i = 1; i <= NLIST; ++i) {
        const int q = LIST[static_cast<std::size_t>(i)];
        if (!finite_positions(q)) return StageEnd::Branch;
        const Walk w = walk_quantity(q, false, false);
        if (w == Walk::Damaged) return StageEnd::Branch;
        // The collection meets the read fault at the same place and reports
        // it there, after the plot files of the quantities before.
        if (w == Walk::ReadFault) break;
    }
    return StageEnd::Go;
}

StageEnd collect_profile_quantity(int q) {
    ProfileState& s = PX;
    const bool zmesh = on_intermediate_mesh(q);
    ZMESH[static_cast<std::size_t>(q)] = zmesh;
    if (walk_quantity(q, true, true) != Walk::Done) return StageEnd::Branch;

    if (q == 21 || q == 22) build_metal_mesh(q);
    const int nxp = zmesh ? s.NXZ : s.NXH;
    const int filled = nxp * s.NTT;
    const int padded = zmesh ? s.NZZ9 : s.NZH9;
    for (int k = filled + 1; k <= padded; ++k) s.ZVAL(k) = 0.0;
    return StageEnd::Go;
}

}  // namespace postproc
