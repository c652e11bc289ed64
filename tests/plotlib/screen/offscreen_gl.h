// An OpenGL context without a display, for the GL device's drawing in tests
// that run everywhere: a pbuffer of Mesa's software renderer on EGL's
// surfaceless platform, set up as a plot window's context is (the window's
// pixels in an orthographic projection, origin at the bottom left, the back
// buffer drawn and read). The EGL display stays initialised for the whole
// process: ending it unloads the driver with memory the leak checker then
// reports without a name to suppress it by.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace screentest {

class OffscreenGl {
public:
    OffscreenGl(int width, int height) : width_(width), height_(height) {
        display_ = processDisplay();
        if (display_ == EGL_NO_DISPLAY) return;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                           EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        if (!eglChooseConfig(display_, configAttributes, &config, 1, &found) || found < 1) return;
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, surfaceAttributes);
        if (surface_ == EGL_NO_SURFACE) return;
        if (!eglBindAPI(EGL_OPENGL_API)) return;
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
        if (context_ == EGL_NO_CONTEXT) return;
        if (!eglMakeCurrent(display_, surface_, surface_, context_)) return;
        current_ = true;
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, 1, -1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~OffscreenGl() {
        if (display_ == EGL_NO_DISPLAY) return;
        if (current_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglReleaseThread();
    }
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    // Whether the context is made and current.
    bool ready() const { return current_; }

    // The picture as red, green, blue bytes, rows top first.
    std::vector<uint8_t> rgbRows() const {
        std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < height_; ++y)
            glReadPixels(0, height_ - 1 - y, width_, 1, GL_RGB, GL_UNSIGNED_BYTE,
                         rows.data() + static_cast<size_t>(y) * width_ * 3);
        return rows;
    }

private:
    static EGLDisplay processDisplay() {
        static const EGLDisplay display = [] {
            auto platformDisplay =
                reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
            if (platformDisplay == nullptr) return EGL_NO_DISPLAY;
            EGLDisplay d = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) return EGL_NO_DISPLAY;
            return d;
        }();
        return display;
    }

    int width_, height_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    bool current_ = false;
};

}  // namespace screentest
