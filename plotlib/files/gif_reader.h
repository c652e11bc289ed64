// GIF reader: the first image of a GIF file, LZW codes of 3..12 bits,
// interlaced or not; into the read buffer (target 0) or drawn row by row on a
// device.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plotlib/core/state.h"

namespace plotlib {

// The reader's working record.
struct GifReadState {
    LibraryState* state = nullptr;
    std::FILE* file = nullptr;
    uint8_t input[512] = {};  // bytes of the file, read ahead
    int inputFill = 0, inputPos = 0;
    uint8_t codes[260] = {};  // sub-block bytes not yet taken as codes
    int codeBytes = 0, bitPosition = 0, codeWidth = 0;
    bool dataEnded = false;       // no more sub-blocks: a zero-length one or the end of the file
    bool terminatorRead = false;  // ... and it was the zero-length one
    uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
    int tableSize = 0;  // 0: the file has no colour table
    uint8_t* row = nullptr;  // 3 x imageWidth
    int rowFill = 0;         // pixels in `row`
    int imageWidth = 0, imageHeight = 0;
    bool interlaced = false;
    int pass = 0, currentRow = 0;
    bool imageFull = false;  // every row delivered; further pixels are dropped
    bool badIndex = false;   // an index beyond the colour table was met
    int target = 0, clipWidth = 0, clipHeight = 0, x = 0, y = 0;
};

// Status as ReaderStatus.
void qqrdgif(LibraryState& state, const char* fileName, int target, int clipWidth, int clipHeight, int x, int y,
             int& status);

// Next byte of the file, -1 at its end.
int qqgifbyt(GifReadState& g);
// A 16-bit value, low byte first; -1 at the end of the file.
int qqgifw16(GifReadState& g);
// Appends the next data sub-block to the code buffer; its length, 0 for a
// zero-length sub-block or the end of the file (which end the data).
int qqgifblk(GifReadState& g);
// Next code of the current width, -1 when the data have ended.
int qqgifcod(GifReadState& g);
// Decodes the image data (from the minimum code size on) into pixels;
// ReaderStatus.
int qqgiflzd(GifReadState& g);
// Appends the colour of one index to the row and delivers each full row.
void qqgifpix(GifReadState& g, int index);

}  // namespace plotlib
