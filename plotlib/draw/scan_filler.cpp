#include "plotlib/draw/scan_filler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plotlib/core/warnings.h"
#include "plotlib/draw/plot_coordinates.h"
#include "plotlib/draw/polyline.h"

namespace plotlib {

void qqlstsrt(const double* keys, int n, int* links) {
    if (n <= 1) {
        links[0] = 0;
        if (n == 1) links[1] = 1;
        else links[0] = 0;
        return;
    }
    // The elements in their given order form the starting list; a bottom-up
    // merge of runs of doubling length then orders it. Equal keys keep their
    // order because a merge takes from the earlier run first.
    for (int i = 1; i < n; ++i) links[i - 1] = i + 1;
    links[n - 1] = 0;
    int head = 1;
    for (int width = 1;; width *= 2) {
        int p = head;
        head = 0;
        int tail = 0;
        int merges = 0;
        while (p != 0) {
            ++merges;
            int q = p;
            int psize = 0;
            for (int i = 0; i < width && q != 0; ++i) {
                ++psize;
                q = links[q - 1];
            }
            int qsize = width;
            while (psize > 0 || (qsize > 0 && q != 0)) {
                int e;
                if (psize == 0) {
                    e = q;
                    q = links[q - 1];
                    --qsize;
                } else if (qsize == 0 || q == 0 || !(keys[q - 1] < keys[p - 1])) {
                    e = p;
                    p = links[p - 1];
                    --psize;
                } else {
                    e = q;
                    q = links[q - 1];
                    --qsize;
                }
                if (tail != 0) links[tail - 1] = e;
                else head = e;
                tail = e;
            }
            p = q;
        }
        links[tail - 1] = 0;
        if (merges <= 1) break;
        if (width > n) break;
    }
    links[n] = head;
}

namespace {

// Hatch groups: hatchMode lines drawn, hatchStep lines left out, in turn.
// Returns the new value of hatchSkip for the next scan line.
void advance_group(LibraryState& state) {
    if (state.hatchSkip == 0) {
        if (++state.hatchDrawnCount >= state.hatchMode) {
            state.hatchDrawnCount = 0;
            state.hatchSkip = 1;
        }
    } else if (++state.hatchLeftCount >= state.hatchStep) {
        state.hatchLeftCount = 0;
        state.hatchSkip = 0;
    }
}

bool uses_groups(const LibraryState& state) {
    return state.patternType != 1 && state.patternType != 5;
}

// One contour of the shape: its points and the link list of its vertices
// in y order (head in links[size]).
struct Contour {
    const double* x;
    const double* y;
    int size;
    int* links;
};

// The crossings of one scan line with one contour; finished vertices leave
// the contour's list. Returns false when the buffer overflows (count then
// holds the number reached).
bool collect(const Contour& c, double scan, double* xs, int capacity, int& count) {
    int prevLink = -1;  // index into links of the pointer to v (-1: the head)
    int v = c.links[c.size];
    while (v != 0 && c.y[v - 1] <= scan) {
        const int nextVertex = v == c.size ? 1 : v + 1;
        const int prevVertex = v == 1 ? c.size : v - 1;
        const double yv = c.y[v - 1];
        const double yn = c.y[nextVertex - 1];
        const double yp = c.y[prevVertex - 1];
        const int successor = c.links[v - 1];
        if ((yv >= yn && yv >= yp) || (scan >= yn && scan >= yp)) {
            // Both edges are finished (or counted from their other, lower end).
            if (prevLink < 0) c.links[c.size] = successor;
            else c.links[prevLink] = successor;
            v = successor;
            continue;
        }
        const int others[2] = {nextVertex, prevVertex};
        for (int other : others) {
            const double yo = c.y[other - 1];
            if (yo > scan) {
                if (count >= capacity) {
                    ++count;
                    return false;
                }
                const double xv = c.x[v - 1];
                xs[count++] = xv + (scan - yv) / (yo - yv) * (c.x[other - 1] - xv);
            }
        }
        prevLink = v - 1;
        v = successor;
    }
    return true;
}

// Sorts the crossings and removes neighbouring equal pairs (a vertex where
// the outline only touches the line); returns how many are left.
int pair_up(double* xs, int count) {
    std::sort(xs, xs + count);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept > 0 && xs[kept - 1] == xs[i]) --kept;
        else xs[kept++] = xs[i];
    }
    return kept;
}

bool all_finite(const double* x, const double* y, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
    return true;
}

template <typename Span>
void scan(LibraryState& state, Contour* contours, int contourCount, double first, double last,
          double spacing, double yLow, double yHigh, double* xs, int capacity, bool groups,
          Span&& span) {
    // Lines below the visible part are passed over arithmetically; the hatch
    // groups repeat after one drawn and one left-out group.
    long long skip = 0;
    if (yLow > first) skip = static_cast<long long>(std::min(std::ceil((yLow - first) / spacing), 4.0e18));
    if (groups && skip > 0) {
        const long long period =
            static_cast<long long>(std::max(state.hatchMode, 1)) + std::max(state.hatchStep, 1);
        for (long long i = skip % period; i > 0; --i) advance_group(state);
    }
    const double end = std::min(last, yHigh);
    for (long long k = skip;; ++k) {
        const double line = first + static_cast<double>(k) * spacing;
        if (!(line <= end)) break;
        if (groups) advance_group(state);
        int count = 0;
        for (int c = 0; c < contourCount; ++c) {
            if (!collect(contours[c], line, xs, capacity, count)) {
                qqwarni(state, 26, count);
                return;
            }
        }
        const int kept = pair_up(xs, count);
        for (int i = 0; i + 1 < kept; i += 2) span(xs[i + 1], xs[i], line);
    }
}

}  // namespace

void qqscnfil(LibraryState& state, int n, const double* x, const double* y, double spacing,
              int* links, int capacity, double* intersections, SpanCallback callback,
              double yLow, double yHigh) {
    state.scanFillActive = 1;
    state.hatchDrawnCount = 0;
    state.hatchLeftCount = 0;
    state.hatchSkip = 0;
    if (n >= 2 && spacing > 1.0e-6 && std::isfinite(spacing) && all_finite(x, y, n)) {
        qqlstsrt(y, n, links);
        const double ymin = *std::min_element(y, y + n);
        const double ymax = *std::max_element(y, y + n);
        // Lines at multiples of the spacing, so that neighbouring polygons
        // hatched with the same spacing line up.
        const double first = spacing * std::trunc(ymin / spacing - 0.5);
        Contour contour{x, y, n, links};
        scan(state, &contour, 1, first, ymax + 0.5 * spacing, spacing, yLow, yHigh,
             intersections, capacity, uses_groups(state),
             [&](double x2, double x1, double line) {
                 const double xs[2] = {x2, x1};
                 const double ys[2] = {line, line};
                 callback(state, xs, ys);
             });
    }
    state.scanFillActive = 0;
}

void qqscnctr(LibraryState& state, const double* x, const double* y, const int* contourSizes,
              int contourCount, double spacing, int* links, int linkSize, int capacity,
              double* intersections) {
    if (contourCount < 1 || !(spacing > 1.0e-6) || !std::isfinite(spacing)) return;
    Contour* contours = static_cast<Contour*>(std::malloc(sizeof(Contour) * static_cast<size_t>(contourCount)));
    if (contours == nullptr) {
        qqwarn(state, 53);
        return;
    }
    long long offset = 0, linkOffset = 0;
    int used = 0;
    double ymin = 0.0, ymax = 0.0;
    bool any = false;
    for (int c = 0; c < contourCount; ++c) {
        const int size = contourSizes[c];
        if (size < 1 || linkOffset + size + 1 > linkSize) break;
        const double* cx = x + offset;
        const double* cy = y + offset;
        if (!all_finite(cx, cy, size)) {
            std::free(contours);
            return;
        }
        qqlstsrt(cy, size, links + linkOffset);
        contours[used++] = Contour{cx, cy, size, links + linkOffset};
        const double lo = *std::min_element(cy, cy + size);
        const double hi = *std::max_element(cy, cy + size);
        ymin = any ? std::min(ymin, lo) : lo;
        ymax = any ? std::max(ymax, hi) : hi;
        any = true;
        offset += size;
        linkOffset += size + 1;
    }
    state.scanFillActive = 1;
    if (any) {
        // Spans are drawn as they are (no origin, no flip inside qqttfdrw):
        // only the lines that can meet the clipping window are worked out.
        double low = -1.0e300, high = 1.0e300;
        if (state.axis.d3.planeActive != 1 && state.userTransform != 1 && state.circleClip != 1 &&
            state.yFlipOff == 1) {
            low = state.clipYMin - 2.0;
            high = state.clipYMax + 2.0;
        }
        scan(state, contours, used, ymin - 0.5 * spacing, ymax + 0.5 * spacing, spacing, low, high,
             intersections, capacity, false, [&](double x2, double x1, double line) {
                 qqxmv(state, x2, line);
                 qqxdrw(state, x1, line);
             });
    }
    state.scanFillActive = 0;
    std::free(contours);
}

void qqttfdrw(LibraryState& state, const double* x, const double* y, const int* contourSizes,
              int contourCount) {
    const uint8_t savedFlipOff = state.yFlipOff;
    state.yFlipOff = 1;
    int total = 0;
    for (int c = 0, start = 0; c < contourCount; ++c) {
        const int size = contourSizes[c];
        if (size < 1) break;
        qqxmv(state, x[start], y[start]);
        for (int i = 1; i < size; ++i) qqxdrw(state, x[start + i], y[start + i]);
        start += size;
        total += size;
    }
    if (state.filledGlyphs == 1 && contourCount > 0 && total > 0) {
        const int linkSize = total + 20 * contourCount + contourCount;
        const int capacity = 20;
        int* links = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(linkSize)));
        double* crossings = static_cast<double*>(std::malloc(sizeof(double) * capacity));
        if (links == nullptr || crossings == nullptr) {
            qqwarn(state, 53);
        } else {
            const double spacing = (state.deviceCode == 221 ? 0.39999 : 0.99999) * state.patternScale;
            qqscnctr(state, x, y, contourSizes, contourCount, spacing, links, linkSize, capacity,
                     crossings);
        }
        std::free(links);
        std::free(crossings);
    }
    qqflush(state);
    state.yFlipOff = savedFlipOff;
}

}  // namespace plotlib
