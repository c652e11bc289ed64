// Recording metafile contexts of the window layer: a context whose drawing
// calls are written as the records of a Windows metafile (WMF) or enhanced
// metafile (EMF) file instead of being drawn.
//
// Recorded on such a context: SelectObject of pens, brushes and fonts (each
// object gets its create record the first time the file needs it),
// DeleteObject of an object the file knows, MoveToEx, LineTo, Polyline,
// Polygon, FillRect (the rectangle filled with the brush and no outline),
// SetTextColor, SetBkMode, TextOutA, TextOutW, SetMapMode, SetWindowOrgEx,
// SetWindowExtEx (WMF), SaveDC, RestoreDC and IntersectClipRect.
// Coordinates of a WMF are 16-bit: values beyond are clamped. Other calls on the context do nothing.
//
// The records are written to the file as they come; the header is written
// again at close with the sizes and counts. A write error makes the close
// return null (the file is then incomplete), never a crash.
#pragma once

#include "platform/window/window.h"

namespace winlayer {

struct MetafileHandle;
using HMETAFILE = MetafileHandle*;
using HENHMETAFILE = MetafileHandle*;

constexpr int MM_ANISOTROPIC = 8;

// A WMF context writing the file `name`; null when the file cannot be made.
HDC CreateMetaFileA(const char* name);
// An EMF context writing the file `name` (the reference is the screen
// whatever `reference` says; `frame` in 0.01 mm, null: the picture's own
// bounds; `description` is the application name of the header).
HDC CreateEnhMetaFileA(HDC reference, const char* name, const RECT* frame, const char* description);
// Ends the records and the context; the handle stands for the file (null
// when the context was no such metafile or the file could not be written).
HMETAFILE CloseMetaFile(HDC hdc);
HENHMETAFILE CloseEnhMetaFile(HDC hdc);
// Frees a handle; the file stays on disk.
BOOL DeleteMetaFile(HMETAFILE metafile);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old);

// ---- hooks of the window layer's own calls (not for the library) ----
struct MetafileRecorder;
// The calls on a metafile context; each returns the value of the call.
BOOL metafileFillRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL metafileMoveTo(HDC hdc, int x, int y, POINT* old);
BOOL metafileLineTo(HDC hdc, int x, int y);
BOOL metafilePoly(HDC hdc, const POINT* points, int count, bool closed);
BOOL metafileText(HDC hdc, int x, int y, const uint16_t* text, int count, bool wide);
int metafileMapMode(HDC hdc, int mode);
// Calls that also change the context: recorded, then done as on any context.
void metafileSelected(HDC hdc, HGDIOBJ object);
void metafileState(HDC hdc, int what, int a, int b, int c, int d);
// An object is deleted: every open metafile that knows it records that.
void metafileObjectGoing(HGDIOBJ object);

// What metafileState records.
constexpr int kMetaSaveDc = 1;        // SaveDC
constexpr int kMetaRestoreDc = 2;     // RestoreDC(a)
constexpr int kMetaClipRect = 3;      // IntersectClipRect(a, b, c, d)
constexpr int kMetaTextColour = 5;    // SetTextColor(a)
constexpr int kMetaBkMode = 6;        // SetBkMode(a)

}  // namespace winlayer
