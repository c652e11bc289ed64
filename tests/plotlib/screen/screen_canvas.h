// Fixture for the screen driver's drawing without opening a window: a
// headless screen of a chosen depth, the driver records of a fresh library
// state and a memory context with a back buffer as the drawing context, set
// up as an opened window leaves them (palette on 8- and 4-bit screens, pen,
// colour table loaded).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/window/internal.h"
#include "platform/window/window.h"
#include "plotlib/core/state.h"
#include "plotlib/raster/driver_state.h"
#include "plotlib/raster/window_rasteriser.h"
#include "plotlib/screen/screen_drawing.h"
#include "plotlib/screen/window_erase.h"
#include "plotlib/screen/window_table.h"

namespace screentest {

namespace wl = winlayer;

// A colour table whose entries all differ: entry i is (i, 255 - i, (7 i) mod 256).
inline std::array<int32_t, 256> distinctTable() {
    // Every entry is distinct, so a pixel's colour tells which entry drew it. For example, entry 0
    // is (0, 255, 0): that is the background, because open() erases with colour 0.
    std::array<int32_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = (i << 16) | ((255 - i) << 8) | ((7 * i) & 0xFF);
    return t;
}
inline std::array<uint8_t, 3> entryRgb(int i) {
    return {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>((7 * i) & 0xFF)};
}

class ScreenCanvas : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 48;

    // Sets up the screen ("WxHxD", null for the default) and the canvas,
    // loading a full colour table of kind `tableKind`.
    void open(const char* screen, int tableKind = 1) {
        // Headless mode must be set before reloadScreen, which reads KAVRO_SCREEN for the size and
        // depth.
        setenv("KAVRO_HEADLESS", "1", 1);
        if (screen != nullptr)
            setenv("KAVRO_SCREEN", screen, 1);
        else
            unsetenv("KAVRO_SCREEN");
        ASSERT_TRUE(wl::reloadScreen());
        plotlib::installWindowRasteriser();
        int count = 0;
        // A call with 1 comes before the call with 0 that returns the state. TearDown makes the
        // same call with 1.
        plotlib::qqstslot(1, count);
        state_ = plotlib::qqstslot(0, count);
        ASSERT_NE(state_, nullptr);
        ds_ = &plotlib::ensureWindowTable(*state_);
        t_ = ds_->windowTable;
        ASSERT_NE(t_, nullptr);
        const int depth = wl::screenInfo().bitsPerPixel;
        ds_->bitsPerPixel = depth;
        ds_->pixelWidth = kWidth;
        ds_->pixelHeight = kHeight;
        ds_->clipX1 = ds_->clipY1 = 0;
        ds_->clipX2 = kWidth - 1;
        ds_->clipY2 = kHeight - 1;
        // An 8-bit screen gets palette kind 1 with 129 slots, and a 4-bit screen gets kind 2 with
        // 16. Any other depth gets kind 3, which creates no palette and reads the 256-entry table
        // directly.
        t_->paletteKind = depth == 8 ? 1 : depth == 4 ? 2 : 3;
        t_->paletteSize = depth == 8 ? 129 : depth == 4 ? 16 : 256;

        dc_ = wl::CreateCompatibleDC(nullptr);
        bitmap_ = wl::CreateCompatibleBitmap(dc_, kWidth, kHeight);
        initialBitmap_ = wl::SelectObject(dc_, bitmap_);
        t_->drawContext = dc_;
        t_->currentBitmap = bitmap_;
        wl::BITMAP b{};
        wl::GetObjectA(bitmap_, sizeof b, &b);
        // Taken from the selected bitmap, so the row stride matches the depth. On 32 bits a row is
        // 64 * 4 = 256 bytes and bitsSize is 256 * 48 = 12288.
        t_->bitmapInfo = plotlib::BackBufferInfo{0, b.bmWidth, b.bmHeight, b.bmWidthBytes, 1, b.bmBitsPixel};
        t_->bitsSize = b.bmWidthBytes * b.bmHeight;
        if (t_->paletteKind != 3) {
            std::vector<uint8_t> mem(sizeof(wl::LOGPALETTE) + 256 * sizeof(wl::PALETTEENTRY));
            auto* lp = reinterpret_cast<wl::LOGPALETTE*>(mem.data());
            lp->palVersion = 0x300;
            lp->palNumEntries = static_cast<wl::WORD>(t_->paletteSize);
            // The slots start black with PC_NOCOLLAPSE. Their real colours come from qqwvlt below.
            for (int i = 0; i < t_->paletteSize; ++i) lp->palPalEntry[i] = wl::PALETTEENTRY{0, 0, 0, wl::PC_NOCOLLAPSE};
            t_->palette = wl::CreatePalette(lp);
            initialPalette_ = wl::SelectPalette(dc_, t_->palette, wl::TRUE);
            wl::RealizePalette(dc_);
        }
        // The pen is selected so that the line drawing has one to work with. TearDown deletes it
        // after selecting the old pen back.
        t_->pen = wl::CreatePen(wl::PS_SOLID, 1, wl::RGB(255, 255, 255));
        initialPen_ = wl::SelectObject(dc_, t_->pen);
        t_->initialised = true;
        table_ = distinctTable();
        // The colour table must be loaded before qqwclr and qqwerase, because the erase fills with
        // colour 0 from this table.
        plotlib::qqwvlt(*state_, tableKind, table_.data());
        plotlib::qqwclr(*state_, 0);
        plotlib::qqwerase(*state_);
    }

    // Restores the objects first selected into the context before deleting it. The order matters
    // because an object cannot be deleted while a context still has it selected.
    void TearDown() override {
        // Clears any polyline sink a test installed, so the next test draws into the back buffer
        // again.
        plotlib::qqwplsnk(nullptr, nullptr);
        // Stops here when open() never ran or failed early, because there is nothing to release.
        if (state_ == nullptr) return;
        if (dc_ != nullptr) {
            if (t_ != nullptr && t_->fontSelected && t_->oldFont != nullptr) wl::SelectObject(dc_, t_->oldFont);
            wl::SelectObject(dc_, initialPen_);
            wl::SelectObject(dc_, initialBitmap_);
            if (initialPalette_ != nullptr) wl::SelectPalette(dc_, initialPalette_, wl::TRUE);
            wl::DeleteDC(dc_);
            wl::DeleteObject(bitmap_);
        }
        if (t_ != nullptr) {
            wl::DeleteObject(t_->pen);
            if (t_->palette != nullptr) wl::DeleteObject(t_->palette);
            if (t_->font != nullptr) wl::DeleteObject(t_->font);
            // Clears the pointer after deleting the table, so that freeDriverState does not see
            // the deleted table.
            plotlib::deleteWindowTable(t_);
            ds_->windowTable = nullptr;
        }
        plotlib::freeDriverState(ds_);
        state_->driverRecords[plotlib::kDriverState] = nullptr;
        int count = 0;
        plotlib::qqstslot(1, count);
        // Restores the default screen, so a later test does not inherit this test's depth.
        unsetenv("KAVRO_SCREEN");
        wl::reloadScreen();
    }

    // Reads the back buffer's pixel at x, y as red, green and blue, in that order.
    std::array<uint8_t, 3> rgb(int x, int y) const {
        uint8_t p[3];
        wl::imageRgb(wl::bitmapImage(bitmap_), x, y, p);
        return {p[0], p[1], p[2]};
    }
    const uint8_t* bits() const { return wl::bitmapImage(bitmap_).bits; }
    // A pixel counts as lit when it differs from table entry 0, the colour the erase fills with.
    bool lit(int x, int y) const { return rgb(x, y) != background(); }
    std::array<uint8_t, 3> background() const { return entryRgb(0); }
    // Scans all 64 * 48 = 3072 pixels of the back buffer.
    int litCount() const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += lit(x, y) ? 1 : 0;
        return n;
    }

    plotlib::LibraryState* state_ = nullptr;
    plotlib::DriverState* ds_ = nullptr;
    plotlib::WindowTable* t_ = nullptr;
    wl::HDC dc_ = nullptr;
    wl::HBITMAP bitmap_ = nullptr;
    wl::HGDIOBJ initialBitmap_ = nullptr, initialPen_ = nullptr;
    wl::HPALETTE initialPalette_ = nullptr;
    std::array<int32_t, 256> table_{};
};

}  // namespace screentest
