// The library's one state record. Each family of routines owns its own block
// of fields below; a block is added by the family that uses it, in the place
// its comment names, so that the record reads in the order of the library.
#pragma once

#include <cstdint>
#include <cstdio>

namespace plotlib {

// An index 0..255 into the current colour table, or, with 1 in the top byte,
// an explicit colour packed 0x01BBGGRR (red in the lowest byte).
using ColourValue = int32_t;

struct DriverState;       // screen and raster driver record (raster/driver_state.h)

// Slots of LibraryState::driverRecords, in their order.
enum DriverRecordSlot {
    kPdfState = 0,
    kWmfState,
    kPolySortBuffer,
    kDriverState,
    kUnusedSlot,
    kPolyCellStore,
    kImageReadBuffer,
    kTrueTypeState,
    kFitsState,
    kPlyCollector,
    kDriverRecordCount
};

struct LibraryState {
    // ---- core: levels, device, page, window, warnings, files ----
    int level;
    int deviceCode;
    int vectorCount;
    int pageWidthDev, pageHeightDev;
    uint8_t yFlipOff;
    uint8_t protocolMode;
    int windowX, windowY, windowWidth, windowHeight;
    int windowPlacement;
    int waitDelay;
    int userWindowX, userWindowY, userWindowWidth, userWindowHeight;
    uint8_t waitMode, yFlipOn, waitKey, deviceChosen;
    int finished;
    int windowNumber;
    double deviceScale;
    double unitScale;
    double pageWidth, pageHeight;
    double epsilon;
    double degToRad;
    double piValue;
    int colourDepth;
    char fileFormat[5];
    char pageFormat[5];
    int warningCount;
    int warningUnit;
    int nanCount;
    uint8_t errorFileMode, warningsOn, errorFileNameSet, errorFileOpen, windowMode;
    char errorFileName[257];
    char errorText[81];
    char routineName[9];
    int checkMode;
    ColourValue currentColour;
    int colourTableKind;
    int32_t colourTable[256];
    std::FILE* errorFile;
    std::FILE* plotFile;
    std::FILE* errorFileKept;
    char* recordBuffer;
    uint8_t plotFileNameSet;
    int recordLength;
    int recordFill;
    uint8_t fileExistsMode, versionSeparator, versionZeroFill, versionDigits;
    char plotFileName[257];
    char userPlotFileName[257];
    void* driverRecords[kDriverRecordCount];
    // Scale factors read by the symbol routines and by the z-buffer and
    // image routines.
    double symbolScale;
    double imageScale;
    // Library data directory: 1 once a user directory was given.
    uint8_t userLibraryDirSet;
    // Map files: kind 4 rivers; user map 0 none, 1 binary, 2 text.
    int mapKind;
    uint8_t userMapMode;
    char userMapFile[257];
    // Page flags no routine of this library changes.
    uint8_t pageScaleLimit;
    uint8_t pageRotation;
    // Settings read only by the file writers.
    int rasterExportSize;
    int rasterExportQuality;
    int rasterExportMode;
    int rasterExportFlagA;
    int rasterExportFlagB;
    int pdfCompression;
    int pdfOption;
    double psScale;
    int16_t psOption;
    int cgmVersion;
    uint8_t cgmFlagA;
    uint8_t cgmFlagB;

    // ---- device selection and page parameters, opening, defaults ----
    // Text justification (0 left/top, 1 centre/middle, 2 right/bottom) and
    // filled TrueType characters.
    int textJustH, textJustV;
    uint8_t filledGlyphs;
    // Plot scale; with unitScale it scales the page limits (1.0 in this library).
    double plotScale = 1.0;
    // Page background: the setting (4 automatic, creation value), the mode of
    // the current plot (2 white, 0 the device's dark default) and the mode of
    // the first plot (-1 until the first grvini).
    uint8_t backgroundSetting = 4;
    int backgroundMode;
    int firstBackground = -1;
    // CGM words swapped to big-endian order; font system of winfnt.
    uint8_t swapBytes;
    int fontSystem;
    // Default size and place of an axis system, in page units.
    int axisLengthX, axisLengthY, axisPosX, axisPosY;
    int axisDefaultsSet;
    // Counter that follows nanCount (read by the axis routines).
    int nanCountAxes;
    // NaN check of the text routines: -1 after grvini.
    int nanCheck;
    // Page origin offsets, added to every point (0 after grvini).
    int originX, originY;
    double originShift;
    // Pending work that grvfin finishes: depth-sorted polygons, z-buffer,
    // image mode, off-screen buffer nesting, PLY collection.
    int depthSortActive, zBufferActive, imageModeActive, plyOutput;
    int offscreenDepth;
    // Attribute cycle of the curves, reset by qqtrfrst.
    int cycleIndex, cycleCounter, legendPending, symbolNumber;
    // Popup window flag read by the screen page set-up.
    uint8_t popupWindow;
    // Colour mode of the raster page: 0 indexed, 1 true colour, 2 black and
    // white (PPM always opens a true-colour page).
    int rasterColourMode;
    // What each screen window 1..8 keeps from its opening.
    struct WindowPage {
        double deviceScale;
        int16_t x, y, width, height;
        int pageWidthDev, pageHeightDev;
    } windowPages[8];

    // ---- device dispatch and text plot formats ----
    // 1 while the polyline flush runs: colour changes then do not flush.
    uint8_t noFlushOnColour;
    // Last operation written to the GRAMET file (0 none, 2 draw, 3 move).
    int grametLastOp;
    // Last point of the OpenGL screen device and of the Java source.
    double glLastX, glLastY;
    int javaLastX, javaLastY;
    // Current line width in device units (metafile pens; creation value 1).
    int lineWidthDev;
    // Screen-driver option code 0 or 1 last set (creation value 0).
    int driverOption;

    // ---- closing and the end-of-run protocol ----

    // ---- drawing: polyline buffer, line settings (later) ----
};

// Slot table of the thread records. op 0 get or create (count 1 found, 0
// created), 1 free this thread's record, 2 enter multi-thread mode with
// `count` slots, 3 leave it, 4 record of slot number `count`.
LibraryState* qqstslot(int op, int& count);
// The calling thread's record, or null before its first entry call.
LibraryState* qqthrst();
// op 0 enters, any other op leaves the library lock (multi-thread mode only).
int qqlock(int op);
// Entry check: the record when min <= level <= max, else warning 3 and null.
LibraryState* qqlevel(int min, int max, const char* name);
// Entry check of routines that act at every level (warning 3 outside 1..3).
LibraryState& qqlvany(const char* name);
// 0 when min <= value and (max < min or value <= max), else warning 2 and 1.
int qqrange(int value, int min, int max);

}  // namespace plotlib
