// The restart image "Datrst.dat": a plain copy of CB in records of LREC
// doubles. Record 1 holds the flag that says which of the two image positions
// is valid. A save writes the other position, brings it to the disk and only
// then switches record 1, so an interrupted save leaves the previous image
// readable. Each copy carries a seal (restart_seal.h) written with it; an
// image is checked, seal and values, before any of it replaces CB.
#include <algorithm>
#include <cmath>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/constants.h"
#include "simulator/ground/error_unit.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/ground/prgend.h"
#include "simulator/ground/startup_state.h"
#include "simulator/physics/centre_occupancy.h"
#include "simulator/physics/centre_rates.h"
#include "simulator/physics/quasi_fermi_levels.h"
#include "simulator/results/restart_seal.h"
#include "simulator/results/result_file_fault.h"
#include "simulator/results/result_writers.h"

namespace sim {

namespace {

constexpr std::size_t TAIL_BYTES = IMAGE_TAIL_BYTES;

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

// A double of the image's real part, by the offset of its field in CB.
double image_real(const std::vector<double>& reals, std::size_t field_offset) {
    return reals[field_offset / sizeof(double)];
}

#define KAVRO_FIELD(name) #name, offsetof(CBRecord, name)

// The first fault of an image, as the text that names the word; empty when
// the image may be used. Every integer that indexes an array, counts, selects
// a model, names a unit or the entry mode must lie in its range; the named
// constants must be the program's own; the words that steer the transient
// loop must be finite and ordered. CB is not touched.
class ImageCheck {
public:
    ImageCheck(const std::vector<double>& reals, const std::vector<unsigned char>& tail)
        : reals_(reals), tail_(tail) {}

    const std::string& fault() const { return fault_; }

    std::int32_t int_word(std::size_t offset) const { return image_int(tail_, offset); }
    double real_word(std::size_t offset) const { return image_real(reals_, offset); }

    void int_range(const char* name, std::size_t offset, std::int64_t lo, std::int64_t hi) {
        const std::int32_t v = int_word(offset);
        if (fault_.empty() && (v < lo || v > hi))
        {
            if (lo == 0 && v < 0)
                say(" restart image not valid: %s=%6d is negative", name, v);
            else
                say(" restart image not valid: %s=%6d outside %lld..%lld", name, v, static_cast<long long>(lo),
                    static_cast<long long>(hi));
        }
    }
    void int_equal(const char* name, std::size_t offset, std::int32_t expected) {
        const std::int32_t v = int_word(offset);
        if (fault_.empty() && v != expected)
            say(" restart image not valid: %s=%6d, expected %6d", name, v, expected);
    }
    // A named constant: the same bits as the program's value.
    void constant(const char* name, std::size_t offset, double expected) {
        const double v = real_word(offset);
        if (fault_.empty() && std::memcmp(&v, &expected, sizeof v) != 0)
            say(" restart image not valid: %s=%14.7E, expected %14.7E", name, v, expected);
    }
    // A real that must be finite and lie in lo..hi.
    void real_range(const char* name, std::size_t offset, double lo, double hi) {
        const double v = real_word(offset);
        if (fault_.empty() && !(std::isfinite(v) && v >= lo && v <= hi))
            say(" restart image not valid: %s=%14.7E outside %14.7E..%14.7E", name, v, lo, hi);
    }
    void real_finite(const char* name, std::size_t offset) {
        const double v = real_word(offset);
        if (fault_.empty() && !std::isfinite(v)) say(" restart image not valid: %s=%14.7E not finite", name, v);
    }
    // Two words whose order is fixed: first <= second.
    void ordered(const char* first, std::size_t first_offset, const char* second, std::size_t second_offset) {
        const double a = real_word(first_offset), b = real_word(second_offset);
        if (fault_.empty() && !(a <= b))
            say(" restart image not valid: %s=%14.7E above %s=%14.7E", first, a, second, b);
    }
    void fail_if(bool failed, const char* text) {
        if (fault_.empty() && failed) fault_ = text;
    }
    // Nodes 1..n of a node array: finite, and above zero where `positive`.
    void node_values(const char* name, std::size_t offset, int n, bool positive) {
        const std::size_t first = offset / sizeof(double);
        for (int i = 1; i <= n && fault_.empty(); ++i) {
            const double v = reals_[first + static_cast<std::size_t>(i - 1)];
            if (!std::isfinite(v))
                say(" restart image not valid: %s(%d)=%14.7E not finite", name, i, v);
            else if (positive && !(v > 0.0))
                say(" restart image not valid: %s(%d)=%14.7E not positive", name, i, v);
        }
    }

private:
    template <class... A>
    void say(const char* format, A... a) {
        char buf[160];
        std::snprintf(buf, sizeof buf, format, a...);
        fault_ = buf;
    }

    const std::vector<double>& reals_;
    const std::vector<unsigned char>& tail_;
    std::string fault_;
};

// The named constants of the record as the program stores them.
struct ConstantWord {
    const char* name;
    std::size_t offset;
};
constexpr ConstantWord CONSTANT_WORDS[] = {
    {KAVRO_FIELD(ZERO)},  {KAVRO_FIELD(TENTH)}, {KAVRO_FIELD(FIFTH)},  {KAVRO_FIELD(QUART)}, {KAVRO_FIELD(HALF)},
    {KAVRO_FIELD(C095)},  {KAVRO_FIELD(ONE)},   {KAVRO_FIELD(TWO)},    {KAVRO_FIELD(THREE)}, {KAVRO_FIELD(FOUR)},
    {KAVRO_FIELD(SIX)},   {KAVRO_FIELD(EIGHT)}, {KAVRO_FIELD(NINE)},   {KAVRO_FIELD(TEN)},   {KAVRO_FIELD(C19)},
    {KAVRO_FIELD(C24)},   {KAVRO_FIELD(C47)},   {KAVRO_FIELD(EM12)},   {KAVRO_FIELD(EM2)},   {KAVRO_FIELD(EM30)},
    {KAVRO_FIELD(EM4)},   {KAVRO_FIELD(EM8)},   {KAVRO_FIELD(EP10)},   {KAVRO_FIELD(BIG)},   {KAVRO_FIELD(EP6)},
    {KAVRO_FIELD(TINY)},  {KAVRO_FIELD(PI)},    {KAVRO_FIELD(Q)},      {KAVRO_FIELD(KB)},    {KAVRO_FIELD(EPS0)},
    {KAVRO_FIELD(NCPRE)}, {KAVRO_FIELD(QHALF)}, {KAVRO_FIELD(OMEGA)},  {KAVRO_FIELD(EPSR)},  {KAVRO_FIELD(TKELV)},
    {KAVRO_FIELD(TREF)},  {KAVRO_FIELD(CSCALE)}, {KAVRO_FIELD(TSCALE)}, {KAVRO_FIELD(TDP1)}, {KAVRO_FIELD(TDP2)},
    {KAVRO_FIELD(TDP3)},  {KAVRO_FIELD(EM6)},   {KAVRO_FIELD(EM8B)},   {KAVRO_FIELD(TPMAXC)}, {KAVRO_FIELD(TPMAX)},
    {KAVRO_FIELD(QDK)},   {KAVRO_FIELD(MEGA)},  {KAVRO_FIELD(KB12)},   {KAVRO_FIELD(Q12)},   {KAVRO_FIELD(Q18)},
    {KAVRO_FIELD(EP18)},  {KAVRO_FIELD(Q24)},   {KAVRO_FIELD(EP23)},   {KAVRO_FIELD(TSAVE)}, {KAVRO_FIELD(MNC0)},
    {KAVRO_FIELD(MNC1)},  {KAVRO_FIELD(MNC2)},  {KAVRO_FIELD(MPC0)},   {KAVRO_FIELD(MPC1)},  {KAVRO_FIELD(MPC2)},
    {KAVRO_FIELD(EG0)},   {KAVRO_FIELD(EGALF)}, {KAVRO_FIELD(EGBET)},  {KAVRO_FIELD(HALFB)},
};

// The program's values of the named constants, computed in a scratch copy of
// the record so that CB stays as it is.
std::vector<double> program_constants() {
    const auto saved = std::make_unique<CBRecord>(CB);
    store_constants_first();
    store_constants_second();
    std::vector<double> values;
    for (const ConstantWord& w : CONSTANT_WORDS) values.push_back(cb_reals(CB)[w.offset / sizeof(double)]);
    CB = *saved;
    return values;
}

// Records of the file on a unit of record length recl; -1 when not connected.
std::int64_t records_on(int unit, std::int64_t recl) {
    const std::int64_t size = platform::unit_size(unit);
    return size < 0 ? -1 : size / recl;
}

// The state the transient goes on from, at every node of the mesh and at
// each time level the step keeps: a value that is not a number, or a density
// or temperature that is not above zero, would only turn into results that
// are not numbers either.
void device_state_check(ImageCheck& k, int nmax) {
    struct StateArray {
        const char* name;
        std::size_t offset;
        bool positive;
    };
    static constexpr StateArray ARRAYS[] = {
        {KAVRO_FIELD(N), true},          {KAVRO_FIELD(N1), true},         {KAVRO_FIELD(N2), true},
        {KAVRO_FIELD(N3), true},         {KAVRO_FIELD(P), true},          {KAVRO_FIELD(P1), true},
        {KAVRO_FIELD(P2), true},         {KAVRO_FIELD(P3), true},         {KAVRO_FIELD(TNODE), true},
        {KAVRO_FIELD(TNODE1), true},     {KAVRO_FIELD(TNODE2), true},     {KAVRO_FIELD(TNODE3), true},
        {KAVRO_FIELD(TEMPLI), true},     {KAVRO_FIELD(TEMPLI1), true},    {KAVRO_FIELD(TEMPLI2), true},
        {KAVRO_FIELD(TEMPLI3), true},    {KAVRO_FIELD(TEMPRE), true},     {KAVRO_FIELD(TEMPRE1), true},
        {KAVRO_FIELD(TEMPRE2), true},    {KAVRO_FIELD(TEMPRE3), true},    {KAVRO_FIELD(EFELD), false},
        {KAVRO_FIELD(EFELD1), false},    {KAVRO_FIELD(EFELD2), false},    {KAVRO_FIELD(EFELD3), false},
        // The charged centre densities are zero where a centre is absent.
        {KAVRO_FIELD(NDP), false},       {KAVRO_FIELD(NDP1), false},      {KAVRO_FIELD(NDP2), false},
        {KAVRO_FIELD(NAN_), false},      {KAVRO_FIELD(NAN1), false},      {KAVRO_FIELD(NAN2), false},
        {KAVRO_FIELD(NRZN), false},      {KAVRO_FIELD(NRZN1), false},     {KAVRO_FIELD(NRZN2), false},
        {KAVRO_FIELD(NRZP), false},      {KAVRO_FIELD(NRZP1), false},     {KAVRO_FIELD(NRZP2), false},
        {KAVRO_FIELD(NPTP), false},      {KAVRO_FIELD(NPTP1), false},     {KAVRO_FIELD(NPTP2), false},
        {KAVRO_FIELD(NPTN), false},      {KAVRO_FIELD(NPTN1), false},     {KAVRO_FIELD(NPTN2), false},
        {KAVRO_FIELD(NAZN), false},      {KAVRO_FIELD(NAZN1), false},     {KAVRO_FIELD(NAZN2), false},
        {KAVRO_FIELD(NVZN), false},      {KAVRO_FIELD(NVZN1), false},     {KAVRO_FIELD(NVZN2), false},
        {KAVRO_FIELD(NKZP), false},      {KAVRO_FIELD(NKZP1), false},     {KAVRO_FIELD(NKZP2), false},
    };
    for (const StateArray& a : ARRAYS) k.node_values(a.name, a.offset, nmax, a.positive);

    // The circuit's state and its earlier levels, which the time series shows.
    struct StateWord {
        const char* name;
        std::size_t offset;
    };
    static constexpr StateWord CIRCUIT[] = {
        {KAVRO_FIELD(IDI)},   {KAVRO_FIELD(IG)},    {KAVRO_FIELD(UC)},    {KAVRO_FIELD(PDIO)},
        {KAVRO_FIELD(UDIO)},  {KAVRO_FIELD(UAN)},   {KAVRO_FIELD(UG)},    {KAVRO_FIELD(IAN)},
        {KAVRO_FIELD(IL)},    {KAVRO_FIELD(IL0)},   {KAVRO_FIELD(IC)},    {KAVRO_FIELD(UL)},
        {KAVRO_FIELD(WDIO)},  {KAVRO_FIELD(WR)},    {KAVRO_FIELD(IL1)},   {KAVRO_FIELD(IL2)},
        {KAVRO_FIELD(IL01)},  {KAVRO_FIELD(IL02)},  {KAVRO_FIELD(UDIO1)}, {KAVRO_FIELD(UDIO2)},
        {KAVRO_FIELD(PDIO1)}, {KAVRO_FIELD(PDIO2)}, {KAVRO_FIELD(UC1)},   {KAVRO_FIELD(UC2)},
        {KAVRO_FIELD(IC1)},   {KAVRO_FIELD(IC2)},   {KAVRO_FIELD(IDI1)},  {KAVRO_FIELD(WDIO1)},
        {KAVRO_FIELD(WR1)},
    };
    for (const StateWord& w : CIRCUIT) k.real_finite(w.name, w.offset);
}

std::string image_fault(const std::vector<double>& reals, const std::vector<unsigned char>& tail) {
    ImageCheck k(reals, tail);

    // Mesh: fits the arrays and is the mesh of the profile file the run continues.
    const std::int32_t nmax = k.int_word(offsetof(CBRecord, NMAX));
    k.int_range(KAVRO_FIELD(NMAX), 4, NODES - 1);
    if (k.fault().empty() && nmax != STARTUP.NX) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " restart image not valid: NMAX=%6d, profile file NMAX=%6d", nmax, STARTUP.NX);
        k.fail_if(true, buf);
    }
    if (!k.fault().empty()) return k.fault();
    k.int_equal(KAVRO_FIELD(NMAXM1), nmax - 1);
    k.int_equal(KAVRO_FIELD(NMAXP1), nmax + 1);

    // Units and the record length are the program's own.
    k.int_equal(KAVRO_FIELD(IUKEY), CB.IUKEY);
    k.int_equal(KAVRO_FIELD(IUSCR), CB.IUSCR);
    k.int_equal(KAVRO_FIELD(IUPROT), CB.IUPROT);
    k.int_equal(KAVRO_FIELD(IUDECK), CB.IUDECK);
    k.int_equal(KAVRO_FIELD(IUPT), CB.IUPT);
    k.int_equal(KAVRO_FIELD(IUPX), CB.IUPX);
    k.int_equal(KAVRO_FIELD(IURST), CB.IURST);
    k.int_equal(KAVRO_FIELD(LREC), CB.LREC);
    k.int_equal(KAVRO_FIELD(OUTMAX), CB.OUTMAX);
    k.int_range(KAVRO_FIELD(LINES), 0, 1000);

    // The counters of the result files: never more than the files hold (the
    // point or picture whose write failed counts already), never so large
    // that a record number overflows.
    constexpr std::int64_t COUNT_MAX = 100000000;
    const std::int64_t points = records_on(CB.IUPT, 72);
    k.int_range(KAVRO_FIELD(PTZ), 0, points < 0 ? COUNT_MAX : std::min(points + 1, COUNT_MAX));
    const std::int64_t pictures = records_on(CB.IUPX, 8 * (std::int64_t(nmax) + 1));
    k.int_range(KAVRO_FIELD(PXZ), 0, pictures < 0 ? COUNT_MAX : std::min(pictures / 21 + 1, COUNT_MAX));
    k.int_range(KAVRO_FIELD(WRFLAG), 1, 2);
    k.int_range(KAVRO_FIELD(ENTMOD), 0, 15);
    k.int_range(KAVRO_FIELD(NITER), 0, COUNT_MAX * 10);
    k.int_range(KAVRO_FIELD(NSTEP), 0, COUNT_MAX * 10);
    k.int_range(KAVRO_FIELD(NGOOD), 0, COUNT_MAX * 10);

    // Node indices and table counts.
    k.int_range(KAVRO_FIELD(IANOD), 1, nmax);
    k.int_range(KAVRO_FIELD(IGATE), 1, nmax);
    k.int_range(KAVRO_FIELD(LRES1), 1, nmax);
    k.int_range(KAVRO_FIELD(LRES2), 1, nmax);
    k.int_range(KAVRO_FIELD(LRES3), 1, nmax);
    k.int_range(KAVRO_FIELD(NAKZ), 0, NODES);
    k.int_range(KAVRO_FIELD(NDON), 0, NODES);
    k.int_range(KAVRO_FIELD(NNRZ), 0, NODES);
    k.int_range(KAVRO_FIELD(NTAUN), 0, NODES);
    k.int_range(KAVRO_FIELD(NTAUP), 0, NODES);
    k.int_range(KAVRO_FIELD(NRTAB), 0, nmax);
    k.int_range(KAVRO_FIELD(NIGTAB), 0, nmax);
    k.int_range(KAVRO_FIELD(NLTAB), 0, nmax);
    k.int_range(KAVRO_FIELD(ISEGR), 1, NODES);
    k.int_range(KAVRO_FIELD(ISEGG), 1, NODES);
    k.int_range(KAVRO_FIELD(ISEGL), 1, NODES);

    // Model switches, within the bounds of the deck checks.
    k.int_range(KAVRO_FIELD(SIMTYP), 0, 5);
    k.int_range(KAVRO_FIELD(MUTYP), 0, 1);
    k.int_range(KAVRO_FIELD(MODELL), 0, 1);
    k.int_range(KAVRO_FIELD(BGNTYP), 0, 1);
    k.int_range(KAVRO_FIELD(EHEMODE), 1, 2);
    k.int_range(KAVRO_FIELD(PROFN1), 1, 5);
    k.int_range(KAVRO_FIELD(PROFN2), 1, 5);
    k.int_range(KAVRO_FIELD(PROFN3), 1, 5);
    k.int_range(KAVRO_FIELD(PROFN4), 1, 5);
    k.int_range(KAVRO_FIELD(PROFP1), 1, 5);
    k.int_range(KAVRO_FIELD(PROFP2), 1, 5);
    k.int_range(KAVRO_FIELD(PROFP3), 1, 5);
    k.int_range(KAVRO_FIELD(PROFP4), 1, 5);
    if (!k.fault().empty()) return k.fault();

    // Named constants.
    const std::vector<double> constants = program_constants();
    for (std::size_t i = 0; i < std::size(CONSTANT_WORDS); ++i)
        k.constant(CONSTANT_WORDS[i].name, CONSTANT_WORDS[i].offset, constants[i]);
    if (!k.fault().empty()) return k.fault();

    // The step bounds of the deck and the words derived from them.
    k.real_range(KAVRO_FIELD(DTMINI), 1e-30, 1e-3);
    k.real_range(KAVRO_FIELD(DTMAXI), 1e-12, 1e3);
    const double tscale = k.real_word(offsetof(CBRecord, TSCALE));
    const double dtmins = k.real_word(offsetof(CBRecord, DTMINI)) / tscale;
    const double dtmaxs = k.real_word(offsetof(CBRecord, DTMAXI)) / tscale;
    k.constant(KAVRO_FIELD(DTMINS), dtmins);
    k.constant(KAVRO_FIELD(DTMAXS), dtmaxs);
    k.real_range(KAVRO_FIELD(DTMIN), 1e-300, 1e30);
    if (!k.fault().empty()) return k.fault();

    // Time, steps and the output schedule.
    const double dtmin = k.real_word(offsetof(CBRecord, DTMIN));
    const double t = k.real_word(offsetof(CBRecord, T));
    k.real_range(KAVRO_FIELD(T), 0.0, 1e30);
    if (!k.fault().empty()) return k.fault();
    // No step the loop chooses is larger than its step bounds allow.
    const double step_max = std::max({dtmaxs, dtmin / 1e-8, dtmins}) * (1.0 + 1e-4) + std::max(dtmin, 1e-12 * t);
    // A step cut to an output time ends there. An output made at the present
    // time, with no step taken, leaves the cut step H = TNEXT - T: zero at the
    // image's own end time, negative when a restart's end time lay before the
    // image's time. The loop sets H anew before it uses it then.
    const bool cut_step = image_int(tail, offsetof(CBRecord, HITOUT)) != 0;
    const double h = k.real_word(offsetof(CBRecord, H));
    const bool output_without_step = cut_step && h == k.real_word(offsetof(CBRecord, TNEXT)) - t;
    k.real_range(KAVRO_FIELD(H), output_without_step ? -t : cut_step ? 0.0 : dtmin, step_max);
    k.real_range(KAVRO_FIELD(DT), 1e-300, step_max);
    k.real_range(KAVRO_FIELD(TOLD1), 0.0, t);
    k.ordered(KAVRO_FIELD(TOLD2), KAVRO_FIELD(TOLD1));
    k.real_range(KAVRO_FIELD(TOLD3), 0.0, t);
    k.ordered(KAVRO_FIELD(TOLD3), KAVRO_FIELD(TOLD2));
    k.real_range(KAVRO_FIELD(DTOUTS), 0.0, 1e30);
    k.real_range(KAVRO_FIELD(TNEXT), 0.0, 1e30);
    k.real_range(KAVRO_FIELD(TNEXTF), 0.0, 1e30);
    k.real_range(KAVRO_FIELD(DELTA), 0.0, 1e300);
    k.real_range(KAVRO_FIELD(DTMAXO), 0.0, 1e30);
    k.real_range(KAVRO_FIELD(DTMINO), 0.0, 1e30);
    k.real_range(KAVRO_FIELD(TELAPS), 0.0, 1e12);
    k.real_finite(KAVRO_FIELD(TLSAVE));
    k.real_finite(KAVRO_FIELD(QRR));
    k.real_finite(KAVRO_FIELD(QRR1));
    if (!k.fault().empty()) return k.fault();

    device_state_check(k, nmax);
    return k.fault();
}

#undef KAVRO_FIELD

// An image that does not fit this program and this run ends the run before
// any of it is used.
void check_image(const std::vector<double>& reals, const std::vector<unsigned char>& last_record, int slot,
                 int first_record, bool dialog) {
    const std::vector<unsigned char> tail(last_record.begin(), last_record.begin() + TAIL_BYTES);
    std::string fault;
    // A copy that changed after it was sealed (a damaged disk, bytes written
    // into the file) may hold any value anywhere: nothing of it is used.
    const std::uint32_t sum = image_checksum(reals.data(), tail.data());
    if (judge_image_seal(last_record.data() + IMAGE_SEAL_OFFSET, sum) == SealVerdict::Differs) {
        char buf[120];
        std::snprintf(buf, sizeof buf, " restart image not valid: copy %d (records %d to %d) fails its checksum", slot,
                      first_record, first_record + static_cast<int>(CB_REALS) / CB.LREC + 1);
        fault = buf;
    } else {
        fault = image_fault(reals, tail);
    }
    if (fault.empty()) return;
    CB.IUERR = dialog ? CB.IUSCR : CB.IUPROT;
    const std::string name = unit_name40(CB.IURST);
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 2);
    platform::write_record(CB.IUERR, std::string(MSGT(159)) + " " + name);
    platform::write_record(CB.IUERR, fault);
    PRGEND(5);
}

// What the result files still hold back goes to them before an image is
// saved: a run resumed from the image appends to them, so they must hold
// every point and picture of its state. The end code of the file that
// failed (13 the time series, 12 the profiles); 0 when both are whole.
int settle_result_files() {
    if (settle_time_series() != 0) return 13;
    if (settle_profiles() != 0) return 12;
    return 0;
}

// The flag that record 1 of the restart file holds, read after a failed
// save: what the unit still held back of the save is dropped first, so that
// the file answers, not the unit. 0 when it names no image.
std::int32_t flag_on_file() {
    if (drop_held_records(CB.IURST, 8 * CB.LREC) < 1) return 0;
    std::int32_t flag = 0;
    if (platform::read_direct(CB.IURST, 1, &flag, 4) != 0) return 0;
    return flag == 1 || flag == 2 ? flag : 0;
}

}  // namespace

void WRREST(int& RETFLG) {
    // An image of a state that the result files do not hold whole is not
    // saved: the image saved before it stays, and a restart goes on from
    // there. The failing file was reported when it failed.
    const int failed_file = settle_result_files();
    if (failed_file != 0 || RESULT_FILES_BEHIND) {
        if (RETFLG == 0) PRGEND(failed_file != 0 ? failed_file : 14);
        return;
    }
    // The image holds the record as a whole, the quasi-Fermi distances of the last pass included.
    step_quasi_fermi_levels();
    const int L = CB.LREC;
    const int NREC = static_cast<int>(CB_REALS) / L;
    // The save goes into the position that record 1 does not name, so the
    // image it names stays whole until the new one is complete on the disk;
    // only then does record 1 switch to the new one.
    int IMGOFF;
    if (CB.WRFLAG == 1) {
        CB.WRFLAG = 2;
        IMGOFF = NREC + 2;
    } else {
        CB.WRFLAG = 1;
        IMGOFF = 0;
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
        // The last record of the copy carries its seal: the copy and its seal
        // reach the disk together, before record 1 names them.
        rec = IMGOFF + NREC + 3;
        std::vector<unsigned char> last = pack_tail();
        last.resize(IMAGE_LAST_RECORD_BYTES, 0);
        put_image_seal(last.data() + IMAGE_SEAL_OFFSET, image_checksum(reals, last.data()));
        ios = platform::write_direct(CB.IURST, rec, last.data(), last.size());
    }
    if (ios == 0) ios = platform::sync_unit(CB.IURST);
    if (ios == 0) {
        rec = 1;
        const std::int32_t flag = CB.WRFLAG;
        ios = platform::write_direct(CB.IURST, rec, &flag, 4);
        if (ios == 0) ios = platform::sync_unit(CB.IURST);
    }
    if (ios == 0) {
        RETFLG = 0;
        return;
    }

    const std::string name = unit_name40(CB.IURST);
    const auto report = [&](int unit) {
        platform::write_fmt(unit, "(/, A, /, ' ', A40, /, ' IOSTAT=', I4, '  RECNR=', I3)",
                            {MSGT(146), name, ios, rec});
        IOSMSG(ios, unit);
    };
    if (CB.IUERR == CB.IUPROT) NEWPAG(CB.IUPROT, CB.LINES, 4);
    report(CB.IUERR);
    // The flag in CB follows what record 1 of the file names now: the image
    // before this save, or none when this was the run's first. The end keeps
    // the file only when it names an image, and a next save writes the copy
    // not in use.
    CB.WRFLAG = flag_on_file();
    if (RETFLG == 0) PRGEND(14);
    // The run goes on to its end without the image: the user must learn of it
    // even when the faults go to the protocol.
    if (CB.IUERR != CB.IUSCR) report(CB.IUSCR);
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
    std::vector<unsigned char> last(IMAGE_LAST_RECORD_BYTES);
    ios = platform::read_direct(unit, IMGOFF + NREC + 3, last.data(), last.size());
    if (ios != 0) read_failure(ios, IMGOFF + NREC + 3);

    check_image(reals, last, flag, IMGOFF + 2, kDIALOG);

    std::memcpy(cb_reals(CB), reals.data(), CB_REALS * 8);
    unpack_tail(last);
    // The image replaced every array the time step may remember as cleared,
    // and the quasi-Fermi distances.
    occupancy_arrays_changed();
    rate_arrays_changed();
    quasi_fermi_levels_written();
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
