/*
 * Keeps the store of shielded regions and the public routines that work on it. shlrec and shlrct
 * turn a rectangle into page values and pass them to qqshdreg, which appends a header, an id and
 * the values to LibraryState::shields. shield switches automatic shielding for each object kind,
 * hides or shows regions by rewriting the last digit of their header, and deletes them with
 * compact. shlres drops the user regions stored last. Every walk over the store steps region by
 * region with qqshdlen, so each stored region must hold exactly the number of values its header
 * implies, and routines call qqflush before they change the store.
 */
#include "plotlib/draw/shields.h"

#include <cmath>

#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/draw/polyline.h"
#include "plotlib/draw/symbols.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// Two pi built from the same 3.1415927 that qqdegrad uses, so normalised angles agree with
// converted ones.
constexpr double kTwoPi = 2.0 * 3.1415927;

// A page value as stored: rounded half away from zero and held to 16 bits,
// so that a region far off the page stays far off instead of wrapping round
// onto it.
int16_t stored_value(double v) {
    const int n = qqnint(v);
    // A value beyond the 16-bit range is pinned to that end, e.g. 40000.4 becomes 32767.
    if (n > INT16_MAX) return INT16_MAX;
    if (n < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(n);
}

// Packs the three parts into one decimal header: kind 6, object 2, state 0 gives 620, read back as
// h / 100 and (h / 10) % 10; object and stateDigit must stay below 10 or they spill into the next
// digit.
int16_t header(int kind, int object, int stateDigit) {
    return static_cast<int16_t>(100 * kind + 10 * object + stateDigit);
}

// One compacting pass: keeps the regions for which `keep` says so.
template <typename Keep>
void compact(LibraryState::ShieldBuffer& b, Keep keep) {
    // write never passes pos, so moving a kept region down overwrites only values already read,
    // and the regions keep their order.
    int write = 0, kept = 0;
    for (int pos = 0; pos < b.shieldValueCount;) {
        const int len = qqshdlen(b.shieldValues + pos);
        if (keep(b.shieldValues + pos)) {
            for (int k = 0; k < len; ++k) b.shieldValues[write + k] = b.shieldValues[pos + k];
            write += len;
            ++kept;
        }
        pos += len;
    }
    b.shieldValueCount = write;
    b.shieldRegionCount = kept;
}

// Frame of a user region, drawn in plain page coordinates before the region
// exists, so that it is not cut by it.
void region_frame(LibraryState& state, int nx, int ny, int nw, int nh, double angleDeg) {
    // No frame for thickness 0, nor while an automatic region is being stored.
    if (state.frameThickness == 0 || state.shields.shieldAutoKind != 0) return;
    // The frame is drawn between save and restore so that user transformation and 3-D projection
    // are off while it is drawn.
    qqshdsav(state, 1);
    qqframe(state, nx, ny, nw, nh, state.frameThickness, angleDeg);
    qqshdsav(state, 2);
}

}  // namespace

void qqshddef(LibraryState& state) {
    LibraryState::ShieldBuffer& b = state.shields;
    b.shieldValueCount = 0;
    b.shieldRegionCount = 0;
    b.shieldAutoKind = 0;
    for (int& s : b.autoShield) s = 0;
    state.frameThickness = 1;
    state.hiddenLineMode = 0;
}

void qqshdreg(LibraryState& state, int kind, const double* xs, const double* ys, int n) {
    LibraryState::ShieldBuffer& b = state.shields;
    // Values per region, header and id included: a rectangle takes 2 + 4 = 6.
    static constexpr int kLengths[6] = {0, 6, 7, 5, 7, 7};
    int length;
    if (kind >= 1 && kind <= 5) {
        length = kLengths[kind];
        // The store's walkers step by the table: a region must hold exactly
        // its kind's values.
        if (n != length - 2) return;
    } else if (kind == kRegionPolygon) {
        // (1000 - 3) / 2 = 498 corners is the most an empty store can take as 2n + 3 values; n < 1
        // is dropped without a warning.
        if (n < 1 || n > (kShieldCapacity - 3) / 2) {
            if (n >= 1) qqwarn(state, 47);
            return;
        }
        length = 2 * n + 3;
    } else {
        return;
    }
    // Checked before any counter moves, so a refused region leaves the store as it was.
    if (b.shieldValueCount + length > kShieldCapacity) {
        qqwarn(state, 47);
        return;
    }
    // An empty store starts over: ids run from 1 again and any values left behind are dropped.
    if (b.shieldRegionCount == 0) {
        b.shieldIdCounter = 0;
        b.shieldValueCount = 0;
        b.shieldUserCount = 0;
    }
    ++b.shieldIdCounter;
    ++b.shieldRegionCount;
    int16_t* v = b.shieldValues + b.shieldValueCount;
    v[0] = header(kind, b.shieldAutoKind, 0);
    // Ids count every region stored since the store was last empty; deleting regions does not give
    // ids back.
    v[1] = static_cast<int16_t>(b.shieldIdCounter);
    // shlres counts user regions by this number.
    if (b.shieldAutoKind == 0) ++b.shieldUserCount;
    if (kind == kRegionPolygon) {
        v[2] = static_cast<int16_t>(n);
        for (int i = 0; i < n; ++i) {
            v[3 + 2 * i] = stored_value(xs[i]);
            v[4 + 2 * i] = stored_value(ys[i]);
        }
    } else {
        for (int i = 0; i < n; ++i) v[2 + i] = stored_value(xs[i]);
    }
    b.shieldValueCount += length;
}

void qqshdsav(LibraryState& state, int op) {
    LibraryState::ShieldBuffer& b = state.shields;
    if (op == 1) {
        // Calls pair up: a second op 1 before op 2 overwrites the saved switches, and the first
        // ones are lost.
        b.savedUserTransform = state.userTransform;
        b.savedProjection = state.axis.d3.planeActive;
        state.userTransform = 0;
        state.axis.d3.planeActive = 0;
    } else {
        state.userTransform = b.savedUserTransform;
        state.axis.d3.planeActive = b.savedProjection;
    }
}

double qqdegrad(double a) { return a * 0.01745329277777778; }

double qqangnrm(double a) {
    // Far from 0..2pi the steps of the loops below would take forever (or,
    // for an infinite angle, never end): the remainder brings it near first.
    if (!std::isfinite(a)) return std::nan("");
    if (std::fabs(a) > 1000.0 * kTwoPi) a = std::fmod(a, kTwoPi);
    while (a < -0.00001) a += kTwoPi;
    while (a > kTwoPi + 0.00001) a -= kTwoPi;
    // Example: -1.0 comes back as -1 + 6.2831854 = 5.2831854; values up to 0.00001 past either end
    // are left as they are.
    return a;
}

void qqsort2(double* x, double* y, int n, bool ascending) {
    // Gaps halve from n / 2 down to 1, e.g. n = 5 sorts with gap 2 and then gap 1; x and y entries
    // always move together.
    for (int g = n / 2; g > 0; g /= 2) {
        for (int i = g; i < n; ++i) {
            for (int j = i - g; j >= 0; j -= g) {
                const bool exchange = ascending ? x[j] >= x[j + g] : x[j] <= x[j + g];
                if (!exchange) break;
                const double tx = x[j];
                x[j] = x[j + g];
                x[j + g] = tx;
                const double ty = y[j];
                y[j] = y[j + g];
                y[j + g] = ty;
            }
        }
    }
}

void shield(const char* kind, const char* action) {
    LibraryState* st = qqlevel(1, 3, "shield");
    if (st == nullptr) return;
    LibraryState& state = *st;
    // The position found, counted from 1, lines up with ShieldObject (MESS 1 to LEGE 5), so k is
    // both the object digit and autoShield index k - 1.
    const int k = qqkeyw(state, "MESS+SYMB+BARS+PIE +LEGE", 5, kind);
    if (k == 0) return;
    // Actions by position: ON 1, OFF 2, VIS 3, NOVI 4, DELE 5, RESE 6.
    const int a = qqkeyw(state, "ON  +OFF +VIS +NOVI+DELE+RESE", 6, action);
    if (a == 0) return;
    qqflush(state);
    LibraryState::ShieldBuffer& b = state.shields;
    switch (a) {
        case 1:
            b.autoShield[k - 1] = 1;
            break;
        case 2:
            b.autoShield[k - 1] = 0;
            break;
        case 3:
        case 4: {
            // VIS sets the header's last digit to 0 and NOVI sets it to 1; kind and object stay as
            // they were.
            const int digit = a == 3 ? 0 : 1;
            for (int pos = 0; pos < b.shieldValueCount; pos += qqshdlen(b.shieldValues + pos)) {
                int16_t& h = b.shieldValues[pos];
                if ((h / 10) % 10 == k) h = header(h / 100, k, digit);
            }
            break;
        }
        // DELE and RESE both remove every region of object k; RESE also switches that object's
        // automatic shielding off.
        default:
            if (a == 6) b.autoShield[k - 1] = 0;
            compact(b, [k](const int16_t* region) { return (region[0] / 10) % 10 != k; });
            break;
    }
}

void shlrec(int nx, int ny, int nw, int nh) {
    LibraryState* st = qqlevel(1, 3, "shlrec");
    if (st == nullptr) return;
    LibraryState& state = *st;
    if (nw <= 0 || nh <= 0) {
        // The warning reports the smaller of the two sizes.
        qqwarni(state, 2, nw < nh ? nw : nh);
        return;
    }
    qqflush(state);
    const double x1 = static_cast<double>(nx) + state.originX;
    const double y1 = static_cast<double>(ny) + state.originY;
    region_frame(state, nx, ny, nw, nh, 0.0);
    // Corners are inclusive: nx = 10, nw = 5 and origin 0 give x from 10 to 14. The same array is
    // passed as xs and ys.
    const double values[4] = {x1, y1, x1 + nw - 1.0, y1 + nh - 1.0};
    qqshdreg(state, kRegionRectangle, values, values, 4);
}

void shlrct(int nx, int ny, int nw, int nh, double xang) {
    LibraryState* st = qqlevel(1, 3, "shlrct");
    if (st == nullptr) return;
    LibraryState& state = *st;
    if (nw <= 0 || nh <= 0) {
        qqwarni(state, 2, nw < nh ? nw : nh);
        return;
    }
    // Angles under 0.001 degrees are stored as plain rectangles, and shlrec takes ny as given,
    // without the flip below.
    if (std::fabs(xang) < 0.001) {
        shlrec(nx, ny, nw, nh);
        return;
    }
    ny = qqyflip(state, ny);
    qqflush(state);
    region_frame(state, nx, ny, nw, nh, xang);
    const double x1 = static_cast<double>(nx) + state.originX;
    const double y1 = static_cast<double>(ny) + state.originY;
    // Angle code: the normalised angle in thousandths of a radian, e.g. 90 degrees gives 1570.796,
    // stored as 1571.
    const double values[5] = {x1, y1, x1 + nw - 1.0, y1 + nh - 1.0,
                              1000.0 * qqangnrm(qqdegrad(xang))};
    qqshdreg(state, kRegionRotatedRect, values, values, 5);
}

void shlres(int n) {
    LibraryState* st = qqlevel(1, 3, "shlres");
    if (st == nullptr) return;
    LibraryState& state = *st;
    if (n <= 0) {
        qqwarni(state, 2, n);
        return;
    }
    qqflush(state);
    LibraryState::ShieldBuffer& b = state.shields;
    // Ordinals above this are the n user regions stored last.
    const long long keepUpTo = static_cast<long long>(b.shieldUserCount) - n;
    // Example: 5 user regions and n = 2 give keepUpTo 3, so the 4th and 5th user regions in store
    // order go; an n at or above the count removes all of them, and regions of automatic kinds are
    // always kept.
    long long ordinal = 0;
    compact(b, [&](const int16_t* region) {
        if ((region[0] / 10) % 10 != kShieldUser) return true;
        if (++ordinal <= keepUpTo) return true;
        --b.shieldUserCount;
        return false;
    });
}

void sortr2(double* xarray, double* yarray, int n, const char* order) {
    LibraryState* st = qqlevel(0, 3, "sortr2");
    if (st == nullptr) return;
    LibraryState& state = *st;
    const char c = order != nullptr ? order[0] : '\0';
    if (c != 'A' && c != 'a' && c != 'D' && c != 'd') {
        // At level 0 the warning goes to unit 6.
        if (state.level == 0) state.warningUnit = 6;
        qqwarns(state, 2, order != nullptr ? order : "");
        return;
    }
    // Fewer than two pairs or a missing array leaves nothing to sort, and no warning is given.
    if (n <= 1 || xarray == nullptr || yarray == nullptr) return;
    qqsort2(xarray, yarray, n, c == 'A' || c == 'a');
}

}  // namespace plotlib
