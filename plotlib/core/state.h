// The library's one state record. Each family of routines owns its own block
// of fields below; a block is added by the family that uses it, in the place
// its comment names, so that the record reads in the order of the library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace plotlib {

// An index 0..255 into the current colour table, or, with 1 in the top byte,
// an explicit colour packed 0x01BBGGRR (red in the lowest byte).
using ColourValue = int32_t;

struct DriverState;       // screen and raster driver record (raster/driver_state.h)
template <typename T>
struct VecPathBuffer;    // path of a vector writer (files/vector_writer.h)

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
    // The plot file is written under a temporary name (plotFileTemp) and
    // renamed to its host path (plotFileHost) when the plot is complete;
    // outputFault keeps the errno of the last output file that could not be
    // written whole (core/output_file.h), 0 when none.
    std::string plotFileTemp, plotFileHost;
    int outputFault;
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
    // Settings read only by the file writers. Picture export: BMP pixels per
    // metre, TIFF resolution and its unit (2 inch), transparency chunks of
    // PNG and GIF, and a rectangle of the page to export instead of all of it.
    int bmpResolution;
    int tiffResolution;
    int tiffResolutionUnit;
    int pngTransparency;
    int gifTransparency;
    int exportRegionSet;
    int exportRegion[4];
    // Page size of the PostScript and PDF pictures (0.1 mm) when set.
    uint8_t pageSizeSet;
    int pageSizeUser[2];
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
    // 1 once the page set-up has stored the default axis lengths and origin
    // (axis.defaultAxisLength, axis.defaultOriginX/Y).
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
    // Image mode: pixel arrays of one index (0) or three bytes red, green,
    // blue (1) per pixel; the placement of an included picture on PostScript
    // and PDF (box x, y, width, height in device units) and its pixel size,
    // exchanged with the page's while image mode has its own raster page.
    int pixelFormat;
    int includePlacement;
    int includeBox[4];
    int includeSizeSwap;
    int includeImageSize[2];
    // Picture and plot-file inclusion: placement box (device units) instead
    // of the whole page, fit mode (0 own size, 1 the box, 2 the page), crop
    // window (picture pixels), colours of metafiles ignored, and the place of
    // wtiff's picture. No routine changes them from their defaults.
    int includeBoxSet;
    int includeBoxUser[4];
    int includeFitMode;
    int includeCropSet;
    int includeCrop[4];
    int colourImportOff;
    int wtiffPosition[2];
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
    // Polyline pipeline: pen, the 100-point buffer, the dash position.
    double currentX, currentY;
    int pointCount;
    double pointX[100], pointY[100];
    double dashRemaining;
    int penUp;
    int dashIndex;
    int dashColourIndex;
    int moveDeferred;
    // Distance by which lines are drawn parallel to their path (0 none).
    double lineOffset;
    // 1: points go through userMatrix (the 3-D axis plane is
    // axis.d3.planeActive).
    int userTransform;
    double userMatrix[6];
    // 1: segments go to the hidden-line horizons.
    int hiddenLineMode;
    // Clipping window in page coordinates, or a circle when circleClip is 1.
    int clipXMin, clipYMin, clipXMax, clipYMax;
    int circleClip;
    double clipCentreX, clipCentreY, clipRadius;
    int circleCrossing;
    // Line styles and widths: dash pattern 1..10 elements (1 = solid) in
    // page units, dash colours, width (negative: the device draws it).
    int lineStyle;
    int dashCount;
    int dashLength[10];
    int dashColourCount;
    ColourValue dashColour[10];
    int lineWidth;
    int joinStyle, capStyle;
    double miterLimit;
    // Colour keywords: table indexes of FORE and BACK, and the colours of
    // WHIT RED GREE YELL BLUE ORAN CYAN MAGE BLAC.
    int foregroundColour, backgroundColour;
    ColourValue keywordColours[9];
    // 1: the next setvlt keeps the table myvlt loaded before grvini.
    uint8_t keepUserTable;
    // 1: devices that can draw wide lines get the width directly.
    uint8_t nativeWidths = 1;
    // Colour cycle of the curves (entries 1..30 used).
    ColourValue curveColours[31];

    // ---- fills, hatching, plot coordinates, arcs, symbols and frames ----
    // Hatch pattern: the number last selected (16 solid), its angle, cross
    // switch, type (0 none, 1 lines, 2..4 dot modes, 5..7 dashed lines),
    // density digit and spacing in page units; the scan filler's groups.
    int fillPattern, hatchAngle, crossHatch, patternType, patternDensity;
    double hatchSpacing;
    int hatchMode, hatchStep;
    double patternScale;
    // Rotation of the polygon during one hatch pass (0 none) and its sine
    // and cosine; hatchSkip is set by the scan filler while lines are left out.
    int hatchRotation;
    double hatchSin, hatchCos;
    int hatchSkip;
    // Drawn and left-out scan lines of the current hatch group.
    int hatchDrawnCount, hatchLeftCount;
    // 1 while a scan fill runs.
    int scanFillActive;
    // areaf draws its outline; off-screen fills; device polygon fills.
    int outlineOn;
    int offscreenFill, offscreenLevel;
    uint8_t nativeFills;
    // 1 after piecbk; arc length per polygon segment of the arcs.
    int pieCallbackSet;
    double arcStep;
    // Frame colour (-1 the current one), symbol size in page units and
    // symbol rotation in degrees.
    int frameColour;
    int symbolSize;
    double symbolAngle;
    // Clipping window kept while qqclpwin narrows it to the plotting area.
    int savedClip[4];
    // deviceCode replaced by the raster page while the off-screen buffer is
    // open on a screen device (0 none).
    int offscreenDevice;
    // The current axis system and its settings (axes/axis_system.h). The
    // per-axis arrays hold the X, Y and Z axis in this order.
    struct AxisSystem {
        // Per-axis settings.
        int axisLength[3];
        int defaultAxisLength[2];
        int axisLineOn[3];
        int ticksPerLabel[3];
        int labelType[3];
        int logScale[3];
        int logLabelForm[3];
        int powerLabelCentring[3];
        int labelDigits[3];
        int autoDigits[3];
        int tickPosition[3];
        int labelPosition[3];
        int labelOrientation[3];
        int labelJustification[3];
        int labelSelection[3];
        int labelDistance[3];
        int nameDistance[3];
        int nameJustification[3];
        int valueKind[3];
        int dateOrder[3];
        int dateLanguage[3];
        int dateMonthForm[3];
        int dateDayForm[3];
        int dateYearForm[3];
        int dateMajorClass[3];
        int dateUpperCase[3];
        int dateSeparator[3];
        int dateMinorClass[3];
        int minorTickLength;
        int majorTickLength;
        int userLabelJustify;
        int yTextUpward;
        int logStepDecades;
        int timeColons;
        int nameHeight;
        int userLabelCount[3];
        char userLabels[3][50][33];
        char axisName[3][133];
        // Axis-system state and settings. axisKind: 0 cartesian, 1 polar,
        // 2 map, 3 three-dimensional, 4 Smith chart.
        int axisKind;
        int colourBarPending;
        int crossedAxes;
        int smithInverted;
        int axesSuppressed;
        int secondaryAxesOff;
        int frameThickness;
        int centring;
        int axisOriginX, axisOriginY;
        int crossingX, crossingY;
        int defaultOriginX, defaultOriginY;
        int crossingGiven;
        int titleBelow;
        int titleHeight;
        int timeLabelForm;
        char titleLines[4][133];
        double xBegin, xEnd, xFirstLabel, xStep;
        double yBegin, yEnd, yFirstLabel, yStep;
        double zBegin, zEnd, zFirstLabel, zStep;
        double xMinValue, xMaxValue;
        double yMinValue, yMaxValue;
        ColourValue backgroundColour;
        ColourValue partColours[3][4];
        int sideLevel[4];
        int titleDistance;
        int clipMargin;
        int activeClipMargin;
        int autoScale[3];
        double dataMin[3], dataMax[3];
        double xFactor, yFactor;
        double plotOriginX, plotOriginY;
        int savedClipRect[4];
        int sideLine, sideTicks, sideLabels;
        int flushAtEnd;
        char sideName[133];
        int colourBarSpace[3];
        int colourBarPosition;
        int polarQuadrant;
        int polarClockwise;
        int nonPositiveLog;
        double nonPositiveLogValue;
        int axisEndX, axisTopY;

        // map projections
        // Cone constants of the conic projections (derived once per map and
        // cached while coneState is 1 or 2): CONF/CONI, ALBE and CONF with
        // two parallels; the radius terms of CONI, ALBE and CONF; the mean
        // polar distance of the two standard parallels (radians).
        double coneFactor;
        double areaFactor;
        double conformalFactor;
        double equidistantRadius;
        double areaRadius;
        double conformalRadius;
        double midDistance;
        // 0 none, 1..6 cylindrical, 10..15 world, 20..23 conical, 30..34
        // azimuthal, 100 the program's own projection.
        int projectionCode;
        // 0 cone constants still to derive, 1 for one standard parallel, 2
        // for two, -1 parallels given by the program (latitudes then).
        int coneState;
        // 1: polar distances are measured from the south pole.
        int southCone;
        // 1: map lines are not clipped at angularRadius.
        int radiusClipOff;
        // Largest angular distance an azimuthal hemisphere map shows (radians).
        double angularRadius;
        // Polar distances (radians) of the two standard parallels.
        double parallel1, parallel2;
        // Centre of an azimuthal projection, degrees.
        double centreLongitude, centreLatitude;
        // Circular map frame: centre (page coordinates) and radius.
        double circleX, circleY, circleRadius;
        // Mean projected radius of the lowest and highest latitude of a
        // conic map.
        double coneOffset;
        // 1: the map is drawn inside its projected outline.
        int outlineFrame;
        // 1: grafmp fits the X axis length to the map's projected width.
        int fitMapWidth;
        // Latitude labels along a world or hemisphere outline: 0 none, 1 left,
        // 2 right, else both sides.
        int latitudeLabels;

        // curves
        // Curve mode: 0 lines, 1 centred steps, 2 bars, 3 spline, 4 parametric
        // spline, 5 stems, 6 stairs, 7 filled bars, 8 subdivided lines.
        int curveMode;
        // Above 0 a fraction of the first point spacing, else minus the width
        // in plot units (degrees for polar bars).
        double barWidth;
        int splineDegree;
        int splinePoints;
        // 0 no symbols, else one at every |symbolStep|-th point; negative:
        // symbols only. symbolNumber and the cycle position are kept with
        // the cycle reset of the core (cycleIndex, cycleCounter,
        // legendPending); the cycle's colours are curveColours.
        int symbolStep;
        ColourValue symbolColour;   // -1 the current colour
        int curveThickness;         // parallel strokes
        int cycleMode;              // 0 fixed, 1 colours, 2 line styles, 3 both
        int styleCycle[31];         // entries 1..30: line styles of the cycle
        int curvesPerCycle;
        int curveCount;             // running curve number
        int gapCheck[3];            // 1: an X (Y, Z) step above gapLimit lifts the pen
        double gapLimit[3];
        double strokeFactor;        // scales curveThickness and the line offset
        int legendFill;             // 1: the legend entry shows the shading pattern
        // Map lines: 0 straight in the plot, 1 in steps of one degree, 2 along
        // great circles; the last point of the current map line in degrees.
        int mapLineMode;
        double lastMapPoint[2];
        // 1 after a point without a finite plot position: the curve's next
        // draw only moves there.
        int penLifted;

        // 3-D
        // The 3-D axis system (graf3d): scaling, view, projection matrix and
        // axis plane. Box coordinates are centred on the axis box, which
        // spans -boxLength/2 .. +boxLength/2 on each axis.
        struct AxisSystem3d {
            double scale3d[3][4];      // per axis: min, max, first label, step
            double userRange3d[3][2];  // per axis: lowest, highest user value
            double boxLength[3];
            int viewMode;              // 0 default, 1 box, 2 user, 3 angles
            int logFlags3d[3];
            double viewPoint[3];
            double viewRoll;           // radians
            int focusMode;             // 0 box centre, 2 user, else box
            double focusInput[3];
            double viewHalfAngle;      // radians
            double nearDistance;
            double farDistance;        // < 0: no far plane
            double objectRotationSin[3], objectRotationCos[3];
            int projectedAxes;
            int planeActive;           // 1 between grfini and grffin
            int clipMode3d;            // 0 box, 1 view volume, 2 none
            int tableLabelSelection;
            int penOutside3d;
            uint8_t userTransformOn;
            double penPrevious3d[4];
            double planeOrigin[3], planeU[3], planeV[3];
            double screenScale;
            double screenCentreX, screenCentreY;
            double viewMatrix[4][4];   // rows give X, Y, Z, W of (x, y, z, 1)
            double userTransform[3][4];
            double focusPoint[3];
            double parallelZoom;
            uint8_t objectRotationOn[3];
            uint8_t projectionKind;    // 0 perspective, else parallel
            int smoothShading;
        } d3;
    } axis;

    // ---- text: text core, stroke fonts, hardware fonts ----
    // Font of the next character: 0 stroke, 1 PostScript, 2 Windows,
    // 3 bitmap, 4 TrueType.
    int fontMode;
    int charHeight;
    int textAngle;
    double angleSin, angleCos;
    // Filled box behind each text (-1 none) and frame thickness (0 none).
    int textBgColour;
    int textFrame;
    // Exponent, index and reset characters (act when mixMode is 1).
    int mixMode;
    uint8_t expChar, indexChar, resetChar, texCommandChar;
    double indexShift, indexSize, boxMarginFactor;
    int texMode;
    // Width, spacing, slant and fixed pitch: the settings and the copies
    // taken at the start of each text.
    double widthFactor, curWidthFactor;
    double spacingFactor, curSpacingFactor;
    double slant, curSlant;
    int fixedPitch, curFixedPitch;
    double fixedPitchFactor, curFixedPitchFactor;
    double fixedCellFactor;
    double baseOffset, raiseOffset;
    // Pen (left end of the next character on the baseline, page units), the
    // start of the current text and the gap after the last character.
    double penX, penY, startX, startY;
    double charSpacing;
    int codeCount;
    int codes[256];
    int curAlphabet, baseAlphabet, textAlphabet;
    int savedHeight;
    ColourValue savedColour;
    int measureOnly;
    // Character-encoding selector (0: one byte is one code).
    int encodingSelector;
    char fontName[81];
    // Advance widths of the hardware font from code 32 (tenths of a device
    // unit); 1 = the Windows font system.
    int16_t charWidths[240];
    uint8_t hardwareFontKind;
    // Cache slot (0..11) of the current BDF font, -1 none.
    int bdfSlot = -1;
    // Stroke fonts: the font, the blank's width, the italic slant, the
    // alphabets registered for it and the one whose metrics are loaded.
    int fontId;
    int spaceUnits;
    double italicSlant;
    int synthItalic;
    int fallbackState;
    int alphabetCount;
    int indexOffsetRun, coordOffsetRun;
    int loadedAlphabet;
    double xScale, yScale;
    struct StrokeAlphabet {
        const uint16_t* coords;
        const uint16_t* yCoords;
        const uint16_t* index;
        int coordWords, indexWords;
        int16_t packed;
        int charCount;
        int xUnits, yUnits;
        double spacingExtra;
        int indexOffset;
    } alphabets[6];
    // Tables of the loaded alphabet.
    const uint16_t* curCoords;
    const uint16_t* curIndex;
    int curCoordWords, curIndexWords, curPacked, curIndexOffset;

    // ---- text: control codes and formulas ----
    // Accent (eushft) operators: operator character of kinds 0..7.
    int eushftOn;
    int eushftChars[8];
    // Control sequences: per slot the alphabet 1..6 or 7 (instructions; 0
    // slot unused) and its start and end characters; the open sequence.
    int ctrlSeqOn;
    int seqKind[6], seqStart[6], seqEnd[6];
    int inSequence;
    int seqEndChar;
    // The instruction being collected: up to 20 parameter characters plus
    // its letter; instrOverflow is set when a parameter did not fit.
    char instrBuffer[24];
    int instrLength;
    int instrLetters;
    int instrOverflow;
    double tabPositions[20];
    // Formula settings.
    int texLimits;
    double texScriptScale, texOpSpace;
    double texBracketOuter, texBracketInner, texBracketScale, texBracketWidth;
    uint8_t texSymbolBrackets;
    int texMathItalic;
    // Formula reader: position, math mode, root index, last token.
    int texPos;
    int texMath;
    int texRootIndex;
    int texTokenClass;
    int texTokenCode;
    char texName[33];
    int texPass;
    // Formula layout: style, cramped, base size, shift, thin space, extents.
    int texStyle, texCramped, texBaseHeight;
    double texShift, texThin;
    double texTop, texBottom, texGroupTop, texGroupBottom;
    // What the measuring pass records for the drawing pass.
    double texLimitSub[20], texLimitSup[20];
    double texNumWidth[20], texDenWidth[20];
    double texNumDepth[20], texDenTop[20];
    double texNumTotal[20], texDenTotal[20];

    // ---- text: PostScript and TrueType fonts ----
    // Index 0..34 of the selected PostScript font and its cap height in
    // thousandths of the em.
    int psFontNumber;
    int psCapHeight;

    // ---- files: PostScript writer ----
    // Path buffer of the PostScript writer (null while no PostScript plot is
    // open); pages begun by the plot; one-page output without prologue
    // comments (0, no routine changes it); the page placement of PostScript
    // and PDF pages in 0.1 mm (flag 0: the default place; no routine sets it).
    VecPathBuffer<int32_t>* psPath;
    int pageCount;
    int psSinglePage;
    uint8_t pageOffsetSet;
    struct PageOffset {
        int x, y;
    } pageOffset;

    // ---- drawing: shielded regions and hidden-line horizons ----
    // The regions lines are cut around (draw/shields.h, region_clipping.h).
    // Each region is stored as 16-bit page values: header 100 x kind +
    // 10 x object kind + state digit (0 active, 1 inactive), its number, then
    // the kind's values.
    struct ShieldBuffer {
        int32_t shieldValueCount;    // values of shieldValues in use, 0..1000
        int32_t shieldAutoKind;      // object kind of regions stored now (0 user)
        int32_t shieldRegionCount;   // stored regions
        int32_t shieldIdCounter;     // number of the last stored region
        int32_t shieldUserCount;     // stored regions of object kind 0
        int32_t savedUserTransform;  // pipeline switches kept by qqshdsav
        int32_t savedProjection;
        double shieldLastX, shieldLastY;  // last point given to qqshdlin
        int32_t autoShield[5];       // MESS, SYMB, BARS, PIE, LEGE: 1 on
        int16_t shieldValues[1000];
    } shields;
    // Thickness of the frame drawn around a user region (1 after grvini).
    int frameThickness;
    // Hidden-line horizons: per column the largest and smallest row drawn
    // so far (draw/horizons.h).
    struct HorizonBuffer {
        int horizonAllocated;
        int horizonX, horizonY;        // pen after the last move or draw
        int16_t* horizonMax;           // -1: nothing drawn in the column
        int16_t* horizonMin;           // 10000: nothing drawn in the column
        int horizonColumns;            // columns the arrays were made for
        int horizonMode;               // 0 draw, 1 draw and update, 2 update only
        int horizonSides;              // 0 both, 1 not below, 2 not above
        int horizonColouring;          // 1: the two sides get their colours
        ColourValue horizonColourBelow, horizonColourAbove;  // -1: the default
        ColourValue horizonColourDefault;
        int horizonSide;               // colour set now: 2 below, 1 above
    } horizon;

    // ---- files: SVG, IPE and CGM writers ----
    // SVG and IPE: the colour of the next group, path or text (red, green,
    // blue), the SVG stroke width which is also the IPE pen width, the open
    // SVG group (0 none, 1 stroke group, 2 font group), the PostScript font
    // of the open font group, and the path buffer both writers share (null
    // while no SVG or IPE plot is open).
    uint8_t svgColour[3];
    uint8_t ipeColour[3];
    double svgStrokeWidth;
    int svgGroup;
    int svgGroupFont;
    VecPathBuffer<double>* svgPath;
    // CGM (cgmVersion is the profile, cgmFlagA and cgmFlagB say whether a
    // background colour and a picture name are set): the background colour,
    // the picture name, the number of the current picture and the path
    // buffer (null while no CGM plot is open).
    int cgmBackground[3];
    char cgmPictureName[257];
    int cgmPictureCount;
    VecPathBuffer<int16_t>* cgmPath;

    // ---- files: WMF and EMF writer ----
    // Whether a WMF file gets the placeable header at close (0 after the
    // record is made; no public routine sets it).
    int wmfPlaceable;

    // ---- axes: axis system ----
    // Axis window (left, top, right, bottom in plot units) that qqclpwin
    // clips to.
    int axisWindow[4];
    // 2: the clipping window of the axis system is held until endgrf.
    // clipShape 0 by the axis system, 1 no clipping, 2 the circle.
    int clipHold;
    int clipShape;
    // 1 after every grvini: the centring leaves room for a colour bar.
    int colourBarOn;
    // Attributes of curves 1..80 as they were drawn (entry 0 unused):
    // line style (-1 symbols only), the two dash patterns, symbol (-1 none),
    // thicknesses, colours, shading pattern (-1 no legend fill).
    struct LegendEntry {
        int lineStyle;
        int dashCount;
        int dashLength[10];
        int dashColourCount;
        ColourValue dashColour[10];
        int symbolNumber;
        int curveThickness;
        int lineWidth;
        ColourValue currentColour;
        ColourValue symbolColour;
        int shadingPattern;
    } legendTable[81];
    // Highest curve number recorded.
    int legendCount;
    // Legend settings (no routine changes them from 0).
    int legendRecordOff;
    int legendShield;
    int legendAutoPlace;
    int legendX, legendY, legendWidth, legendHeight;
    double legendInset;

    // ---- axes: z-buffer, lighting and depth sort ----
    // Z-buffer: 1 while its image is written with white transparent; pixels
    // per device unit of its image on PostScript and PDF pages; the image
    // size of image mode kept while the z-buffer's replaces it there.
    // (zBufferActive, imageScale and the off-screen nesting are above.)
    int zBufferImage;
    double zBufferResolution;
    int savedImageWidth, savedImageHeight;
    // Outlines of 3-D polygons: 0 fill only, 1 and 2 fill and outline, 3 and
    // more outline only; edge 0 the whole outline, k only edge k; the front
    // and back outline colours (-1 none).
    int surfaceOutline;
    int outlineEdge;
    ColourValue outlineColour, backOutlineColour;
    // 1 once the depth-sort buffer could not be made: polygons of the
    // collection are dropped (one warning).
    int depthSortLost;
    // Lighting: the switch, the scene's ambient light, the side(s) EXPO and
    // matop3 change (0 front, 1 back, 2 both), lights 1..8, the materials.
    struct LightSource {
        int on;
        double position[3];
        int positionKind;  // 1 box coordinates, 2 user coordinates, 3 angles
        double ambient[3], diffuse[3], specular[3];
        double constantAttenuation, linearAttenuation, quadraticAttenuation;
    };
    struct Material {
        double ambient[3], diffuse[3], specular[3];
        double exponent;
    };
    int lightingOn;
    double globalAmbient[3];
    uint8_t materialSide;
    LightSource lights[8];
    Material frontMaterial, backMaterial;

    // ---- axes: axis drawing, labels, calendar ----
    // Base date of date axes (day number 0) and its day within its year
    // (counted from 1); baseDateSet 1 once a base date is defined.
    int baseDay, baseMonth, baseYear;
    int baseDayOfYear;
    int baseDateSet;
    // Form of map-degree labels when the label type chooses none (0 after
    // every grvini).
    int mapLabelForm;
    // 1 once an axis of the current axis system had more ticks or labels
    // than plot units (warning 2 is given once); each axis system clears it.
    int axisCountWarned;

    // ---- axes: 3-D clipping, polygons and object placement ----
    // 3-D points found outside the axis ranges (reset at every grvini).
    int outOfRangeCount;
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

// What the rooms above hang off a record and free when the record goes (at
// the end of the program or of a thread's slot). Each such room registers
// its clean-up once, by a static registration in the file that makes and
// frees that part; the record's end runs them in the order of these stages.
enum class RecordCleanup {
    Metafile,     // a metafile left open, closed before its driver record goes
    DriverFonts,  // the bitmap fonts held by the driver record
    DriverState,  // the driver record itself
    PlotPaths,    // path buffers of a vector plot left open
    Pdf,          // the PDF record with its file or memory document
    TrueType,     // the TrueType tables of tffont
    Fits,         // a FITS file left open
    Picture,      // a picture read and not yet consumed
    DepthSort,    // polygons still collected for the depth sort
    Ply,          // a PLY collection that was never written
    CellStore,    // the polygon cell store
    Count
};
using RecordCleanupFn = void (*)(LibraryState& state);
// Sets the clean-up of `stage`; returns true so that a room can register
// with the initialiser of a file-level constant.
bool registerRecordCleanup(RecordCleanup stage, RecordCleanupFn cleanup);

}  // namespace plotlib
