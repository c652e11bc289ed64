// PDF writer (device 511): a PDF 1.3 document of content streams (deflated
// when the PDF mode asks for it), the 35 standard Type 1 fonts by name, RGB
// image XObjects, form XObjects and bookmarks, then the page tree, catalog,
// information dictionary, cross-reference table and trailer. The record
// hangs off LibraryState::driverRecords[kPdfState] and is kept between plots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// Object kinds of the object kind table.
enum PdfObjectKind : uint8_t {
    kPdfOther = 0,    // stream length, information, page tree, catalog
    kPdfContent = 1,  // content stream
    kPdfPage = 2,
    kPdfImage = 3,
    kPdfForm = 4,
    kPdfOutline = 5,
    kPdfFont = 10,  // 10 + j: font j of the font table
};

constexpr int kPdfFontCount = 35;
constexpr int kPdfStreamBufferSize = 300000;
constexpr size_t kPdfMemoryStep = 512000;
constexpr int kPdfBookmarkLevels = 5;

struct PdfBookmark {
    int level;
    int page;
    char* title;  // terminated, owned
};

struct PdfState {
    // Output: the open file, or the growing memory document.
    std::FILE* file;
    bool ownsFile;  // closed by operation 1 (the picture writer's file is its caller's)
    // A file of its own is written under a temporary name and renamed to the
    // document's host path at the finish (both owned, null otherwise).
    char* tempPath;
    char* finalPath;
    unsigned char* memory;
    size_t memoryCapacity, memoryLength;
    int memoryOverflow;
    int documentOpen;  // 1 between qqpdfopn and the finish
    // Byte offset of the output so far; object numbering and tables.
    int64_t offset;
    int nextObject;
    int capacity;
    int64_t* objectOffsets;
    uint8_t* objectKinds;
    // The current page: its first object, its content streams.
    int pageFirstObject;
    int pageStreamCount;
    int lastStream;
    int mediaWidth, mediaHeight;
    int page;
    int imageCount, formCount;
    // Stream state.
    int inStream;
    int streamKind;  // kPdfContent or kPdfImage (form XObjects are written whole)
    int64_t streamStart;
    unsigned char* streamBuffer;
    size_t streamCapacity, streamLength;
    int compressStream;
    // The image being written: its size and the bytes due and handed over.
    int imageWidth, imageHeight;
    int64_t imageBytesDue, imageBytes;
    // Options.
    int compress, memoryMode, rotate, textOnPage;
    uint8_t fontUsed[kPdfFontCount];  // 0 not used, 1 used, 2 written
    int fontObject[kPdfFontCount];    // object number of a written font
    // Path state: pen 2 drawing, 3 waiting for a move.
    int pathOpen, pen;
    float lastX, lastY;
    // Text object.
    int textOpen, fontIndex, fontSize, textScaling;
    int fill[3], stroke[3];
    double lineWidth;  // last width written with "w" (points)
    int imageMask;
    float clip[4];
    int clipActive;
    int bookmarkCount, bookmarkCapacity;
    PdfBookmark* bookmarks;
    // Failures that surface when the document is finished (writeFailed: the
    // errno of the first failed write).
    int writeFailed, tableFailed;
};

// The record of the state, or null before the first document.
PdfState* pdfStateOf(LibraryState& state);

// Opens the document: status 0, -1 the file cannot be opened, -2 no memory.
// pdfMode bit 0 compresses the streams, bit 1 keeps the document in memory.
void qqpdfopn(LibraryState& state, const char* fileName, int width, int height, int pdfMode,
              int rotate, int& status);
// The PDF writer's own operation codes (1 finish, 2 line to, 3 move to,
// 4 new page, 5 close and fill, 6 line width, 7 join, 8 cap, 9 miter limit,
// 10/11 image begin/end, 12 translate, 13 rotate, 14 image placement,
// 15 image mask, 16/17 clip corners, 18 clip); x, y in points.
void qqpdfop(LibraryState& state, double x, double y, int operation);
// Colour 0..255 per component; mode 0 stroke, 1 fill.
void qqpdfclr(LibraryState& state, int red, int green, int blue, int mode);
// Filled rectangle in points.
void qqpdfrct(LibraryState& state, double x, double y, double width, double height);
// One character of a PostScript font: internal code, text matrix (used when
// the angle is neither 0 nor 90), position in points, horizontal scaling,
// angle in degrees, font index 0..34, size in tenths of a point.
void qqpdftxt(LibraryState& state, int code, const double matrix[4], double x, double y, double widthFactor,
              int angle, int fontIndex, int size);
// Raw bytes into the current stream (image rows).
void qqpdfput(LibraryState& state, const char* text, int length);

// Sections: 1 content stream begin, 2 content stream end, 3 fonts used,
// 4 page object, 5 document end, 6 image begin (part 0) / image end (part 1).
void qqpdfsec(PdfState& pdf, int section, int part);
// -1 creates the object tables, -2 frees them; otherwise records the offset
// and kind of object `number` and writes "n 0 obj\n". 0 on success, -2 when
// the tables cannot grow.
int qqpdfobj(PdfState& pdf, int number, int kind);
// Appends bytes (length -1: a terminated text) to the current stream buffer,
// the file or the memory document.
void qqpdfwrt(PdfState& pdf, const char* bytes, int length);
// Writes the outline tree and returns the number of its root object.
int qqpdfout(PdfState& pdf);
// Bookmark at level 0..4 for the current page: status 0, 1 level outside
// 0..4, 2 a lower level has no entry yet, 3 or 4 no memory.
void qqpdfbmk(LibraryState& state, const char* title, int level, int& status);
// Wraps a content fragment as a form XObject and places it: box[4] the
// bounding box (integers), place[3] x, y and the uniform scale.
void qqpdfxob(LibraryState& state, const char* fragment, int length, const int box[4], const double place[3],
              int compress, int rotate, int& status);
// Copies the memory document into buffer and frees it. size 0: status is the
// document size; otherwise status 0, -1 incomplete, -2 none, -3 too small.
void qqpdfcpy(LibraryState& state, char* buffer, int64_t size, int64_t& status);
// Frees the record and its memory document.
void qqpdffre(LibraryState& state);

// Prepares a PdfState for a one-page document on a file the caller opened
// and closes (the picture writer): options, media box, object tables.
// Returns 0, or -2 when the tables cannot be allocated.
int qqpdfini(PdfState& pdf, std::FILE* file, int width, int height, int compress, int rotate);
// Releases what qqpdfini or a document left in a PdfState (not the file).
void qqpdfrel(PdfState& pdf);

// Callers' conversions from page units (the device layer's rule: y from the
// bottom on an upright page, x and y exchanged on a landscape one).
void qqpdfpnt(const LibraryState& state, double x, double y, double& px, double& py);
// Filled rectangle between two page points in the colour (r, g, b); the fill
// colour of the plot is set again afterwards.
void qqpdffrc(LibraryState& state, double x1, double y1, double x2, double y2, int red, int green, int blue);
// Filled polygon of n page points (even-odd rule) in the current colour.
void qqpdfply(LibraryState& state, const double* xs, const double* ys, int n);

// The base font name of font j (0..34).
const char* qqpdffnt(int index);

}  // namespace plotlib
