/*
 * Produces PostScript or EPS output. qqpshdr in mode 0 writes the document header, the prologue of
 * drawing procedures, the page translation and scale and an optional background, then opens a path
 * buffer in state.psPath. qqpsop gathers line points there as integer units and flushes them as
 * text through qqtxtbuf, using the u, d and p words that the prologue defines. qqpshdr in mode 1
 * flushes and frees that buffer and ends the page, adding a trailer for multi-page PostScript. The
 * header must come first, because without the buffer qqpsop ignores every point.
 */
#include "plotlib/files/ps_writer.h"

#include <cstdio>
#include <new>

#include "plotlib/core/library_version.h"
#include "plotlib/core/text_formats.h"
#include "plotlib/files/vector_writer.h"

namespace plotlib {

namespace {

// These are compared with state.deviceCode; kEps selects the EPSF header and leaves out both the
// trailer and erasepage.
constexpr int kEps = 503;
constexpr int kPscl = 502;
constexpr int kPs = 504;
// Points per PostScript unit of 1/20 mm.
constexpr double kPointsPerUnit = 0.1417322835;

// The prologue: the procedures every body fragment calls, the re-encoding
// procedure and the code vector of the accented characters (octal 177..272).
constexpr const char* kPrologue[] = {
    "/cm {0.1417322835 mul} def /rgb {255 div} def /lc 1 string def",
    "/u  { /y exch cm def /x exch cm def newpath  x y moveto } def",
    "/d  { /y exch cm def /x exch cm def x y lineto } def",
    "/p  { stroke } def",
    "/e { /b exch rgb def /g exch rgb def",
    " /r exch rgb def /v exch cm def /w exch cm def /y exch cm def",
    " /x exch cm def gsave r g b setrgbcolor newpath x y moveto",
    " w y lineto w v lineto x v lineto closepath fill grestore } def",
    "/f { /b exch rgb def /g exch rgb def",
    " /r exch rgb def r g b setrgbcolor } def",
    "/clp {/v exch cm def /w exch cm def /y exch cm def",
    " /x exch cm def newpath x y moveto",
    " w y lineto w v lineto x v lineto closepath clip } def",
    "/text { /c1 exch def /a exch def /y exch cm def /x exch cm def",
    " /Name exch def gsave x y moveto x y translate a rotate c1 0 gt",
    " { Name stringwidth 2 div neg exch 2 div neg exch rmoveto }",
    " {} ifelse Name show grestore } def /font { /h exch def",
    " /s exch def s findfont h scalefont setfont } def",
    "/font2 { /h2 exch def /h1 exch def /s exch def s findfont",
    " [h2 0 0 h1 0 0] makefont setfont } def",
    "/c { /a exch def /y exch cm def /x exch cm def /i exch def",
    " gsave x y moveto x y translate a rotate lc 0 i put lc",
    " stringwidth 2 div neg exch 2 div neg exch rmoveto lc show",
    " grestore } def",
    "/sec { /b exch rgb def /g exch rgb def /r exch rgb def",
    " /a2 exch def /a exch def /r2 exch cm def /r1 exch cm def",
    " /y exch cm def /x exch cm def gsave r g b setrgbcolor newpath",
    " x y r1 a a2 arc x y r2 a2 a arcn closepath fill grestore } def",
    "/tri { /y3 exch cm def /x3 exch cm def /y2 exch cm def",
    " /x2 exch cm def /y1 exch cm def /x1 exch cm def",
    " gsave newpath x1 y1 moveto",
    " x2 y2 lineto x3 y3 lineto closepath fill grestore } def",
    "/Reencsmalldict 12 dict def",
    "/ReEncodeSmall",
    "{ Reencsmalldict begin",
    "  /NewCodesAndNames exch def",
    "  /NewFontName exch def",
    "  /BaseFontName exch def",
    "  /BaseFontDict",
    "  BaseFontName findfont def",
    "  /NewFont BaseFontDict",
    "  maxlength dict def",
    "  BaseFontDict",
    "  { exch dup /FID ne",
    "    { dup /Encoding eq",
    "      { exch dup length array copy",
    "        NewFont 3 1 roll put",
    "      }",
    "      { exch NewFont 3 1 roll put",
    "      } ifelse",
    "      }",
    "      {pop pop} ifelse",
    "    } forall",
    "    NewFont",
    "    /FontName NewFontName put",
    "    NewCodesAndNames aload pop",
    "    NewCodesAndNames",
    "    length 2 idiv",
    "    { NewFont /Encoding get",
    "    3 1 roll put  } repeat",
    "    NewFontName NewFont",
    "    definefont pop end } def",
    " /GermanVec [ 8#177 /Adieresis",
    " 8#200 /Odieresis 8#201 /Udieresis 8#202 /adieresis",
    " 8#203 /odieresis 8#204 /udieresis 8#205 /germandbls",
    " 8#206 /Aring     8#207 /Oslash    8#210 /AE",
    " 8#211 /aring     8#212 /oslash    8#213 /ae",
    " 8#214 /Ntilde    8#215 /ntilde    8#216 /Ccedilla",
    " 8#217 /ccedilla  8#220 /Edieresis 8#221 /Idieresis",
    " 8#222 /edieresis 8#223 /idieresis 8#224 /Aacute",
    " 8#225 /Eacute    8#226 /Iacute    8#227 /Oacute",
    " 8#230 /Uacute    8#231 /aacute    8#232 /eacute",
    " 8#233 /iacute    8#234 /oacute    8#235 /uacute",
    " 8#236 /Agrave    8#237 /Egrave    8#240 /Igrave",
    " 8#241 /Ograve    8#242 /Ugrave    8#243 /agrave",
    " 8#244 /egrave    8#245 /igrave    8#246 /ograve",
    " 8#247 /ugrave      8#250 /Acircumflex 8#251 /Ecircumflex",
    " 8#252 /Icircumflex 8#253 /Ocircumflex 8#254 /Ucircumflex",
    " 8#255 /acircumflex 8#256 /ecircumflex 8#257 /icircumflex",
    " 8#260 /ocircumflex 8#261 /ucircumflex 8#262 /Atilde",
    " 8#263 /atilde 8#264 /Otilde 8#265 /otilde 8#266 /Yacute",
    " 8#267 /yacute 8#270 /ydieresis",
    " 8#271 /exclamdown 8#272 /questiondown ] def",
};

// A header value on its way to an integer: cut toward zero, kept within the
// int range (NaN gives 0).
int truncated(double v) {
    // NaN is the only value not equal to itself. For example, 589.19 gives 589 and -3.9 gives -3.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int>(v);
}

// A path coordinate in PostScript units: plus 0.5 cut toward zero. NaN and
// values beyond the int range cannot reach the conversion.
int32_t unit(double v) {
    // Adding 0.5 before cutting toward zero rounds positive values to the nearest unit: 12.5 gives
    // 13 and 12.4 gives 12. Negative values move up instead, so -1.7 gives -1.
    v += 0.5;
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return static_cast<int32_t>(v);
}

// Decimal digits of v; returns the count written (at most 11).
int put_int(char* out, int32_t v) {
    char digits[12];
    int n = 0;
    // Negating in unsigned arithmetic turns -2147483648 into 2147483648 without overflow; the
    // digits are gathered least significant first and then copied back in reverse.
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10u);
        u /= 10u;
    } while (u != 0u);
    int len = 0;
    if (v < 0) out[len++] = '-';
    while (n > 0) out[len++] = digits[--n];
    return len;
}

// Writes straight to the file, not through qqtxtbuf; the header is written this way and with
// fprintf.
void line(std::FILE* file, const char* text) {
    std::fputs(text, file);
    std::fputc('\n', file);
}

// Writes the buffered path as "X Y u X Y d ... p " and empties the buffer;
// its last point is kept for the next batch.
void flush_path(LibraryState& state, PsPathBuffer& path) {
    const int n = path.count;
    if (n <= 0) return;
    if (n == 1) {
        // A lone point draws nothing; it is only where the next path
        // begins (a full batch leaves its last point behind).
        path.lastX = path.x[0];
        path.lastY = path.y[0];
        path.count = 0;
        return;
    }
    int32_t* xs = path.x;
    int32_t* ys = path.y;
    // Two equal points are a dot: a short horizontal line of 4 units.
    int32_t dotX0 = xs[0], dotX1 = n > 1 ? xs[1] : 0;
    // For example, (100,50),(100,50) becomes "98 50 u 102 50 d p ".
    if (n == 2 && xs[0] == xs[1] && ys[0] == ys[1]) {
        dotX0 = xs[0] - 2;
        dotX1 = xs[1] + 2;
    }
    // Each point takes at most 2 * 11 + 4 characters.
    char text[PsPathBuffer::kCapacity * 26 + 4];
    int len = 0;
    // Points (10,20),(30,40) give "10 20 u 30 40 d p ": the first point moves, the rest draw, and
    // p strokes.
    for (int i = 0; i < n; ++i) {
        int32_t x = i == 0 ? dotX0 : (i == 1 ? dotX1 : xs[i]);
        len += put_int(text + len, x);
        text[len++] = ' ';
        len += put_int(text + len, ys[i]);
        text[len++] = ' ';
        text[len++] = i == 0 ? 'u' : 'd';
        text[len++] = ' ';
    }
    text[len++] = 'p';
    text[len++] = ' ';
    qqtxtbuf(state, text, len);
    // Kept so that a later lineto into an empty buffer starts from this point (qqpsop op 2).
    path.lastX = xs[n - 1];
    path.lastY = ys[n - 1];
    path.count = 0;
}

// Deleting a null psPath does nothing, so op 0 and op 999 may call this at any time.
void free_path(LibraryState& state) {
    delete state.psPath;
    state.psPath = nullptr;
}

}  // namespace

// Op 0 (re)creates the buffer, 2 adds a lineto point, 3 starts a new path at a point, 9 flushes
// and 999 flushes and frees; other ops are ignored. Without a buffer, which is also the case after
// a failed allocation, every op except 0 does nothing.
void qqpsop(LibraryState& state, double x, double y, int op) {
    if (op == 0) {
        free_path(state);
        state.psPath = new (std::nothrow) PsPathBuffer{};
        return;
    }
    PsPathBuffer* path = state.psPath;
    if (path == nullptr) return;
    // A point that is not a number has no place on the page: dropped.
    if ((op == 2 || op == 3) && (x != x || y != y)) return;
    switch (op) {
        case 2: {
            // An empty buffer is seeded with the last flushed point, so the line continues from
            // where the previous batch or path ended.
            if (path->count == 0) {
                path->x[0] = path->lastX;
                path->y[0] = path->lastY;
                path->count = 1;
            }
            const int32_t px = unit(x);
            const int32_t py = unit(y);
            const int n = path->count;
            // A repeated point adds nothing, except to a lone first point,
            // where the pair becomes a dot.
            if (n > 1 && path->x[n - 1] == px && path->y[n - 1] == py) return;
            path->x[n] = px;
            path->y[n] = py;
            path->count = n + 1;
            // A full buffer is written out, and the next batch restarts at this point, so the
            // drawn line has no gap.
            if (path->count == PsPathBuffer::kCapacity) {
                flush_path(state, *path);
                path->x[0] = px;
                path->y[0] = py;
                path->count = 1;
            }
            break;
        }
        case 3:
            // The current path is written out before the new start point replaces it.
            flush_path(state, *path);
            path->x[0] = unit(x);
            path->y[0] = unit(y);
            path->count = 1;
            break;
        case 9:
            flush_path(state, *path);
            break;
        case 999:
            flush_path(state, *path);
            free_path(state);
            break;
        default:
            break;
    }
}

// Mode 0 opens a document and mode 1 ends a page; any other mode does nothing.
void qqpshdr(LibraryState& state, std::FILE* file, int mode) {
    const int code = state.deviceCode;
    const bool eps = code == kEps;
    const bool single = state.psSinglePage != 0;

    if (mode == 1) {
        // Writes any pending path and frees the buffer before the page ends.
        qqpsop(state, 0.0, 0.0, 999);
        if (single) {
            qqtxtbuf(state, "showpage ", 9);
        } else {
            qqtxtbuf(state, "gsave showpage grestore ", 24);
        }
        // EPS and single-page output stop here, without a trailer.
        if (eps || single) return;
        qqtxtbuf(state, nullptr, -1);
        qqtxtbuf(state, "%%Trailer ", 10);
        qqtxtbuf(state, nullptr, -1);
        char pages[32];
        // "%%%%" prints "%%", and %8d pads the page count to eight characters.
        const int len = std::snprintf(pages, sizeof pages, "%%%%Pages: %8d ", state.pageCount);
        qqtxtbuf(state, pages, len);
        qqtxtbuf(state, nullptr, -1);
        qqtxtbuf(state, "%%EOF ", 6);
        return;
    }
    if (mode != 0) return;

    // The page count starts at 1 whether or not a file is given.
    state.pageCount = 1;
    if (file != nullptr) {
        const double w = state.pageWidthDev;
        const double h = state.pageHeightDev;
        const double s = state.deviceScale;
        const double scale = state.psScale;
        const bool portrait = h >= w;
        // Offsets are in PostScript units: a set offset is doubled, and the default is 150 by 200.
        const int ox = state.pageOffsetSet == 1 ? 2 * state.pageOffset.x : 150;
        const int oy = state.pageOffsetSet == 1 ? 2 * state.pageOffset.y : 200;
        const double across = portrait ? w : h;
        const double up = portrait ? h : w;
        // With the default offset, llx = 150 * 0.1417 = 21 and lly = 28. Across 4000 with both
        // scales 1 gives urx = (4000 + 150) * 0.1417 + 1 = 589.19, which truncates to 589.
        const int urx = truncated(kPointsPerUnit * (across * s * scale + ox) + 1.0);
        const int ury = truncated((oy + scale * s * up) * kPointsPerUnit + 1.0);
        const int llx = truncated(ox * kPointsPerUnit);
        const int lly = truncated(oy * kPointsPerUnit);

        line(file, eps ? "%!PS-Adobe-3.0 EPSF-3.0" : "%!PS-Adobe-2.0");
        std::fprintf(file, "%%%%BoundingBox:  %d %d %d %d\n", llx, lly, urx, ury);
        std::fprintf(file, "%%%%Creator: GRAVEX %4.1f %s\n", qqvers(), portrait ? "P" : "L");
        const char* date = qqdate();
        std::fprintf(file, "%%%%CreationDate: %s , ", date);
        std::fprintf(file, "%s\n", qqtime());
        if (!eps && !single) line(file, "%%Pages: (atend)");
        line(file, "%%EndComments");
        // A single page puts %%Page before the prologue and has no prolog section; multi-page
        // PostScript wraps the prologue in %%BeginProlog and %%EndProlog, then starts page 1 with
        // initgraphics.
        if (single) {
            line(file, "%%Page: 1 1");
            line(file, "2 setlinecap 2 setlinejoin");
        } else {
            line(file, "%%BeginProlog");
        }
        for (const char* text : kPrologue) line(file, text);
        if (!single && !eps) {
            line(file, "%%EndProlog");
            line(file, "%%Page: 1 1");
            line(file, "initgraphics");
        }
        // The translate uses cm, so it has to follow the prologue that defines it.
        if (state.pageOffsetSet == 1) {
            std::fprintf(file, "%5d cm %5d cm translate", 2 * state.pageOffset.x, 2 * state.pageOffset.y);
        } else {
            std::fputs("  150 cm   200 cm translate", file);
        }
        std::fprintf(file, "%10.6f%10.6f scale\n", scale, scale);
        // For EPS the translation and scale fall inside the prolog section, which is closed only
        // here.
        if (!single && eps) {
            line(file, "%%EndProlog");
            line(file, "%%Page: 1 1");
        }
        // For these devices, unless backgroundMode is 2, an e call fills a page-sized rectangle in
        // colour 0 0 0. In portrait its corners are (0, h*s) and (w*s, 0), each rounded by adding
        // 0.5.
        if ((code == kPscl || code == kEps || code == kPs) && state.backgroundMode != 2) {
            const int a = truncated(h * s + 0.5);
            const int b = truncated(w * s + 0.5);
            if (portrait) {
                std::fprintf(file, "0 %d %d 0 0 0 0 e \n", a, b);
            } else {
                std::fprintf(file, "0 0 %d %d 0 0 0 e \n", a, b);
            }
        } else if (!eps) {
            // Other non-EPS devices clear the page instead; EPS gets neither.
            line(file, "erasepage");
        }
        if (!single) line(file, "2 setlinecap 2 setlinejoin");
    }
    // Opens the path buffer even when no file is given, so qqpsop is ready to take points.
    qqpsop(state, 0.0, 0.0, 0);
}

}  // namespace plotlib
