// The restart image "Datrst.dat": a plain copy of CB in records of LREC
// doubles. Record 1 holds the flag that says which of the two image positions
// is valid; it is written last, so an interrupted save leaves the previous
// image readable.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/cb.h"
#include "simulator/control/error_unit.h"
#include "simulator/control/devsim.h"
#include "simulator/control/iosmsg.h"
#include "simulator/control/msgtab.h"
#include "simulator/control/newpag.h"
#include "simulator/control/prgend.h"
#include "simulator/results/result_writers.h"

namespace sim {

namespace {

constexpr std::size_t CODES_BYTES = 3 + 2 + 2;
constexpr std::size_t TAIL_BYTES = CB_INTS * 4 + CB_LOGICALS * 4 + CODES_BYTES;

std::string unit_name40(int unit) {
    std::string name = platform::unit_name(unit);
    name.resize(40, ' ');
    return name;
}

// The integers, logicals and the three codes, in the order of CB.
std::vector<unsigned char> pack_tail() {
    std::vector<unsigned char> b(TAIL_BYTES);
    std::memcpy(b.data(), cb_ints(CB), CB_INTS * 4);
    std::memcpy(b.data() + CB_INTS * 4, cb_logicals(CB), CB_LOGICALS * 4);
    unsigned char* c = b.data() + CB_INTS * 4 + CB_LOGICALS * 4;
    std::memcpy(c, CB.AUSTYP.c, 3);
    std::memcpy(c + 3, CB.METL.c, 2);
    std::memcpy(c + 5, CB.METR.c, 2);
    return b;
}

void unpack_tail(const std::vector<unsigned char>& b) {
    std::memcpy(cb_ints(CB), b.data(), CB_INTS * 4);
    std::memcpy(cb_logicals(CB), b.data() + CB_INTS * 4, CB_LOGICALS * 4);
    const unsigned char* c = b.data() + CB_INTS * 4 + CB_LOGICALS * 4;
    std::memcpy(CB.AUSTYP.c, c, 3);
    std::memcpy(CB.METL.c, c + 3, 2);
    std::memcpy(CB.METR.c, c + 5, 2);
}

// An integer of the image's tail, by the offset of its field in CB.
std::int32_t image_int(const std::vector<unsigned char>& tail, std::size_t field_offset) {
    std::int32_t v;
    std::memcpy(&v, tail.data() + (field_offset - CB_INTS_OFFSET), 4);
    return v;
}

// An image that does not fit this program and this run ends the run before
// any of it is used: its mesh must fit the arrays and match the profile file
// (whose pictures the run continues), its unit numbers and record length must
// be the program's own, and its file counters must not be negative.
void check_image(const std::vector<unsigned char>& tail, bool dialog) {
    const std::int32_t nmax = image_int(tail, offsetof(CBRecord, NMAX));
    std::string fault;
    char buf[96];
    if (nmax < 4 || nmax > NODES - 1) {
        std::snprintf(buf, sizeof buf, " restart image not valid: NMAX=%6d outside 4..%d", nmax, NODES - 1);
        fault = buf;
    } else if (nmax != STARTUP.NX) {
        std::snprintf(buf, sizeof buf, " restart image not valid: NMAX=%6d, profile file NMAX=%6d", nmax,
                      STARTUP.NX);
        fault = buf;
    }
    const struct {
        const char* name;
        std::size_t offset;
        std::int32_t expected;
    } fixed[] = {
        {"IUKEY", offsetof(CBRecord, IUKEY), CB.IUKEY},  {"IUSCR", offsetof(CBRecord, IUSCR), CB.IUSCR},
        {"IUPROT", offsetof(CBRecord, IUPROT), CB.IUPROT}, {"IUDECK", offsetof(CBRecord, IUDECK), CB.IUDECK},
        {"IUPT", offsetof(CBRecord, IUPT), CB.IUPT},      {"IUPX", offsetof(CBRecord, IUPX), CB.IUPX},
        {"IURST", offsetof(CBRecord, IURST), CB.IURST},   {"LREC", offsetof(CBRecord, LREC), CB.LREC},
    };
    for (const auto& f : fixed) {
        const std::int32_t v = image_int(tail, f.offset);
        if (fault.empty() && v != f.expected) {
            std::snprintf(buf, sizeof buf, " restart image not valid: %s=%6d, expected %6d", f.name, v, f.expected);
            fault = buf;
        }
    }
    const struct {
        const char* name;
        std::size_t offset;
    } counters[] = {{"PTZ", offsetof(CBRecord, PTZ)}, {"PXZ", offsetof(CBRecord, PXZ)}};
    for (const auto& f : counters) {
        const std::int32_t v = image_int(tail, f.offset);
        if (fault.empty() && v < 0) {
            std::snprintf(buf, sizeof buf, " restart image not valid: %s=%6d is negative", f.name, v);
            fault = buf;
        }
    }
    if (fault.empty()) return;

    CB.IUERR = dialog ? CB.IUSCR : CB.IUPROT;
    const std::string name = unit_name40(CB.IURST);
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 2);
    platform::write_record(CB.IUERR, std::string(MSGT(159)) + " " + name);
    platform::write_record(CB.IUERR, fault);
    PRGEND(5);
}

}  // namespace

void WRREST(int& RETFLG) {
    const int L = CB.LREC;
    const int NREC = static_cast<int>(CB_REALS) / L;
    int IMGOFF;
    if (CB.WRFLAG == 0 || CB.WRFLAG == 1) {
        CB.WRFLAG = 1;
        IMGOFF = 0;
    } else {
        CB.WRFLAG = 2;
        IMGOFF = NREC + 2;
    }

    int ios = 0;
    int rec = 0;
    const double* reals = cb_reals(CB);
    for (int i = 1; i <= NREC && ios == 0; ++i) {
        rec = IMGOFF + 1 + i;
        ios = platform::write_direct(CB.IURST, rec, reals + static_cast<std::size_t>(i - 1) * L,
                                     static_cast<std::size_t>(L) * 8);
    }
    if (ios == 0) {
        rec = IMGOFF + NREC + 2;
        const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(NREC) * L, CB_REALS);
        ios = platform::write_direct(CB.IURST, rec, reals + first, (CB_REALS - first) * 8);
    }
    if (ios == 0) {
        rec = IMGOFF + NREC + 3;
        const std::vector<unsigned char> tail = pack_tail();
        ios = platform::write_direct(CB.IURST, rec, tail.data(), tail.size());
    }
    if (ios == 0) {
        rec = 1;
        const std::int32_t flag = CB.WRFLAG;
        ios = platform::write_direct(CB.IURST, rec, &flag, 4);
    }
    if (ios == 0) {
        platform::flush_unit(CB.IURST);
        RETFLG = 0;
        return;
    }

    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 4);
    platform::write_fmt(CB.IUERR, "(/, A, /, ' ', A40, /, ' IOSTAT=', I4, '  RECNR=', I3)",
                        {MSGT(146), unit_name40(CB.IURST), ios, rec});
    IOSMSG(ios, CB.IUERR);
    if (RETFLG == 0) PRGEND(14);
}

void RDREST() {
    // Words that the new deck decides, not the image.
    const double kCPUMAX = CB.CPUMAX, kTANF = CB.TANF, kTFIN = CB.TFIN, kTSTART = CB.TSTART;
    const std::int32_t kDTOUT = CB.DTOUT;
    const bool kDIALOG = CB.DIALOG, kZKURZ = CB.ZKURZ, kRSTART = CB.RSTART;

    const int L = CB.LREC;
    const int NREC = static_cast<int>(CB_REALS) / L;
    const int unit = CB.IURST;

    auto read_failure = [&](int ios, int rec) {
        CB.IUERR = kDIALOG ? CB.IUSCR : CB.IUPROT;
        const std::string name = unit_name40(unit);
        if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 3);
        platform::write_fmt(CB.IUERR, "(/, A, /, ' ', A40, ' IOSTAT=', I4, ' RECNR=', I3)",
                            {MSGT(159), name, ios, rec});
        IOSMSG(ios, CB.IUERR);
        PRGEND(5);
    };

    std::int32_t flag = 0;
    int ios = platform::read_direct(unit, 1, &flag, 4);
    if (ios != 0) read_failure(ios, 1);
    int IMGOFF;
    if (flag == 1) {
        IMGOFF = 0;
    } else if (flag == 2) {
        IMGOFF = NREC + 2;
    } else {
        CB.IUERR = kDIALOG ? CB.IUSCR : CB.IUPROT;
        const std::string name = unit_name40(unit);
        if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 2);
        platform::write_record(CB.IUERR, std::string(MSGT(160)) + " " + name);
        PRGEND(5);
    }

    // Read into a copy first: CB is replaced only by a complete image.
    std::vector<double> reals(CB_REALS);
    for (int i = 1; i <= NREC; ++i) {
        const int rec = IMGOFF + 1 + i;
        ios = platform::read_direct(unit, rec, reals.data() + static_cast<std::size_t>(i - 1) * L,
                                    static_cast<std::size_t>(L) * 8);
        if (ios != 0) read_failure(ios, rec);
    }
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(NREC) * L, CB_REALS);
    ios = platform::read_direct(unit, IMGOFF + NREC + 2, reals.data() + first, (CB_REALS - first) * 8);
    if (ios != 0) read_failure(ios, IMGOFF + NREC + 2);
    std::vector<unsigned char> tail(TAIL_BYTES);
    ios = platform::read_direct(unit, IMGOFF + NREC + 3, tail.data(), tail.size());
    if (ios != 0) read_failure(ios, IMGOFF + NREC + 3);

    check_image(tail, kDIALOG);

    std::memcpy(cb_reals(CB), reals.data(), CB_REALS * 8);
    unpack_tail(tail);
    CB.WRFLAG = flag;

    CB.TELAP0 = CB.TELAPS;
    CB.TSTART = kTSTART - CB.TELAP0;
    CB.TANFS = kTANF / CB.TSCALE;
    CB.TFINS = kTFIN / CB.TSCALE;
    CB.CPUMAX = kCPUMAX;
    CB.TANF = kTANF;
    CB.TFIN = kTFIN;
    CB.DTOUT = kDTOUT;
    CB.DIALOG = kDIALOG;
    CB.ZKURZ = kZKURZ;
    CB.RSTART = kRSTART;
    CB.TLOOP = (1.0 - 1.0e-12) * CB.TFINS;
    set_error_unit();
    platform::write_fmt(CB.IUERR, "(/, A, 1PE12.5, ' s.', /)", {MSGT(158), CB.T * CB.TSCALE});
}

}  // namespace sim
