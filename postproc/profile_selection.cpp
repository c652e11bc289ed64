// Which positions and which pictures of the space-profile file go into the
// 3-D plot files: every NSTEPX-th mesh position (the last one always), and
// every NSTEPT-th picture of the time window under a capacity limit, leaving
// out (when asked) pictures that follow the last kept one too closely. The
// window's last picture is always kept.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/iostat.h"
#include "platform/units.h"
#include "postproc/postproc_state.h"
#include "postproc/profile_branch.h"

namespace postproc {

namespace {

int next_multiple_of_9(int n) { return (n + 8) / 9 * 9; }

int read_time(std::int64_t p, double& t) {
    const int rec = picture_record(p, 8);
    if (rec == 0) return platform::iostat::NO_SUCH_RECORD;
    return platform::read_direct(IUDAT, rec, &t, sizeof t);
}

// Every step-th value of the n values of `from` (the last always), zero-filled
// to a multiple of 9; returns the number kept and its padded count.
void thin_mesh(const ProfileArray& from, int n, int step, ProfileArray& kept, int& count, int& count9) {
    count = (n - 1) / step + 1;
    for (int j = 1; j <= count; ++j) kept(j) = from(1 + (j - 1) * step);
    if (1 + (count - 1) * step != n) {
        ++count;
        kept(count) = from(n);
    }
    count9 = next_multiple_of_9(count);
    for (int j = count + 1; j <= count9; ++j) kept(j) = 0.0;
}

StageEnd fault(int k, int ios) {
    write_file_fault(k, DATPX_NAME, ios);
    return StageEnd::Branch;
}

StageEnd damaged_picture(std::int64_t p) {
    write_damaged_point(DATPX_NAME, p);
    return StageEnd::Branch;
}

// Whether the first n values of a mesh as read are numbers.
bool finite_mesh(const ProfileArray& mesh, int n) {
    for (int i = 1; i <= n; ++i)
        if (!std::isfinite(mesh(i))) return false;
    return true;
}

}  // namespace

StageEnd select_profile_pictures() {
    ProfileState& s = PX;
    const int nx = s.NX;

    if (int ios = platform::read_direct(IUDAT, 2, s.XH.data(), 8 * static_cast<std::size_t>(nx))) return fault(52, ios);
    if (int ios = platform::read_direct(IUDAT, 3, s.XZ.data(), 8 * static_cast<std::size_t>(nx + 1)))
        return fault(53, ios);
    for (const int rec : {2, 3}) {
        if (!finite_mesh(rec == 2 ? s.XH : s.XZ, rec == 2 ? nx : nx + 1)) {
            write_damaged_record(DATPX_NAME, rec);
            return StageEnd::Branch;
        }
    }

    thin_mesh(s.XH, nx, s.NSTEPX, s.XHT, s.NXH, s.NXH9);
    thin_mesh(s.XZ, nx + 1, s.NSTEPX, s.XZT, s.NXZ, s.NXZ9);

    // The window: the first picture at or after TANF, the last at or before
    // TEND (at least the first); each scan stops at its first match.
    double t_first = 0.0;
    double t_last = 0.0;
    std::int64_t ianf = s.NT;
    for (std::int64_t p = 1; p <= s.NT; ++p) {
        if (int ios = read_time(p, t_first)) return fault(33, ios);
        if (!std::isfinite(t_first)) return damaged_picture(p);
        if (t_first >= TANF * 0.999999999999) {
            ianf = p;
            break;
        }
    }
    std::int64_t iend = ianf;
    for (std::int64_t p = s.NT; p >= ianf; --p) {
        if (int ios = read_time(p, t_last)) return fault(34, ios);
        if (!std::isfinite(t_last)) return damaged_picture(p);
        if (t_last <= TEND * 1.000000000001) {
            iend = p;
            break;
        }
    }
    s.IANF = static_cast<int>(ianf);
    s.IEND = static_cast<int>(iend);
    s.DTSEP = (t_last - t_first) * s.DTFAC;

    // Capacity: a quantity on the intermediate mesh must fit the 25000-value
    // store with all its pictures. The closing picture of the window comes on
    // top of the visited ones, so one time row is always kept free for it.
    const int rows = PROFILE_VALUES / s.NXZ - 1;
    s.NTMAX = std::min(rows, MAX_VISITS);

    const int d = s.IEND - s.IANF;
    s.NSTEPT = std::min(std::max(d, 1), std::max(s.NSTEPT, d / s.NTMAX + 1));

    s.NTVIS = 0;
    s.NTT = 0;
    double tprev = -(s.DTSEP * 1.0E10);
    int last_visited = s.IANF;
    for (int i = s.IANF; i <= s.IEND; i += s.NSTEPT) {
        ++s.NTVIS;
        double t = 0.0;
        if (int ios = read_time(i, t)) return fault(35, ios);
        if (!std::isfinite(t)) return damaged_picture(i);
        s.T2(s.NTT + 1) = t;
        s.TT(s.NTVIS) = t;
        last_visited = i;
        const bool too_close = std::fabs(s.DTSEP) > EPSZER && t - tprev <= s.DTSEP && i != s.IEND;
        if (!too_close) {
            ++s.NTT;
            tprev = t;
        }
        if (s.IEND - i < s.NSTEPT) break;  // the next step would pass IEND (and may not overflow)
    }
    if (last_visited != s.IEND) {
        double t = 0.0;
        if (int ios = read_time(s.IEND, t)) return fault(54, ios);
        if (!std::isfinite(t)) return damaged_picture(s.IEND);
        ++s.NTT;
        s.T2(s.NTT) = t;
        s.TT(s.NTVIS + 1) = t;
    }

    s.NTT9 = next_multiple_of_9(s.NTT);
    for (int j = s.NTT + 1; j <= s.NTT9; ++j) s.T2(j) = 0.0;
    s.NZH = s.NTT * s.NXH;
    s.NZZ = s.NTT * s.NXZ;
    s.NZH9 = next_multiple_of_9(s.NZH);
    s.NZZ9 = next_multiple_of_9(s.NZZ);

    s.ILIM = s.IANF + (d / s.NSTEPT) * s.NSTEPT;
    if (s.ILIM != s.IEND) s.ILIM += s.NSTEPT;
    return StageEnd::Go;
}

}  // namespace postproc
