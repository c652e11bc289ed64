// Delaunay triangulation by incremental insertion (the points in ascending x
// into a super triangle) and the public routine that reports its failures.
#include "plotlib/axes/delaunay.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_set>
#include <utility>
#include <algorithm>
#include <vector>

#include "plotlib/axes/depth_sort.h"
#include "plotlib/core/state.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// Absolute tolerance of the duplicate, collinearity and circle tests.
constexpr double kEps = 1e-8;
// Largest coordinate magnitude taken.
constexpr double kLargest = 1e100;

// Circumcircle of a triangle slot, computed once when the triangle is made
// (every later test of the slot would compute the same values again).
struct Circle {
    double cx, cy, r2;
    bool degenerate;  // |det| below the tolerance: a failure once examined
};

Circle circleOf(const double* px, const double* py, int a, int b, int c) {
    const double x1 = px[a], y1 = py[a];
    const double bx = px[b] - x1, by = py[b] - y1;
    const double cx = px[c] - x1, cy = py[c] - y1;
    const double det = bx * cy - by * cx;
    Circle circle{0.0, 0.0, 0.0, std::fabs(det) < kEps};
    if (circle.degenerate) return circle;
    const double bb = bx * bx + by * by;
    const double cc = cx * cx + cy * cy;
    const double k = 0.5 / det;
    const double ux = (bb * cy - cc * by) * k;
    const double uy = (bx * cc - cx * bb) * k;
    circle.r2 = ux * ux + uy * uy;
    circle.cx = x1 + ux;
    circle.cy = y1 + uy;
    return circle;
}

// The slots of triangles that are not complete, as a bit set with a summary
// word per 64 words, so that each insertion visits only those slots, in
// ascending order, however many complete triangles lie between them.
class OpenSlots {
public:
    void reserve(std::size_t slots) {
        words_.reserve(slots / 64 + 1);
        summary_.reserve(slots / 4096 + 1);
    }
    void set(int slot) {
        const std::size_t w = static_cast<std::size_t>(slot) >> 6;
        if (w >= words_.size()) {
            words_.resize(w + 1, 0);
            summary_.resize((w >> 6) + 1, 0);
        }
        words_[w] |= uint64_t{1} << (slot & 63);
        summary_[w >> 6] |= uint64_t{1} << (w & 63);
    }
    void clear(int slot) {
        const std::size_t w = static_cast<std::size_t>(slot) >> 6;
        if (w >= words_.size()) return;
        words_[w] &= ~(uint64_t{1} << (slot & 63));
        if (words_[w] == 0) summary_[w >> 6] &= ~(uint64_t{1} << (w & 63));
    }
    bool test(int slot) const {
        const std::size_t w = static_cast<std::size_t>(slot) >> 6;
        return w < words_.size() && ((words_[w] >> (slot & 63)) & 1) != 0;
    }
    // The first open slot at or after `from`, or -1.
    int next(int from) const {
        std::size_t w = static_cast<std::size_t>(from) >> 6;
        if (w >= words_.size()) return -1;
        uint64_t bits = words_[w] & (~uint64_t{0} << (from & 63));
        if (bits != 0) return static_cast<int>((w << 6) + static_cast<std::size_t>(__builtin_ctzll(bits)));
        ++w;
        std::size_t s = w >> 6;
        if (s >= summary_.size()) return -1;
        uint64_t sum = (w & 63) != 0 ? summary_[s] & (~uint64_t{0} << (w & 63)) : summary_[s];
        for (;;) {
            if (sum != 0) {
                const std::size_t word = (s << 6) + static_cast<std::size_t>(__builtin_ctzll(sum));
                return static_cast<int>((word << 6) + static_cast<std::size_t>(__builtin_ctzll(words_[word])));
            }
            if (++s >= summary_.size()) return -1;
            sum = summary_[s];
        }
    }

private:
    std::vector<uint64_t> words_;
    std::vector<uint64_t> summary_;
};

// Orientation of c against the line a -> b: positive when c lies to its left.
double turn(const double* xs, const double* ys, int a, int b, int c) {
    return (xs[b] - xs[a]) * (ys[c] - ys[a]) - (ys[b] - ys[a]) * (xs[c] - xs[a]);
}

uint64_t edgeKey(int from, int to) {
    return static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32 | static_cast<uint32_t>(to);
}

// The super triangle is finite: a triangle of the points whose circumcircle
// reaches one of its corners is never made, so thin triangles along the
// convex hull go missing and the result does not cover the hull. The gaps
// are filled with the Delaunay triangles that belong there: from every edge
// with an uncovered side, the point on that side whose circle through the
// edge bulges least into it (no other point lies inside that circle). The
// triangles found by the insertion keep their places; those added follow.
// Points are numbered from 0 here; `used` marks the points inserted.
int completeHull(const double* xs, const double* ys, int n, const std::vector<uint8_t>& used, int* i1, int* i2,
                 int* i3, int nmax, int& count) {
    std::vector<int> points;
    // Directed edges of the triangles, each triangle counter-clockwise: the
    // covered side of an edge lies to its left.
    std::unordered_set<uint64_t> edges;
    std::vector<std::pair<int, int>> front;  // uncovered side to the right
    try {
        for (int k = 0; k < n; ++k)
            if (used[static_cast<std::size_t>(k)] != 0) points.push_back(k);
        if (points.size() < 3) return 0;

        edges.reserve(static_cast<std::size_t>(count) * 3 + 16);
        auto addEdges = [&](int a, int b, int c) {
            if (turn(xs, ys, a, b, c) < 0) std::swap(b, c);
            edges.insert(edgeKey(a, b));
            edges.insert(edgeKey(b, c));
            edges.insert(edgeKey(c, a));
        };
        for (int t = 0; t < count; ++t) addEdges(i1[t] - 1, i2[t] - 1, i3[t] - 1);
        for (const uint64_t key : edges) {
            const int from = static_cast<int>(key >> 32), to = static_cast<int>(key & 0xFFFFFFFFu);
            if (edges.count(edgeKey(to, from)) == 0) front.emplace_back(from, to);
        }
        if (count == 0) {
            // No triangle at all: start from a hull edge a -> b with every
            // point to its left, whose reverse has them all to the right.
            int a = points[0];
            for (const int k : points)
                if (xs[k] < xs[a] || (xs[k] == xs[a] && ys[k] < ys[a])) a = k;
            int b = a == points[0] ? points[1] : points[0];
            for (const int k : points) {
                if (k == a) continue;
                const double side = turn(xs, ys, a, b, k);
                if (side < 0) b = k;
            }
            front.emplace_back(b, a);
        }
        // A fixed order of the work, whatever the hashing did.
        std::sort(front.begin(), front.end());

        while (!front.empty()) {
            const auto [u, v] = front.back();
            front.pop_back();
            if (edges.count(edgeKey(v, u)) != 0) continue;  // covered meanwhile
            const double mx = (xs[u] + xs[v]) * 0.5, my = (ys[u] + ys[v]) * 0.5;
            const double nx = ys[v] - ys[u], ny = xs[u] - xs[v];  // to the right of u -> v
            const double half2 = (mx - xs[u]) * (mx - xs[u]) + (my - ys[u]) * (my - ys[u]);
            int best = -1;
            double bestBulge = 0.0;
            for (const int c : points) {
                if (c == u || c == v) continue;
                // Strictly to the right, beyond the collinearity tolerance,
                // measured as the insertion measures the triangle (v, u, c).
                if (!(turn(xs, ys, v, u, c) >= kEps)) continue;
                const double dx = xs[c] - mx, dy = ys[c] - my;
                const double bulge = (dx * dx + dy * dy - half2) / (2.0 * (nx * dx + ny * dy));
                if (best < 0 || bulge < bestBulge) {
                    best = c;
                    bestBulge = bulge;
                }
            }
            if (best < 0) continue;  // an edge of the convex hull
            if (count >= nmax) return 5;
            i1[count] = v + 1;
            i2[count] = u + 1;
            i3[count] = best + 1;
            ++count;
            // (v, u, best) is counter-clockwise.
            edges.insert(edgeKey(v, u));
            edges.insert(edgeKey(u, best));
            edges.insert(edgeKey(best, v));
            if (edges.count(edgeKey(best, u)) == 0) front.emplace_back(u, best);
            if (edges.count(edgeKey(v, best)) == 0) front.emplace_back(best, v);
        }
    } catch (const std::bad_alloc&) {
        return 2;
    }
    return 0;
}

// The insertion itself; working memory is owned by the caller's vectors.
int insertAll(const double* xs, const double* ys, int n, int* i1, int* i2, int* i3, int nmax, int& triangles) {
    const std::size_t un = static_cast<std::size_t>(n);
    const int emax = n > 100 ? n : 100;
    std::vector<int> edgeStart, edgeEnd, order;
    std::vector<uint8_t> used;
    std::vector<double> px, py;
    std::vector<Circle> circles;
    OpenSlots open;
    try {
        edgeStart.resize(static_cast<std::size_t>(emax));
        edgeEnd.resize(static_cast<std::size_t>(emax));
        order.resize(un);
        used.resize(un, 0);
        // The caller's coordinates and the super triangle's corners.
        px.resize(un + 3);
        py.resize(un + 3);
        const std::size_t expected = 2 * un + 2;
        circles.reserve(expected);
        open.reserve(expected);
    } catch (const std::bad_alloc&) {
        return 2;
    }

    for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
    qqidxsrt(xs, order.data(), n);

    double xmin = xs[0], xmax = xs[0], ymin = ys[0], ymax = ys[0];
    for (std::size_t k = 0; k < un; ++k) {
        px[k] = xs[k];
        py[k] = ys[k];
        if (xs[k] < xmin) xmin = xs[k];
        if (xs[k] > xmax) xmax = xs[k];
        if (ys[k] < ymin) ymin = ys[k];
        if (ys[k] > ymax) ymax = ys[k];
    }
    const double dx = xmax - xmin, dy = ymax - ymin;
    const double dmax = dy > dx ? dy : dx;
    const double d = 3.0 * dmax;
    const double xm = (xmin + xmax) * 0.5, ym = (ymin + ymax) * 0.5;
    const double h = d * 0.866;
    px[un] = xm - h;
    py[un] = ym - d * 0.5;
    px[un + 1] = xm + h;
    py[un + 1] = ym - d * 0.5;
    px[un + 2] = xm;
    py[un + 2] = ym + d;

    // Slots hold point numbers from 1; the working arrays count from 0.
    int count = 0;
    auto addTriangle = [&](int a, int b, int c) -> bool {
        try {
            const Circle circle = circleOf(px.data(), py.data(), a - 1, b - 1, c - 1);
            if (static_cast<std::size_t>(count) < circles.size())
                circles[static_cast<std::size_t>(count)] = circle;
            else
                circles.push_back(circle);
            open.set(count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        i1[count] = a;
        i2[count] = b;
        i3[count] = c;
        ++count;
        return true;
    };
    // The last slot moves into slot t together with its complete flag.
    auto moveLastInto = [&](int t) {
        const int last = count - 1;
        i1[t] = i1[last];
        i2[t] = i2[last];
        i3[t] = i3[last];
        circles[static_cast<std::size_t>(t)] = circles[static_cast<std::size_t>(last)];
        if (open.test(last))
            open.set(t);
        else
            open.clear(t);
        open.clear(last);
        --count;
    };

    if (!addTriangle(n + 1, n + 2, n + 3)) return 2;

    for (int i = 0; i < n; ++i) {
        const int p = order[static_cast<std::size_t>(i)];
        const double xp = xs[p], yp = ys[p];

        bool repeated = false;
        for (int j = i - 1; j >= 0; --j) {
            const int q = order[static_cast<std::size_t>(j)];
            if (!(std::fabs(xp - xs[q]) < kEps)) break;
            if (std::fabs(yp - ys[q]) < kEps) {
                repeated = true;
                break;
            }
        }
        if (repeated) continue;
        used[static_cast<std::size_t>(p)] = 1;

        int edges = 0;
        for (int t = open.next(0); t >= 0 && t < count; t = open.next(t)) {
            const Circle& circle = circles[static_cast<std::size_t>(t)];
            if (circle.degenerate) return 4;
            const double ex = circle.cx - xp;
            const double ex2 = ex * ex;
            if (ex2 >= circle.r2 - kEps) {
                open.clear(t);
                ++t;
                continue;
            }
            const double ey = circle.cy - yp;
            if (ex2 + ey * ey + kEps < circle.r2) {
                if (edges + 3 >= emax) return 3;
                const int a = i1[t], b = i2[t], c = i3[t];
                const std::size_t e = static_cast<std::size_t>(edges);
                edgeStart[e] = a;
                edgeEnd[e] = b;
                edgeStart[e + 1] = b;
                edgeEnd[e + 1] = c;
                edgeStart[e + 2] = c;
                edgeEnd[e + 2] = a;
                edges += 3;
                moveLastInto(t);
                continue;  // slot t holds another triangle now
            }
            ++t;
        }

        // Edges shared by two removed triangles (met in opposite directions)
        // lie inside the hole and go; start 0 marks a cancelled edge.
        for (int j = 0; j < edges - 1; ++j) {
            const std::size_t uj = static_cast<std::size_t>(j);
            if (edgeStart[uj] == 0) continue;
            for (int k = j + 1; k < edges; ++k) {
                const std::size_t uk = static_cast<std::size_t>(k);
                if (edgeStart[uk] == 0) continue;
                if (edgeStart[uj] == edgeEnd[uk] && edgeEnd[uj] == edgeStart[uk]) {
                    edgeStart[uj] = 0;
                    edgeStart[uk] = 0;
                    break;
                }
            }
        }
        for (int j = 0; j < edges; ++j) {
            const std::size_t uj = static_cast<std::size_t>(j);
            if (edgeStart[uj] == 0) continue;
            if (count >= nmax) return 5;
            if (!addTriangle(edgeStart[uj], edgeEnd[uj], p + 1)) return 2;
        }
    }

    for (int t = 0; t < count;) {
        if (i1[t] > n || i2[t] > n || i3[t] > n)
            moveLastInto(t);
        else
            ++t;
    }
    // A flat triangle made by the last insertions is never examined again;
    // it fails as it would have failed when examined.
    for (int t = 0; t < count; ++t)
        if (circles[static_cast<std::size_t>(t)].degenerate) return 4;
    const int fill = completeHull(xs, ys, n, used, i1, i2, i3, nmax, count);
    if (fill != 0) return fill;
    triangles = count;
    return 0;
}

}  // namespace

void qqdelaun(const double* xs, const double* ys, int n, int* i1, int* i2, int* i3, int nmax, int& triangles,
              int& code) {
    triangles = 0;
    code = 0;
    // Too little room for the triangles, no points, or points that no
    // tolerance test can handle (not finite, or too large).
    if (n < 1 || 2 * static_cast<int64_t>(n) + 1 > nmax || xs == nullptr || ys == nullptr || i1 == nullptr ||
        i2 == nullptr || i3 == nullptr) {
        code = 1;
        return;
    }
    // Beyond 1e100 the circle tests' products of three coordinate
    // differences no longer stay finite.
    for (int k = 0; k < n; ++k) {
        if (!(std::fabs(xs[k]) <= kLargest) || !(std::fabs(ys[k]) <= kLargest)) {
            code = 1;
            return;
        }
    }
    int made = 0;
    code = insertAll(xs, ys, n, i1, i2, i3, nmax, made);
    if (code == 0) triangles = made;
}

int triang(const double* xray, const double* yray, int n, int* i1ray, int* i2ray, int* i3ray, int nmax) {
    LibraryState* found = qqlevel(0, 3, "triang");
    if (found == nullptr) return 0;
    LibraryState& state = *found;
    int triangles = 0, code = 0;
    qqdelaun(xray, yray, n, i1ray, i2ray, i3ray, nmax, triangles, code);
    switch (code) {
        case 0:
            return triangles;
        case 1:
            qqwarn(state, 2);
            break;
        case 2:
            qqwarn(state, 53);
            break;
        case 3:
            qqwarnt(state, 121, "Overflow - Too many edges");
            break;
        case 4:
            qqwarnt(state, 102, "Points are collinear");
            break;
        default:
            qqwarnt(state, 121, "Overflow - Too many triangles");
            break;
    }
    return 0;
}

}  // namespace plotlib
