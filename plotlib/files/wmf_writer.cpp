/*
 * Records WMF and EMF plots through a window-layer metafile context. qqwmfopn creates a temporary
 * file beside the target path, opens the context on it and makes it the window table's drawing
 * context, so the screen drawing code draws into the metafile. qqwmfclr, qqwmflin, qqwmfrct and
 * qqwmfpol then draw through the WmfState record kept in state.driverRecords[kWmfState]. qqwmfcls
 * must come last. It closes the context, restores the previous drawing context and frees the GDI
 * objects. It then gives the recording the final name, with a placeable header in front when one
 * is asked for, or discards it. A failed open or close leaves no file under the final name.
 */
#include "plotlib/files/wmf_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "platform/drive_path.h"
#include "platform/whole_file.h"
#include "platform/window/metafile_dc.h"
#include "platform/window/window.h"
#include "plotlib/core/output_file.h"
#include "plotlib/core/utilities.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace wl = winlayer;

namespace {

constexpr int kWmfDevice = 221;
constexpr int kEmfDevice = 231;

// One record per open metafile. qqwmfopn allocates it with calloc, so every pointer and count
// starts at zero, and qqwmfcls or a failed open frees it.
struct WmfState {
    wl::HDC dc;
    wl::HBRUSH whiteBrush;
    wl::HGDIOBJ replacedBrush;
    wl::HDC previousDrawContext;  // the screen driver's context before the metafile's
    wl::HPEN pen;                 // the last pen made by qqwmfclr
    int deviceCode;
    // Nonzero once qqwmfclr has selected a pen of its own, so the pen it replaces next is one the
    // library made.
    int penCreated;
    // Only 1 on a WMF leads to the placeable rewrite; an EMF always gets 0.
    int placeable;
    // Nonzero selects the 254 units per inch of qqwmfplh; 0 selects 1440.
    int resolution;
    int height, width;
    // The name as passed to qqwmfopn; qqwmftmp derives the name of the placeable copy from it.
    char fileName[257];
    // The metafile is recorded under a temporary name beside its host path
    // and renamed when it is closed whole (both owned).
    char* tempPath;
    char* finalPath;
    // Pairs are interleaved, so point i sits at 2i and 2i + 1; pointRoom points fit.
    int32_t* points;  // x, y pairs of the polygon being collected
    int pointCount, pointRoom;
};

// Null when no metafile is open, which makes every drawing entry return at once.
WmfState* wmf_of(LibraryState& state) { return static_cast<WmfState*>(state.driverRecords[kWmfState]); }

// Null when the driver state has not been made yet.
WindowTable* table_of(LibraryState& state) {
    DriverState* ds = driverStateOf(state);
    return ds != nullptr ? ds->windowTable : nullptr;
}

void free_points(WmfState& w) {
    std::free(w.points);
    w.points = nullptr;
    w.pointCount = w.pointRoom = 0;
}

void message(const char* text) { wl::MessageBoxA(nullptr, text, "grvini", wl::MB_OK); }

void free_paths(WmfState& w) {
    std::free(w.tempPath);
    std::free(w.finalPath);
    w.tempPath = nullptr;
    w.finalPath = nullptr;
}

// The copy is allocated with malloc so that free_paths can release it with std::free; null when
// memory runs out.
char* copy_text(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Puts the placeable header in front of the closed metafile (recorded under
// its temporary name) and gives the copy the metafile's name. 0, or the
// errno of the failure.
int rewrite_placeable(const WmfState& w) {
    const std::string path = w.finalPath;
    // The copy with the header goes to a second temporary name, derived from fileName, while the
    // recording at tempPath is only read.
    const std::string temporary = platform::host_path(qqwmftmp(w.fileName));
    errno = 0;
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        const int err = errno != 0 ? errno : EIO;
        message("Open error for WMF file");
        return err;
    }
    std::FILE* in = std::fopen(w.tempPath, "rb");
    if (in == nullptr) {
        const int err = errno != 0 ? errno : EIO;
        message("Open error for WMF file");
        std::fclose(out);
        std::remove(temporary.c_str());
        return err;
    }
    // The header goes first, then the recording in 256-byte blocks; copying stops at the first
    // short write.
    unsigned char header[22];
    qqwmfplh(w.width, w.height, w.resolution, header);
    bool ok = std::fwrite(header, 1, sizeof header, out) == sizeof header;
    unsigned char block[256];
    size_t n = 0;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = std::fwrite(block, 1, n, out) == n;
    // The first failure wins: a write error's errno, then a read error as EIO, then the flush and
    // close errors.
    int err = ok ? 0 : errno != 0 ? errno : EIO;
    if (std::ferror(in) && err == 0) err = EIO;
    std::fclose(in);
    if (std::fflush(out) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    if (std::fclose(out) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    // Only a whole copy takes the metafile's name: a failed copy leaves no
    // file of that name.
    if (err == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) err = errno != 0 ? errno : EIO;
    // On any failure the partial copy is removed, and the recording at tempPath is left for
    // qqwmfcls to commit without the header.
    if (err != 0) {
        std::remove(temporary.c_str());
        message("Write error for WMF file");
    }
    return err;
}

}  // namespace

// Ten little-endian 16-bit words, followed by their XOR as a checksum in bytes 20 and 21. Width
// and height are cut to 16 bits: width 1000 gives bytes 10 and 11 = 0xE8 and 0x03, while width
// 70000 is stored as 4464.
void qqwmfplh(int width, int height, int resolution, unsigned char header[22]) {
    const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                static_cast<uint16_t>(resolution != 0 ? 254 : 1440), 0, 0};
    uint16_t sum = 0;
    for (int k = 0; k < 10; ++k) {
        header[2 * k] = static_cast<unsigned char>(words[k] & 0xFF);
        header[2 * k + 1] = static_cast<unsigned char>(words[k] >> 8);
        sum ^= words[k];
    }
    header[20] = static_cast<unsigned char>(sum & 0xFF);
    header[21] = static_cast<unsigned char>(sum >> 8);
}

std::string qqwmftmp(const std::string& fileName) {
    // Only a dot of the file's own name counts (not one of a directory), so
    // the temporary file is made next to the metafile.
    const size_t slash = fileName.find_last_of("\\/");
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    // For example, out/plot.wmf gives out/plot.tmp. dir.v2/plot gives dir.v2/plot.tmp, because its
    // dot lies before the base. .wmf gives .wmf.tmp, because the dot at 0 is not beyond the base.
    const size_t dot = fileName.rfind('.');
    if (dot != std::string::npos && dot > base) return fileName.substr(0, dot) + ".tmp";
    return fileName + ".tmp";
}

// status is -2 when there is no window table or no memory for the record, and -1 when the file or
// the context cannot be made.
void qqwmfopn(LibraryState& state, int deviceCode, const char* fileName, int width, int height, int placeable,
              int resolution, int& status) {
    status = 0;
    DriverState& ds = ensureWindowTable(state);
    WindowTable* t = ds.windowTable;
    if (t == nullptr) {
        status = -2;
        return;
    }
    // A record left by an earlier open is reused; otherwise a zeroed one is made.
    WmfState* w = wmf_of(state);
    if (w == nullptr) {
        w = static_cast<WmfState*>(std::calloc(1, sizeof(WmfState)));
        if (w == nullptr) {
            status = -2;
            return;
        }
        state.driverRecords[kWmfState] = w;
    }
    w->deviceCode = deviceCode;
    w->penCreated = 0;
    w->pen = nullptr;
    w->placeable = deviceCode == kEmfDevice ? 0 : placeable;
    w->resolution = resolution;
    w->width = width;
    w->height = height;
    qqscpy(w->fileName, fileName != nullptr ? fileName : "", 256);

    // The metafile is recorded under a temporary name beside its own and
    // takes its name when it is closed whole (qqwmfcls).
    const std::string path = platform::host_path(w->fileName);
    std::string temp;
    int fd = -1;
    // Each failure here is reported through qqoutflt and leaves fd at -1, which sends control to
    // the failure path below.
    if (path.empty()) {
        qqoutflt(state, ENOENT);
    } else if ((fd = platform::create_whole_file_temp(path, temp)) < 0) {
        qqoutflt(state, errno);
    } else {
        ::close(fd);
        w->tempPath = copy_text(temp);
        w->finalPath = copy_text(path);
        if (w->tempPath == nullptr || w->finalPath == nullptr) {
            qqoutflt(state, ENOMEM);
            // Forcing fd to -1 sends the out-of-memory case to the same failure path.
            fd = -1;
        }
    }
    if (fd < 0) {
        w->dc = nullptr;
    } else if (deviceCode == kEmfDevice) {
        w->dc = wl::CreateEnhMetaFileA(nullptr, w->tempPath, nullptr, "GRAVEX");
    } else {
        w->dc = wl::CreateMetaFileA(w->tempPath);
        if (w->dc != nullptr) {
            // The logical extent is the picture size plus 20 in each direction; for example, 800 x
            // 600 gives 820 x 620.
            wl::SetMapMode(w->dc, wl::MM_ANISOTROPIC);
            wl::SetWindowOrgEx(w->dc, 0, 0, nullptr);
            wl::SetWindowExtEx(w->dc, width + 20, height + 20, nullptr);
        }
    }
    // EIO is reported only when the file exists but no context could be made, since earlier
    // failures were already reported. Freeing the record makes the other calls do nothing.
    if (w->dc == nullptr) {
        if (fd >= 0) qqoutflt(state, EIO);
        platform::discard_whole_file(temp);
        free_paths(*w);
        std::free(w);
        state.driverRecords[kWmfState] = nullptr;
        status = -1;
        return;
    }
    // The previous context is kept so that qqwmfcls can restore it; from here on, drawing through
    // the window table lands in the metafile.
    w->previousDrawContext = t->drawContext;
    t->drawContext = w->dc;
    // A white brush becomes the context's brush; the brush it replaced is kept in replacedBrush.
    w->whiteBrush = wl::CreateSolidBrush(0xFFFFFF);
    w->replacedBrush = w->whiteBrush != nullptr ? wl::SelectObject(w->dc, w->whiteBrush) : nullptr;
}

void qqwmfcls(LibraryState& state) {
    WmfState* w = wmf_of(state);
    if (w == nullptr) return;
    WindowTable* t = table_of(state);
    bool written = false;
    // Closing the context is what writes the file, and a null handle means the file was not
    // written whole.
    if (w->dc != nullptr) {
        if (w->deviceCode == kEmfDevice) {
            wl::HENHMETAFILE handle = wl::CloseEnhMetaFile(w->dc);
            written = handle != nullptr;
            if (written) wl::DeleteEnhMetaFile(handle);
        } else {
            wl::HMETAFILE handle = wl::CloseMetaFile(w->dc);
            written = handle != nullptr;
            if (written) wl::DeleteMetaFile(handle);
        }
        // The previous context is restored only when the table still holds this metafile's
        // context.
        if (t != nullptr && t->drawContext == w->dc) t->drawContext = w->previousDrawContext;
        w->dc = nullptr;
        // A file that could not be written whole is not passed off as done.
        if (!written) message(w->deviceCode == kEmfDevice ? "Write error for EMF file" : "Write error for WMF file");
    }
    // The objects the context held are free now.
    if (w->whiteBrush != nullptr) wl::DeleteObject(w->whiteBrush);
    // The last pen is deleted unless the window table uses it as its own pen.
    if (w->pen != nullptr && (t == nullptr || t->pen != w->pen)) wl::DeleteObject(w->pen);
    // The finished metafile takes its name, with the placeable header when
    // asked for; when the copy with the header fails, the metafile without
    // it. One that could not be written whole leaves no file of that name.
    if (w->tempPath != nullptr) {
        // There are three outcomes. A successful header copy discards the recording. A written
        // recording without a header copy is committed as it stands. An unwritten recording is
        // discarded and reported as EIO.
        bool placed = false;
        if (written && w->placeable == 1 && w->deviceCode == kWmfDevice) placed = rewrite_placeable(*w) == 0;
        int err = written ? 0 : EIO;
        if (placed) {
            platform::discard_whole_file(w->tempPath);
        } else if (written) {
            err = platform::commit_whole_file(w->tempPath, w->finalPath);
            if (err != 0) message(w->deviceCode == kEmfDevice ? "Write error for EMF file" : "Write error for WMF file");
        } else {
            platform::discard_whole_file(w->tempPath);
        }
        if (err != 0) qqoutflt(state, err);
    }
    // The record is freed last, so after this call every entry finds no metafile.
    free_paths(*w);
    free_points(*w);
    std::free(w);
    state.driverRecords[kWmfState] = nullptr;
}

// One solid pen, lineWidth wide, serves lines. The same colour becomes the text colour and the
// table's colourRef, which qqwmfpol fills with.
void qqwmfclr(LibraryState& state, int red, int green, int blue, int lineWidth) {
    WmfState* w = wmf_of(state);
    if (w == nullptr || w->dc == nullptr) return;
    const wl::COLORREF colour = wl::RGB(red, green, blue);
    wl::HPEN pen = wl::CreatePen(wl::PS_SOLID, lineWidth, colour);
    wl::SetTextColor(w->dc, colour);
    if (pen != nullptr) {
        wl::HGDIOBJ old = wl::SelectObject(w->dc, pen);
        // The pen the context started with is not the library's to delete.
        WindowTable* t = table_of(state);
        // The replaced pen is deleted only when the library made it and the window table does not
        // hold it.
        if (w->penCreated != 0 && old != nullptr && (t == nullptr || old != t->pen)) wl::DeleteObject(old);
        w->penCreated = 1;
        w->pen = pen;
    }
    // colourRef is updated even when the pen could not be made.
    if (WindowTable* t = table_of(state)) t->colourRef = static_cast<int>(colour);
}

void qqwmflin(LibraryState& state, int x, int y, int op) {
    WmfState* w = wmf_of(state);
    if (w == nullptr || w->dc == nullptr) return;
    // Op 2 draws from the current position; any other op only moves it.
    if (op == 2)
        wl::LineTo(w->dc, x, y);
    else
        wl::MoveToEx(w->dc, x, y, nullptr);
}

void qqwmfrct(LibraryState& state, int x, int y, int width, int height, int red, int green, int blue) {
    WmfState* w = wmf_of(state);
    if (w == nullptr || w->dc == nullptr) return;
    wl::HBRUSH brush = wl::CreateSolidBrush(wl::RGB(red, green, blue));
    if (brush == nullptr) return;
    // The far edge is summed in 64 bits and clamped, so x + width cannot wrap; for example, x =
    // 2147483000 with width 1000 gives 2147483647.
    const auto end = [](int a, int b) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT32_MIN, INT32_MAX));
    };
    const wl::RECT r{x, y, end(x, width), end(y, height)};
    wl::FillRect(w->dc, &r, brush);
    // The temporary brush is deleted right after the fill, and the brush selected in the context
    // is left as it was.
    wl::DeleteObject(brush);
}

void qqwmfpol(LibraryState& state, int x, int y, int op) {
    WmfState* w = wmf_of(state);
    if (w == nullptr || w->dc == nullptr) return;
    // Op 1 drops any collected points and reserves room for x of them. If x is 0 or less, or the
    // allocation fails, there is no room, and points are ignored until the next op 1.
    if (op == 1) {
        free_points(*w);
        if (x <= 0) return;
        w->points = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t) * static_cast<size_t>(x)));
        w->pointRoom = w->points != nullptr ? x : 0;
        return;
    }
    // Op 9 fills in the table's colourRef, or 0 without a table. Fewer than two points draw
    // nothing. Either way the buffer is freed, so the next polygon needs a new op 1.
    if (op == 9) {
        if (w->pointCount >= 2) {
            WindowTable* t = table_of(state);
            const wl::COLORREF colour = t != nullptr ? static_cast<wl::COLORREF>(t->colourRef) : 0;
            wl::POINT* pts = new (std::nothrow) wl::POINT[static_cast<size_t>(w->pointCount)];
            wl::HBRUSH brush = wl::CreateSolidBrush(colour);
            if (pts != nullptr && brush != nullptr) {
                for (int i = 0; i < w->pointCount; ++i) pts[i] = wl::POINT{w->points[2 * i], w->points[2 * i + 1]};
                wl::HGDIOBJ old = wl::SelectObject(w->dc, brush);
                wl::Polygon(w->dc, pts, w->pointCount);
                // The old brush is restored before the temporary one is deleted.
                if (old != nullptr) wl::SelectObject(w->dc, old);
            }
            if (brush != nullptr) wl::DeleteObject(brush);
            delete[] pts;
        }
        free_points(*w);
        return;
    }
    // Points beyond the room asked for at the start are not kept.
    if (w->points == nullptr || w->pointCount >= w->pointRoom) return;
    w->points[2 * w->pointCount] = x;
    w->points[2 * w->pointCount + 1] = y;
    ++w->pointCount;
}

}  // namespace plotlib
