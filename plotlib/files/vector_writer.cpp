#include "plotlib/files/vector_writer.h"

#include "plotlib/core/text_formats.h"
#include "plotlib/files/cgm_writer.h"
#include "plotlib/files/ipe_writer.h"
#include "plotlib/files/pdf_writer.h"
#include "plotlib/files/ps_writer.h"
#include "plotlib/files/svg_writer.h"
#include "plotlib/files/wmf_writer.h"

namespace plotlib {

namespace {

// ---- PostScript and EPS (501..600 but 511) ----
int ps_header(LibraryState& state, int, int, int) {
    qqpshdr(state, state.plotFile, 0);
    return state.psPath != nullptr ? 0 : -2;
}
void ps_end(LibraryState& state) { qqpshdr(state, state.plotFile, 1); }

// ---- PDF (511): its own operation codes; 1 finishes the document ----
int pdf_header(LibraryState& state, int width, int height, int landscape) {
    int status = 0;
    qqpdfopn(state, state.plotFileName, width, height, state.pdfCompression, landscape, status);
    return status;
}
void pdf_end(LibraryState& state) { qqpdfop(state, 0.0, 0.0, 1); }

// ---- CGM (211) ----
int cgm_header(LibraryState& state, int, int, int) {
    qqcgmhdr(state, 1);
    return state.cgmPath != nullptr ? 0 : -2;
}
void cgm_end(LibraryState& state) {
    qqcgmop(state, 0.0, 0.0, 999);
    // END PICTURE, END METAFILE.
    static const char endElements[4] = {'\x00', '\xA0', '\x00', '\x40'};
    qqsbuf(state, endElements, 4);
}

// ---- WMF and EMF (221, 231): integer device points ----
int wmf_header(LibraryState& state, int width, int height, int resolution) {
    int status = 0;
    qqwmfopn(state, state.deviceCode, state.plotFileName, width, height, state.wmfPlaceable, resolution, status);
    // An EMF page with the dark background is painted black first.
    if (status == 0 && state.deviceCode == 231 && state.backgroundMode != 2)
        qqwmfrct(state, 0, 0, width, height, 0, 0, 0);
    return status;
}
void wmf_path(LibraryState& state, double x, double y, int op) {
    // The dispatch hands over points already rounded to device integers;
    // the end closes the metafile through wmf_end.
    if (op != 999) qqwmflin(state, static_cast<int>(x), static_cast<int>(y), op);
}
void wmf_end(LibraryState& state) { qqwmfcls(state); }

// ---- SVG (801) ----
int svg_header(LibraryState& state, int width, int height, int) {
    qqsvgop(state, width, height, 1);
    return state.svgPath != nullptr ? 0 : -2;
}
void svg_end(LibraryState& state) { qqsvgop(state, 0.0, 0.0, 999); }

// ---- IPE (802) ----
int ipe_header(LibraryState& state, int, int, int) {
    qqipeop(state, 0.0, 0.0, 1);
    return state.svgPath != nullptr ? 0 : -2;
}
void ipe_end(LibraryState& state) { qqipeop(state, 0.0, 0.0, 999); }

constexpr VectorWriter kWriters[] = {
    {211, 211, cgm_header, qqcgmop, cgm_end},
    {221, 221, wmf_header, wmf_path, wmf_end},
    {231, 231, wmf_header, wmf_path, wmf_end},
    {511, 511, pdf_header, qqpdfop, pdf_end},
    {501, 600, ps_header, qqpsop, ps_end},
    {801, 801, svg_header, qqsvgop, svg_end},
    {802, 802, ipe_header, qqipeop, ipe_end},
};

}  // namespace

const VectorWriter* qqvecwrt(int deviceCode) {
    // The single codes come before the PostScript range that holds PDF.
    for (const VectorWriter& writer : kWriters)
        if (deviceCode >= writer.firstCode && deviceCode <= writer.lastCode) return &writer;
    return nullptr;
}

void qqvecop(LibraryState& state, double x, double y, int op) {
    const VectorWriter* writer = qqvecwrt(state.deviceCode);
    if (writer != nullptr) writer->path(state, x, y, op);
}

namespace {

// Registered with the record's end (core/state.h).
void free_metafile_at_record_end(LibraryState& state) {
    qqwmfcls(state);  // closed as it stands, before its context's driver record goes
}
[[maybe_unused]] const bool free_metafile_registered =
    registerRecordCleanup(RecordCleanup::Metafile, free_metafile_at_record_end);

// Registered with the record's end (core/state.h).
void free_plot_paths_at_record_end(LibraryState& state) {
    delete state.psPath;
    delete state.svgPath;
    delete state.cgmPath;
}
[[maybe_unused]] const bool free_plot_paths_registered =
    registerRecordCleanup(RecordCleanup::PlotPaths, free_plot_paths_at_record_end);

}  // namespace

}  // namespace plotlib
