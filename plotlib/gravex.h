// The public routines of the plotting library GRAVEX. Numbers are passed by
// value, texts as terminated strings; the programs reach these through the
// upper-case by-reference entries of plotlib/core/entries.h.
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

}  // namespace plotlib
