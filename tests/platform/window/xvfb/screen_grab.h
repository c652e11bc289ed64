// What the X display shows in a rectangle of the screen, read by the test
// process itself over a connection of its own: quicker than a screenshot
// tool, so that it sees the screen at the moment the program goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace xvfbtest {

class ScreenGrab {
public:
    ScreenGrab();  // connects to the display (once, ahead of the grab)
    ~ScreenGrab();
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;
    bool connected() const;
    // RGB bytes of the rectangle, rows top first; false when it cannot be read.
    bool grab(int x, int y, int width, int height, std::vector<uint8_t>& rgb);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace xvfbtest
