// Helpers of the tests on a real display: whether a tool of the X11 test
// packages is installed, and a binary PPM (as xwdtopnm and the window dumps
// write it) read into RGB bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Two-byte samples (as xwdtopnm writes for some visuals) are scaled to 0..255.
inline bool readPpm(const std::string& path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> p.width >> p.height >> maxval) || magic != "P6" || (maxval != 255 && maxval != 65535))
        return false;
    in.get();
    const size_t samples = static_cast<size_t>(p.width) * p.height * 3;
    p.rgb.resize(samples);
    if (maxval == 255)
        return static_cast<bool>(in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(samples)));
    std::vector<uint8_t> wide(2 * samples);
    if (!in.read(reinterpret_cast<char*>(wide.data()), static_cast<std::streamsize>(wide.size()))) return false;
    for (size_t k = 0; k < samples; ++k) p.rgb[k] = static_cast<uint8_t>(((wide[2 * k] << 8 | wide[2 * k + 1]) + 128) / 257);
    return true;
}

}  // namespace testsupport
