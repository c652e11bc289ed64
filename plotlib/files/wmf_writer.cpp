#include "plotlib/files/wmf_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/drive_path.h"
#include "platform/window/metafile_dc.h"
#include "platform/window/window.h"
#include "plotlib/core/utilities.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/screen/window_table.h"

namespace plotlib {

namespace wl = winlayer;

namespace {

constexpr int kWmfDevice = 221;
constexpr int kEmfDevice = 231;

struct WmfState {
    wl::HDC dc;
    wl::HBRUSH whiteBrush;
    wl::HGDIOBJ replacedBrush;
    wl::HDC previousDrawContext;  // the screen driver's context before the metafile's
    wl::HPEN pen;                 // the last pen made by qqwmfclr
    int deviceCode;
    int penCreated;
    int placeable;
    int resolution;
    int height, width;
    char fileName[257];
    int32_t* points;  // x, y pairs of the polygon being collected
    int pointCount, pointRoom;
};

WmfState* wmf_of(LibraryState& state) { return static_cast<WmfState*>(state.driverRecords[kWmfState]); }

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

// Puts the placeable header in front of the closed metafile.
void rewrite_placeable(const WmfState& w) {
    const std::string path = platform::host_path(w.fileName);
    const std::string temporary = platform::host_path(qqwmftmp(w.fileName));
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        message("Open error for WMF file");
        return;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        message("Open error for WMF file");
        std::fclose(out);
        std::remove(temporary.c_str());
        return;
    }
    unsigned char header[22];
    qqwmfplh(w.width, w.height, w.resolution, header);
    bool ok = std::fwrite(header, 1, sizeof header, out) == sizeof header;
    unsigned char block[256];
    size_t n = 0;
    while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0) ok = std::fwrite(block, 1, n, out) == n;
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    // The metafile is replaced only by a whole copy: a failed copy leaves
    // it as it was, without the header.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        message("Write error for WMF file");
    }
}

}  // namespace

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
    const size_t dot = fileName.rfind('.');
    if (dot != std::string::npos && dot > base) return fileName.substr(0, dot) + ".tmp";
    return fileName + ".tmp";
}

void qqwmfopn(LibraryState& state, int deviceCode, const char* fileName, int width, int height, int placeable,
              int resolution, int& status) {
    status = 0;
    DriverState& ds = ensureWindowTable(state);
    WindowTable* t = ds.windowTable;
    if (t == nullptr) {
        status = -2;
        return;
    }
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

    const std::string path = platform::host_path(w->fileName);
    if (deviceCode == kEmfDevice) {
        w->dc = path.empty() ? nullptr : wl::CreateEnhMetaFileA(nullptr, path.c_str(), nullptr, "GRAVEX");
    } else {
        w->dc = path.empty() ? nullptr : wl::CreateMetaFileA(path.c_str());
        if (w->dc != nullptr) {
            wl::SetMapMode(w->dc, wl::MM_ANISOTROPIC);
            wl::SetWindowOrgEx(w->dc, 0, 0, nullptr);
            wl::SetWindowExtEx(w->dc, width + 20, height + 20, nullptr);
        }
    }
    if (w->dc == nullptr) {
        std::free(w);
        state.driverRecords[kWmfState] = nullptr;
        status = -1;
        return;
    }
    w->previousDrawContext = t->drawContext;
    t->drawContext = w->dc;
    w->whiteBrush = wl::CreateSolidBrush(0xFFFFFF);
    w->replacedBrush = w->whiteBrush != nullptr ? wl::SelectObject(w->dc, w->whiteBrush) : nullptr;
}

void qqwmfcls(LibraryState& state) {
    WmfState* w = wmf_of(state);
    if (w == nullptr) return;
    WindowTable* t = table_of(state);
    bool written = false;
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
        if (t != nullptr && t->drawContext == w->dc) t->drawContext = w->previousDrawContext;
        w->dc = nullptr;
        // A file that could not be written whole is not passed off as done.
        if (!written) message(w->deviceCode == kEmfDevice ? "Write error for EMF file" : "Write error for WMF file");
    }
    // The objects the context held are free now.
    if (w->whiteBrush != nullptr) wl::DeleteObject(w->whiteBrush);
    if (w->pen != nullptr && (t == nullptr || t->pen != w->pen)) wl::DeleteObject(w->pen);
    if (written && w->placeable == 1 && w->deviceCode == kWmfDevice) rewrite_placeable(*w);
    free_points(*w);
    std::free(w);
    state.driverRecords[kWmfState] = nullptr;
}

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
        if (w->penCreated != 0 && old != nullptr && (t == nullptr || old != t->pen)) wl::DeleteObject(old);
        w->penCreated = 1;
        w->pen = pen;
    }
    if (WindowTable* t = table_of(state)) t->colourRef = static_cast<int>(colour);
}

void qqwmflin(LibraryState& state, int x, int y, int op) {
    WmfState* w = wmf_of(state);
    if (w == nullptr || w->dc == nullptr) return;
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
    const auto end = [](int a, int b) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT32_MIN, INT32_MAX));
    };
    const wl::RECT r{x, y, end(x, width), end(y, height)};
    wl::FillRect(w->dc, &r, brush);
    wl::DeleteObject(brush);
}

void qqwmfpol(LibraryState& state, int x, int y, int op) {
    WmfState* w = wmf_of(state);
    if (w == nullptr || w->dc == nullptr) return;
    if (op == 1) {
        free_points(*w);
        if (x <= 0) return;
        w->points = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t) * static_cast<size_t>(x)));
        w->pointRoom = w->points != nullptr ? x : 0;
        return;
    }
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
