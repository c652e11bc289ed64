// The SIMD kernels of the array math routines, written once over a small
// set of vector operations. A source includes this inside an anonymous
// namespace after defining
//   VMATH_TARGET  the target attribute of its instruction set, and
//   struct V      the vector operations (see vector_math_avx2.cpp),
// so every function here is private to that source and compiled for its
// instruction set only.
//
// The methods are the table reductions with small polynomials:
//   exp:  x = (128 k + j) ln2/128 + r, |r| <= ln2/256, e^x = 2^k 2^(j/128) e^r;
//         2^(j/128) as a double plus its relative rounding error, so that only
//         the last rounding of 2^k s (1 + tmp) is of the order of 1/2 ulp.
//   log:  x = 2^k z, z in [0.6875, 1.375), r = z invc - 1 (|r| < 2^-8, one
//         rounding with FMA), log x = k ln2 - log invc + log1p(r), summed as
//         hi + lo; near 1, where that sum would lose the relative accuracy,
//         log(1+f) = f - f^2/2 + s (f^2/2 + R(s^2)), s = f/(2+f).
//   expm1: the exp reduction with e^x - 1 = (s - 1) + s tmp (s - 1 kept
//         exact as two doubles); below |x| = 1/8 a Taylor polynomial in x.
//   pow:  log x as two doubles (r exact as two doubles), times a, then the
//         exp reduction with the low part added to r.
// FMA is used throughout, where written; a build without it would round
// differently in the last bits (and the log reduction would lose its
// one-rounding r). The exact two-sums and the split of z invc in pow need
// the other products and sums to stay as written: the build is ISO C++,
// where gcc does not contract them into FMAs, and clang is told below.
//
// Every block computes all lanes the same way and blends the lanes that
// need another path, so a lane's result never depends on its neighbours;
// the cold paths run only when a block has such a lane.

#if defined(__clang__)
#pragma clang fp contract(off)
#endif

using D = V::D;
using I = V::I;
using M = V::M;
constexpr int W = V::W;
constexpr int kAllLanes = (1 << W) - 1;

#define VMATH_INLINE VMATH_TARGET inline __attribute__((always_inline))

constexpr double kShift = 0x1.8p52;
constexpr double kInvLn2N = 0x1.71547652b82fep0 * 128.0;
constexpr double kNegLn2HiN = -0x1.62e42fefa39efp-8;
constexpr double kNegLn2LoN = -0x1.abc9e3b39803fp-63;
constexpr double kDblMin = 0x1p-1022;
constexpr double kDblMax = 0x1.fffffffffffffp1023;
constexpr double kInf = __builtin_inf();
constexpr std::uint64_t kLogOff = 0x3fe6000000000000ULL;
// Beyond these |x| the reduction's scale 2^k leaves the normal range.
constexpr double kExpFastLimit = 708.0;
// exp overflows above this and underflows to 0 below the next.
constexpr double kExpOverflow = 710.0;
constexpr double kExpUnderflow = -746.0;
// Largest |a| of the fast pow: the table's error of about 2^-65 in log x,
// times a, stays a small fraction of an ulp.
constexpr double kPowExponentLimit = 1024.0;

VMATH_INLINE D splat(double a) { return V::set1(a); }

// The scalar routines for lanes outside the fast ranges.
double scalarExp(double v) { return std::exp(v); }
double scalarExpm1(double v) { return std::expm1(v); }
double scalarLog(double v) { return std::log(v); }

VMATH_TARGET __attribute__((noinline)) D scalarLanes(D y, D x, M lanes, double (*f)(double)) {
    alignas(64) double xs[W], ys[W];
    V::store(xs, x);
    V::store(ys, y);
    for (unsigned b = static_cast<unsigned>(V::bits(lanes)); b != 0; b &= b - 1) {
        const int l = __builtin_ctz(b);
        ys[l] = f(xs[l]);
    }
    return V::load(ys);
}

// e^x = scale * (1 + tmp) for x + xlo with |x| <= 708, |xlo| tiny.
struct ExpParts {
    D scale;
    D tmp;
};

VMATH_INLINE ExpParts expCore(D x, D xlo, const std::uint64_t* tab) {
    D kd = V::add(V::mul(x, splat(kInvLn2N)), splat(kShift));
    const I ki = V::asI(kd);
    kd = V::sub(kd, splat(kShift));
    D r = V::fma(kd, splat(kNegLn2HiN), x);
    r = V::fma(kd, splat(kNegLn2LoN), r);
    r = V::add(r, xlo);
    const I j2 = V::slli<1>(V::andi(ki, V::set1i(127)));
    I tailBits, scaleBits;
    V::gatherPairs(tab, j2, tailBits, scaleBits);
    const D tail = V::asD(tailBits);
    const D scale = V::asD(V::addi(scaleBits, V::slli<45>(ki)));
    // e^r - 1 - r by its Taylor series: the remainder r^7/5040 < 2^-64.
    const D r2 = V::mul(r, r);
    const D p1 = V::fma(r, splat(1.0 / 6), splat(0.5));
    const D p2 = V::fma(r2, splat(1.0 / 720), V::fma(r, splat(1.0 / 120), splat(1.0 / 24)));
    const D tmp = V::fma(V::mul(r2, r2), p2, V::fma(r2, p1, V::add(tail, r)));
    return {scale, tmp};
}

VMATH_TARGET __attribute__((noinline)) D expSpecial(D y, D x, M fast) {
    const M over = V::gt(x, splat(kExpOverflow));
    const M under = V::lt(x, splat(kExpUnderflow));
    y = V::blend(over, y, splat(kInf));
    y = V::blend(under, y, splat(0.0));
    return scalarLanes(y, x, V::mnot(V::mor(fast, V::mor(over, under))), scalarExp);
}

VMATH_INLINE D expBlock(D x, const std::uint64_t* tab) {
    const ExpParts p = expCore(x, splat(0.0), tab);
    D y = V::fma(p.scale, p.tmp, p.scale);
    const M fast = V::le(V::abs(x), splat(kExpFastLimit));
    if (V::bits(fast) != kAllLanes) y = expSpecial(y, x, fast);
    return y;
}

// e^x - 1 for |x| < 1/8: x + x^2/2 + x^3 q(x), with x^2 split exactly so
// that only the last addition rounds at the size of the result.
VMATH_TARGET __attribute__((noinline)) D expm1Small(D x) {
    const D t = V::mul(x, x);
    const D te = V::fms(x, x, t);
    D q = splat(1.0 / 39916800);  // 1/11!; the remainder x^12/12! < 2^-61 x
    q = V::fma(q, x, splat(1.0 / 3628800));
    q = V::fma(q, x, splat(1.0 / 362880));
    q = V::fma(q, x, splat(1.0 / 40320));
    q = V::fma(q, x, splat(1.0 / 5040));
    q = V::fma(q, x, splat(1.0 / 720));
    q = V::fma(q, x, splat(1.0 / 120));
    q = V::fma(q, x, splat(1.0 / 24));
    q = V::fma(q, x, splat(1.0 / 6));
    const D tail = V::fma(V::mul(t, x), q, V::mul(splat(0.5), te));
    const D y = V::add(x, V::fma(splat(0.5), t, tail));
    return V::blend(V::eq(x, splat(0.0)), y, x);  // keeps -0
}

VMATH_TARGET __attribute__((noinline)) void expExpm1Special(D x, M fast, D& e, D& em1) {
    const M over = V::gt(x, splat(kExpOverflow));
    const M under = V::lt(x, splat(kExpUnderflow));
    e = V::blend(over, e, splat(kInf));
    em1 = V::blend(over, em1, splat(kInf));
    e = V::blend(under, e, splat(0.0));
    em1 = V::blend(under, em1, splat(-1.0));
    const M rest = V::mnot(V::mor(fast, V::mor(over, under)));
    e = scalarLanes(e, x, rest, scalarExp);
    em1 = scalarLanes(em1, x, rest, scalarExpm1);
}

VMATH_INLINE void expExpm1Block(D x, const std::uint64_t* tab, D& e, D& em1) {
    const ExpParts p = expCore(x, splat(0.0), tab);
    e = V::fma(p.scale, p.tmp, p.scale);
    // scale - 1 = hi + lo exactly (two-sum), then one rounding of the rest.
    const D hi = V::sub(p.scale, splat(1.0));
    const D bb = V::sub(hi, p.scale);
    const D aa = V::sub(hi, bb);
    const D lo = V::add(V::sub(p.scale, aa), V::sub(splat(-1.0), bb));
    em1 = V::add(hi, V::fma(p.scale, p.tmp, lo));
    const D ax = V::abs(x);
    const M small = V::lt(ax, splat(0.125));
    if (V::bits(small) != 0) em1 = V::blend(small, em1, expm1Small(x));
    const M fast = V::le(ax, splat(kExpFastLimit));
    if (V::bits(fast) != kAllLanes) expExpm1Special(x, fast, e, em1);
}

// The log reduction: x = 2^k z, the table entries of z's subinterval.
struct LogParts {
    D z;
    D kd;
    D invc;
    D logcHi;
    D logcLo;
};

VMATH_INLINE LogParts logReduce(D x, const sim::vmath::detail::Tables& t) {
    const I ix = V::asI(x);
    const I tmp = V::subi(ix, V::set1i(kLogOff));
    const I i = V::andi(V::srli<52 - sim::vmath::detail::kLogTableBits>(tmp),
                        V::set1i(sim::vmath::detail::kLogTableSize - 1));
    // k = tmp >> 52 (arithmetic), converted exactly through 2^52 + u.
    const I ku = V::srli<52>(V::addi(tmp, V::set1i(1ULL << 62)));
    const D kd = V::sub(V::asD(V::ori(ku, V::set1i(0x4330000000000000ULL))), splat(0x1p52 + 1024.0));
    const D z = V::asD(V::subi(ix, V::andi(tmp, V::set1i(0xfffULL << 52))));
    LogParts p{z, kd, z, z, z};
    V::gatherRows(&t.log[0][0], i, p.invc, p.logcHi, p.logcLo);
    return p;
}

// log1p(r) - r = r^2 P(r), Taylor to r^7: the remainder r^8/8 < 2^-67.
VMATH_INLINE D log1pTail(D r) {
    D p = splat(1.0 / 7);
    p = V::fma(p, r, splat(-1.0 / 6));
    p = V::fma(p, r, splat(1.0 / 5));
    p = V::fma(p, r, splat(-0.25));
    p = V::fma(p, r, splat(1.0 / 3));
    p = V::fma(p, r, splat(-0.5));
    return V::mul(V::mul(r, r), p);
}

// log x for |x - 1| < 1/16.
VMATH_TARGET __attribute__((noinline)) D logNearOne(D x) {
    const D f = V::sub(x, splat(1.0));  // exact
    const D s = V::div(f, V::add(splat(2.0), f));
    const D z = V::mul(s, s);
    // 2 atanh(s) = 2s + s R(z), R by its series 2z/3 + 2z^2/5 + ...; with
    // |s| < 0.033 the remainder after z^5 is below 2^-65 relative.
    D rz = splat(2.0 / 11);
    rz = V::fma(rz, z, splat(2.0 / 9));
    rz = V::fma(rz, z, splat(2.0 / 7));
    rz = V::fma(rz, z, splat(2.0 / 5));
    rz = V::fma(rz, z, splat(2.0 / 3));
    rz = V::mul(rz, z);
    const D hfsq = V::mul(V::mul(splat(0.5), f), f);
    return V::sub(f, V::fnma(s, V::add(hfsq, rz), hfsq));
}

VMATH_TARGET __attribute__((noinline)) D logSpecial(D y, D x, M fast) {
    return scalarLanes(y, x, V::mnot(fast), scalarLog);
}

VMATH_INLINE D logBlock(D x, const sim::vmath::detail::Tables& t) {
    const LogParts p = logReduce(x, t);
    const D r = V::fma(p.z, p.invc, splat(-1.0));
    const D w = V::fma(p.kd, splat(t.ln2Hi), p.logcHi);  // exact
    const D hi = V::add(w, r);
    D lo = V::add(V::sub(w, hi), r);  // |w| > |r| away from 1
    lo = V::add(lo, V::fma(p.kd, splat(t.ln2Lo), p.logcLo));
    D y = V::add(hi, V::add(lo, log1pTail(r)));
    const M nearOne = V::lt(V::abs(V::sub(x, splat(1.0))), splat(0.0625));
    if (V::bits(nearOne) != 0) y = V::blend(nearOne, y, logNearOne(x));
    const M fast = V::mand(V::ge(x, splat(kDblMin)), V::lt(x, splat(kInf)));
    if (V::bits(fast) != kAllLanes) y = logSpecial(y, x, fast);
    return y;
}

VMATH_TARGET __attribute__((noinline)) D powSpecial(D y, D x, D a, M fast) {
    alignas(64) double xs[W], as[W], ys[W];
    V::store(xs, x);
    V::store(as, a);
    V::store(ys, y);
    for (unsigned b = static_cast<unsigned>(V::bits(V::mnot(fast))); b != 0; b &= b - 1) {
        const int l = __builtin_ctz(b);
        ys[l] = std::pow(xs[l], as[l]);
    }
    return V::load(ys);
}

VMATH_INLINE D powBlock(D x, D a, const sim::vmath::detail::Tables& t) {
    const LogParts p = logReduce(x, t);
    // r = z invc - 1 exactly as rhi + rlo.
    const D prod = V::mul(p.z, p.invc);
    const D perr = V::fms(p.z, p.invc, prod);
    const D pm1 = V::sub(prod, splat(1.0));  // exact: prod is within 2^-7 of 1
    const D rhi = V::add(pm1, perr);
    const D rlo = V::sub(perr, V::sub(rhi, pm1));
    // log x = hi + lo; w + rhi by two-sum, as near 1 they cancel.
    const D w = V::fma(p.kd, splat(t.ln2Hi), p.logcHi);
    const D hi = V::add(w, rhi);
    const D bb = V::sub(hi, w);
    const D aa = V::sub(hi, bb);
    D lo = V::add(V::sub(w, aa), V::sub(rhi, bb));
    lo = V::add(lo, V::fma(p.kd, splat(t.ln2Lo), p.logcLo));
    lo = V::add(lo, V::fnma(rhi, rlo, rlo));  // rlo (1 - rhi): r^2/2's share of rlo
    lo = V::add(lo, log1pTail(rhi));
    const D lhi = V::add(hi, lo);
    const D llo = V::add(V::sub(hi, lhi), lo);
    // a log x = yhi + ylo.
    const D yhi = V::mul(a, lhi);
    const D ylo = V::fma(a, llo, V::fms(a, lhi, yhi));
    const ExpParts e = expCore(yhi, ylo, t.exp);
    D y = V::fma(e.scale, e.tmp, e.scale);
    const M xFast = V::mand(V::ge(x, splat(kDblMin)), V::lt(x, splat(kInf)));
    const M aFast = V::le(V::abs(a), splat(kPowExponentLimit));
    const M fast = V::mand(V::mand(xFast, aFast), V::le(V::abs(yhi), splat(kExpFastLimit)));
    if (V::bits(fast) != kAllLanes) y = powSpecial(y, x, a, fast);
    return y;
}

// The array drivers: whole vectors, then the rest through a padded block
// computed exactly like a whole one.
VMATH_TARGET void expKernel(const double* x, double* y, int n) {
    const std::uint64_t* tab = sim::vmath::detail::tables().exp;
    int i = 0;
    for (; n - i >= W; i += W) V::store(y + i, expBlock(V::load(x + i), tab));
    if (i < n) {
        alignas(64) double bx[W], by[W];
        for (int j = 0; j < W; ++j) bx[j] = j < n - i ? x[i + j] : 1.0;
        V::store(by, expBlock(V::load(bx), tab));
        for (int j = 0; j < n - i; ++j) y[i + j] = by[j];
    }
}

VMATH_TARGET void logKernel(const double* x, double* y, int n) {
    const sim::vmath::detail::Tables& t = sim::vmath::detail::tables();
    int i = 0;
    for (; n - i >= W; i += W) V::store(y + i, logBlock(V::load(x + i), t));
    if (i < n) {
        alignas(64) double bx[W], by[W];
        for (int j = 0; j < W; ++j) bx[j] = j < n - i ? x[i + j] : 2.0;
        V::store(by, logBlock(V::load(bx), t));
        for (int j = 0; j < n - i; ++j) y[i + j] = by[j];
    }
}

VMATH_TARGET void expExpm1Kernel(const double* x, double* e, double* em1, int n) {
    const std::uint64_t* tab = sim::vmath::detail::tables().exp;
    int i = 0;
    D ve, vm;
    for (; n - i >= W; i += W) {
        expExpm1Block(V::load(x + i), tab, ve, vm);
        V::store(e + i, ve);
        V::store(em1 + i, vm);
    }
    if (i < n) {
        alignas(64) double bx[W], be[W], bm[W];
        for (int j = 0; j < W; ++j) bx[j] = j < n - i ? x[i + j] : 1.0;
        expExpm1Block(V::load(bx), tab, ve, vm);
        V::store(be, ve);
        V::store(bm, vm);
        for (int j = 0; j < n - i; ++j) {
            e[i + j] = be[j];
            em1[i + j] = bm[j];
        }
    }
}

VMATH_TARGET void powKernel(const double* x, const double* a, double* y, int n) {
    const sim::vmath::detail::Tables& t = sim::vmath::detail::tables();
    int i = 0;
    for (; n - i >= W; i += W) V::store(y + i, powBlock(V::load(x + i), V::load(a + i), t));
    if (i < n) {
        alignas(64) double bx[W], ba[W], by[W];
        for (int j = 0; j < W; ++j) {
            bx[j] = j < n - i ? x[i + j] : 2.0;
            ba[j] = j < n - i ? a[i + j] : 1.0;
        }
        V::store(by, powBlock(V::load(bx), V::load(ba), t));
        for (int j = 0; j < n - i; ++j) y[i + j] = by[j];
    }
}

VMATH_TARGET void powScalarKernel(const double* x, double a, double* y, int n) {
    const sim::vmath::detail::Tables& t = sim::vmath::detail::tables();
    const D va = splat(a);
    int i = 0;
    for (; n - i >= W; i += W) V::store(y + i, powBlock(V::load(x + i), va, t));
    if (i < n) {
        alignas(64) double bx[W], by[W];
        for (int j = 0; j < W; ++j) bx[j] = j < n - i ? x[i + j] : 2.0;
        V::store(by, powBlock(V::load(bx), va, t));
        for (int j = 0; j < n - i; ++j) y[i + j] = by[j];
    }
}

#undef VMATH_INLINE

