// Xlib is reached through the loaded library (the tests are not linked with
// it) and kept to this file: its names would clash with the window layer's.
#include "tests/platform/window/xvfb/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace xvfbtest {

namespace {

// Reads a rectangle of the X root window into packed RGB bytes, with libX11 loaded at run time by
// dlopen and four of its functions looked up by name. The constructor resolves those pointers and
// opens the default display only when all four were found, so connected() tells whether grab can
// work; the destructor closes that connection. grab fetches a ZPixmap image of the rectangle and
// splits each pixel into three bytes by the image's channel masks. shiftOf counts a mask's
// trailing zero bits, the shift that brings that channel down to bit 0.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

struct ScreenGrab::Impl {
    // RTLD_LOCAL keeps Xlib's symbols out of the global namespace; without the library lib is null
    // and every later load yields null.
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    Display* display = nullptr;
    Display* (*open)(const char*) = nullptr;
    int (*close)(Display*) = nullptr;
    ::Window (*root)(Display*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;

    template <typename F>
    void load(F& f, const char* name) {
        f = lib != nullptr ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    }
};

ScreenGrab::ScreenGrab() : impl_(new Impl) {
    Impl& i = *impl_;
    i.load(i.open, "XOpenDisplay");
    i.load(i.close, "XCloseDisplay");
    i.load(i.root, "XDefaultRootWindow");
    i.load(i.getImage, "XGetImage");
    if (i.open != nullptr && i.close != nullptr && i.root != nullptr && i.getImage != nullptr)
        i.display = i.open(nullptr);
}

ScreenGrab::~ScreenGrab() {
    if (impl_->display != nullptr) impl_->close(impl_->display);
}

bool ScreenGrab::connected() const { return impl_->display != nullptr; }

bool ScreenGrab::grab(int x, int y, int width, int height, std::vector<uint8_t>& rgb) {
    Impl& i = *impl_;
    // Checked before the casts to unsigned, so a negative size never turns into a huge one.
    if (i.display == nullptr || width <= 0 || height <= 0) return false;
    XImage* image = i.getImage(i.display, i.root(i.display), x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    // Sized in size_t and zero-filled: width * height pixels, three bytes each, rows top first.
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // XGetPixel and XDestroyImage are Xutil.h macros that call through the image's own
            // function table, so they need no lookup.
            const unsigned long pixel = XGetPixel(image, col, row);
            for (int c = 0; c < 3; ++c) {
                // Scales each channel to 0..255, e.g. red mask 0xF800 gives shift 11 and full 31,
                // so a value of 16 becomes 16 * 255 / 31 = 131. An 8-bit mask gives full 255 and
                // keeps the value; a zero mask gives 0.
                const unsigned long full = masks[c] >> shiftOf(masks[c]);
                const unsigned long v = (pixel & masks[c]) >> shiftOf(masks[c]);
                rgb[(static_cast<size_t>(row) * width + col) * 3 + c] =
                    static_cast<uint8_t>(full != 0 ? v * 255 / full : 0);
            }
        }
    XDestroyImage(image);
    return true;
}

}  // namespace xvfbtest
