// The public routines of the plotting library GRAVEX. Numbers are passed by
// value, texts as terminated strings; the programs reach these through the
// upper-case by-reference entries of plotlib/life/entries.h.
#pragma once

namespace plotlib {

// ---- warnings and checks ----

// Switches warnings (WARN), range checks (CHEC), the end-of-run protocol
// (PROT, also FILE) or all three (ALL) OFF or ON; acts at every level.
void errmod(const char* item, const char* mode);

// ---- device selection and page parameters ----

// Output device and file format by keyword (level 0).
void metafl(const char* keyword);
// Page format by keyword; portrait when the fourth character is P (level 0).
void setpag(const char* keyword);
// Name of the plot file of the following plots (level 0).
void setfil(const char* name);
// Screen size in pixels.
void getscr(int& width, int& height);
// Position and size of the plot window in pixels.
void window(int x, int y, int width, int height);
// What happens to an existing plot file: COUN, DELE, BREA, VERS.
void filmod(const char* keyword);
// Key that ends the page wait: NONE, RETU, ESCA.
void winkey(const char* keyword);
// Wait mode at the page end: FULL, NOER, NONE, NOHO, DELA, NOMB.
void winmod(const char* keyword);
// Delay of the DELA wait mode: DELA in seconds, MDEL in milliseconds.
void winopt(int value, const char* keyword);
// Text justification: LEFT, CENT, RIGH, TOP, MIDD, BOTT.
void txtjus(const char* keyword);
// TrueType characters are drawn filled.
void shdcha();
// Fills the whole page with a colour (levels 1..3).
void pagfll(int colour);

// ---- opening and closing a plot ----

// Opens the plot on the chosen device (level 0 to 1).
void grvini();
// Clears the page (levels 1..3).
void erase();
// Ends the plot and writes the end-of-run protocol (levels 1..3 to 0).
void grvfin();

// ---- device dispatch ----

// Hands the buffered polyline to the device and lets the screen window
// process its pending messages (levels 0..3).
void sendbf();
// Lets the screen window process its pending messages (levels 0..3).
void winupd();

// ---- drawing and text (placeholders until their routines exist) ----

// Current colour by name (levels 1..3).
void color(const char* keyword);
// The simplex stroke font for the following texts (levels 1..3).
void simplx();
// Draws a text at the plot position (x, y) (levels 1..3).
void messag(const char* text, int x, int y);
// A Windows font for the following texts (levels 1..3).
void winfnt(const char* name);
// A straight line between two plot positions (levels 1..3).
void line(int x1, int y1, int x2, int y2);
// Character height in plot units (levels 1..3).
void height(int n);
// Writes the picture of the page as a PNG file (levels 1..3).
void rpng(const char* name);
// The same as TIFF, PPM, BMP and GIF files.
void rtiff(const char* name);
void rppm(const char* name);
void rbmp(const char* name);
void rgif(const char* name);
// The same in the format of a keyword: "TIFF", "IMAG", "PDF", "PNG", "PPM",
// "BMP", "GIF" or "PS".
void expimg(const char* name, const char* format);
// Line pattern of n dash lengths (plot units), first element drawn.
void myline(const int* lengths, int n);
// Line width in plot units (levels 1..3).
void linwid(int n);
// Loads a predefined colour table by keyword (levels 1..3).
void setvlt(const char* keyword);
// Text angle in degrees.
void angle(int degrees);
// The default stroke font (levels 1..3).
void grvalf();
// The complex stroke font (levels 1..3).
void complx();
// Length of a text in plot units (levels 1..3; 0 outside them).
int nlmess(const char* text);
// Warnings and the protocol go to the error file of window mode (level 0).
void winini();
// X11 fonts: always refused (warning 154).
void X11FNT(const char* name);
// BDF bitmap font of the family COMP, SIMP or HELV for the raster page and
// the screen window.
void BMPFNT(const char* family);
// Image mode: direct access to the pixels of the page (levels 1..3).
// Pixel arrays hold one colour index per pixel, rows one after the other.
void imgini();
void imgfin();
// Writes one pixel in a colour (index, or explicit 0x01BBGGRR), a rectangle
// of width x height pixels, or n pixels of row y.
void wpixel(int x, int y, int colour);
void wpixls(const unsigned char* pixels, int x, int y, int width, int height);
void wpxrow(const unsigned char* pixels, int x, int y, int n);
// Reads one pixel, a rectangle or n pixels of row y (all inside the page).
void rpixel(int x, int y, int& colour);
void rpixls(unsigned char* pixels, int x, int y, int width, int height);
void rpxrow(unsigned char* pixels, int x, int y, int n);
// Saves the page as a bitmap file, or loads one onto it.
void rimage(const char* name);
void wimage(const char* name);
// Loads a BMP, GIF, PNG or TIFF picture into a 16-bit array of nmax
// elements (levels 0..3): mode -1 red, green, blue bytes packed two to an
// element, 0 three planes, 1..3 one component; nmax 0 only returns the size
// needed. Returns the elements needed, 0 on failure.
int ldimg(const char* name, short* array, int nmax, int mode);
// Places a picture, GRAMET or CGM file on the page, framed (levels 1..3).
void incfil(const char* name);
// Draws a TIFF file of the library's own TIFF writer (levels 1..3).
void wtiff(const char* name);
// Draws a BMP, GIF, PNG or TIFF picture onto the current map (levels 2..3):
// pixel column c, row r lies at x = a5 + a1 c + a3 r, y = a6 + a2 c + a4 r
// in map coordinates (the six numbers of a world file, in its order).
void mapimg(const char* name, double a1, double a2, double a3, double a4, double a5, double a6);
// Paints a picture onto the plane of grfini, one device pixel per picture
// pixel, on the screen or a raster page (levels 1..3).
void grfimg(const char* name);

// ---- line styles, widths and colours ----

// Predefined line style 0..7 (levels 1..3); solid ... dashl are styles 0..7.
void lintyp(int n);
void solid();
void dot();
void dash();
void chndsh();
void chndot();
void dashm();
void dotl();
void dashl();
// Miter limit of wide lines, at least 1 (levels 1..3).
void lnmlt(double x);
// Current colour by red, green and blue components 0..1 (levels 1..3).
void setrgb(double r, double g, double b);
// The first n entries of the colour table from components 0..1 (levels 0..3).
void myvlt(const double* r, const double* g, const double* b, int n);
// Draws the border of the page (levels 1..3).
void pagera();

// ---- fills, plot coordinates and callbacks ----

// Polygon of n page points (y through the page flip): outline and fill in
// the current pattern (levels 1..3).
void areaf(const int* nx, const int* ny, int n);
// Starts a polyline at the page point (x, y), y upwards under the page
// flip; no origin, no dashes (levels 1..3).
void xmove(double x, double y);
// Draws to the page point (x, y) like xmove (levels 1..3).
void xdraw(double x, double y);
// The program's map projection: it gets the addresses of x and y and
// returns page offsets from the axis origin (keyword MYPR; levels 0..3).
void setcbk(void (*callback)(double*, double*), const char* keyword);
// The program's pie callback (levels 1..3).
void piecbk(void (*callback)());
// The window callback: SIZE stores it, NOSI clears it (levels 1..3).
void wincbk(void (*callback)(), const char* keyword);
// Reflection coefficient (u, v) of the normalised impedance x + iy for the
// Smith chart (levels 1..3).
void getrco(double x, double y, double& u, double& v);

// ---- PostScript and TrueType fonts ----

// One of the 35 standard PostScript fonts for the texts on PostScript,
// EPS, PDF, SVG and IPE (levels 1..3).
void psfont(const char* name);
// A TrueType font file for the texts on every device (acts at every level).
void tffont(const char* fileName);

// ---- shielded regions ----

// Automatic shielding of an object kind (MESS, SYMB, BARS, PIE, LEGE):
// ON, OFF, VIS, NOVI, DELE, RESE (levels 1..3).
void shield(const char* kind, const char* action);
// Shielded rectangle with the upper-left corner (nx, ny), nw x nh page
// units, framed (levels 1..3).
void shlrec(int nx, int ny, int nw, int nh);
// Shielded rectangle turned by xang degrees about its corner (levels 1..3).
void shlrct(int nx, int ny, int nw, int nh, double xang);
// Removes the n user regions stored last (levels 1..3).
void shlres(int n);
// Sorts xarray of n elements, A(scending) or D(escending), and permutes
// yarray with it (levels 0..3).
void sortr2(double* xarray, double* yarray, int n, const char* order);

// ---- FITS files ----

// Opens a FITS file for reading (an open one is closed first): 0, -1 open
// error, -2 no memory, -3 no BITPIX, -4 no NAXIS, -5 a NAXISn missing. The
// file stays open also when its header is faulty (acts at every level).
int fitsopn(const char* fileName);
// Closes the FITS file.
void fitscls();
// Value of a keyword of the current unit's header as an integer (logicals
// 1 and 0), as a double, or its type code 0..9; -1 (-1.0) when not found or
// not of that type.
int fitsval(const char* keyword);
double fitsflt(const char* keyword);
int fitstyp(const char* keyword);
// The string value of a keyword into buffer (size bytes with the terminator).
void fitsstr(const char* keyword, char* buffer, int size);
// Reads the current unit's data unchanged (big-endian, unscaled) into array
// of size bytes: the bytes of the data; size 0 only asks for their number;
// -1 array too small, -2 read error, -3 no file.
int fitsimg(unsigned char* array, int size);
// Makes unit n (1 the primary one) the current one: its type 0 primary,
// 1 IMAGE, 2 TABLE, 3 BINTABLE, or a negative status.
int fitshdu(int n);

// ---- axes: axis system ----

// 2-D axis system: X begin, end, first label, label step and the same for
// Y (level 1; opens level 2).
void graf(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
          double ystep);
// Ends the axis system (levels 1..3; leaves level 1).
void endgrf();
// Normalised impedance (r, x) of the Smith-chart reflection coefficient
// gr + i gi (levels 1..3).
void getico(double gr, double gi, double& r, double& x);

// ---- axes: maps ----

// Map projection by keyword: CYLI, MERC, EXAC, CORR, UTM, OBLI, EQUA, MOLL,
// AITO, HAMM, WINK, SANS, ELLI, CONF, ALBE, POLY, CONI, GNOM, ORTH, STER,
// AZIM, LAMB, MYPR (level 1).
void projct(const char* keyword);
// Map axis system: longitude begin, end, first label, step; latitude
// likewise, in degrees (level 1 to 2).
void grafmp(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep);
// A further map X axis at page row y (flip 1: ticks, labels and name above)
// or map Y axis at page column x (flip 1: to the left) (levels 2..3).
void xaxmap(double a, double b, double or_, double step, const char* name, int flip, int y);
void yaxmap(double a, double b, double or_, double step, const char* name, int flip, int x);

// ---- axes: axis drawing, labels, calendar ----

// Character height of axis names, 1..10000 plot units (acts at every level).
void hname(int h);
// Date of day number n counted from the base date (levels 0..3); without a
// base date warning 111 and the outputs stay as they were.
void trfdat(int n, int& day, int& month, int& year);
// Day number of a date counted from the base date (levels 0..3); 0 after
// warning 2 (invalid date) or 105 (no base date).
int incdat(int day, int month, int year);
// Weekday of a date, 1 Monday .. 7 Sunday; 0 after warning 2 (levels 0..3).
int nwkday(int day, int month, int year);

// ---- axes: 3-D axis system ----

// Opens a 3-D axis system (level 1 to 3): per axis x, y, z the minimum,
// maximum, first label and label step; draws the axes unless they are off.
void graf3d(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor,
            double ystep, double za, double ze, double zor, double zstep);
// Opens an axis plane through the box corners P1, P2, P3 (box coordinates,
// level 3 to 1): 2-D drawing then lands on that face of the box.
void grfini(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
            double z3);
// Closes the axis plane (back to level 3).
void grffin();

// ---- axes: curves ----

// Curve of n points (x, y) in the open axis system, in the current curve
// mode, with the attributes of the curve cycle (levels 2..3).
void curve(const double* x, const double* y, int n);
// Bar width: above 0 a fraction of the first point spacing, else minus the
// width in plot units (acts at every level).
void barwth(double width);
// Spline degree 2..10 and number of pieces 5..30000 (acts at every level).
void splmod(int degree, int points);
// Curve of n points (longitude x, latitude y, degrees) in the open map axis
// system, each segment following the projection (levels 2..3).
void curvmp(const double* x, const double* y, int n);

// ---- axes: z-buffer, lighting ----

// Begins the z-buffer of the 3-D routines (levels 1..3): 0 begun, 1 refused
// or failed.
int zbfini();
// Ends the z-buffer (levels 1..3).
void zbffin();
// Lighting of shaded surfaces OFF or ON (levels 1..3).
void light(const char* keyword);
// Light n (1..8) OFF or ON.
void litmod(int n, const char* keyword);
// Position of light n: ABS (box coordinates), USER (user coordinates) or
// ANGL (azimuth and elevation in degrees, distance) (levels 1..3).
void litpos(int n, double x, double y, double z, const char* keyword);
// AMBI, DIFF or SPEC colour of light n (all three components), or its CONS,
// LINE or QUAD attenuation (levels 1..3).
void litopt(int n, double value, const char* keyword);
// AMBI, DIFF or SPEC colour of light n by components (levels 1..3).
void litop3(int n, double red, double green, double blue, const char* keyword);
// AMBI, DIFF or SPEC colour of the front material, or the EXPO exponent
// (levels 1..3).
void matopt(double value, const char* keyword);
// AMBI, DIFF or SPEC colour of the material by components (levels 1..3).
void matop3(double red, double green, double blue, const char* keyword);

// ---- axes: triangulation and PLY export ----

// Delaunay triangulation of n points (xray, yray; only read): triangle t
// consists of the points i1ray[t], i2ray[t], i3ray[t], numbered from 1.
// nmax is the room of the three triangle arrays and must be at least 2n + 1.
// Returns the number of triangles, 0 after a warning (levels 0..3).
int triang(const double* xray, const double* yray, int n, int* i1ray, int* i2ray, int* i3ray, int nmax);
// Ends the PLY collection and writes it as an ASCII PLY file of that name
// with the object name in its header (levels 1..3).
void plyfin(const char* fileName, const char* objectName);

}  // namespace plotlib
