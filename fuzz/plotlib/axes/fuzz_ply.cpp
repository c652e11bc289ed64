// PLY export driven by arbitrary bytes: polygons of 1 to 12 vertices with
// any positions (repeats, minus zero, huge, NaN) and any colour components
// through qqplyadd, then plyfin into the scratch drive. The file is read
// back by the tests' PLY reader and checked against a plain search from the
// first stored vertex: the vertex lines, their count and every face.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_drive.h"
#include "fuzz/fuzz_input.h"
#include "platform/drive_path.h"
#include "plotlib/axes/ply_output.h"
#include "plotlib/core/state.h"
#include "plotlib/gravex.h"
#include "tests/support/ply_reader.h"

namespace {

struct Input : FuzzBytes {
    double position() {
        const uint8_t kind = byte();
        if (kind < 150) return static_cast<int8_t>(byte()) * 0.25;
        if (kind < 200) return int16() * 1e-3;
        if (kind < 210) return -0.0;
        return bits();
    }
    double component() {
        const uint8_t kind = byte();
        if (kind < 200) return (byte() % 5) * 0.25;
        if (kind < 230) return byte() / 255.0;
        return bits();
    }
};

int byteOf(double c) {
    const double v = c * 255.0 + 0.5;
    return !(v >= 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<int>(v);
}

std::string vertexLine(double x, double y, double z, double r, double g, double b) {
    char line[256];
    std::snprintf(line, sizeof line, "%f %f %f %d %d %d", static_cast<double>(static_cast<float>(x)),
                  static_cast<double>(static_cast<float>(y)), static_cast<double>(static_cast<float>(z)), byteOf(r),
                  byteOf(g), byteOf(b));
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("fuzz-ply");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int count = 0;
    plotlib::qqstslot(1, count);
    plotlib::LibraryState& s = *plotlib::qqlevel(0, 3, "fuzz");
    s.level = 1;
    s.fileExistsMode = 1;  // replace the file of the last input
    s.plyOutput = 1;

    Input in{{data, size}};
    struct Key {
        float x, y, z;
        int r, g, b;
    };
    std::vector<Key> model;
    std::vector<std::vector<int>> modelFaces;
    int polygons = 0;
    while (in.more() && polygons++ < 200) {
        const int n = 1 + in.byte() % 12;
        std::vector<double> x(n), y(n), z(n), r(n), g(n), b(n);
        for (int k = 0; k < n; ++k) {
            x[k] = in.position();
            y[k] = in.position();
            z[k] = in.position();
            r[k] = in.component();
            g[k] = in.component();
            b[k] = in.component();
        }
        std::vector<int> face;
        for (int k = 0; k < n; ++k) {
            const Key key{static_cast<float>(x[k]), static_cast<float>(y[k]), static_cast<float>(z[k]),
                          byteOf(r[k]), byteOf(g[k]), byteOf(b[k])};
            size_t index = 0;
            while (index < model.size() &&
                   !(model[index].x == key.x && model[index].y == key.y && model[index].z == key.z &&
                     model[index].r == key.r && model[index].g == key.g && model[index].b == key.b))
                ++index;
            if (index == model.size()) model.push_back(key);
            face.push_back(static_cast<int>(index));
        }
        modelFaces.push_back(face);
        int result = -1;
        plotlib::qqplyadd(s, x.data(), y.data(), z.data(), r.data(), g.data(), b.data(), n, result);
        if (result != 0) std::abort();
    }
    plotlib::plyfin("c:\\fuzz.ply", "fuzz");
    if (s.plyOutput != 0 || plotlib::plyCollectorOf(s) != nullptr) std::abort();

    std::ifstream file(platform::host_path("c:\\fuzz.ply"), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    testsupport::PlyMesh mesh;
    std::string error;
    if (!testsupport::readPly(bytes.str(), mesh, error)) std::abort();
    if (mesh.faces.size() != modelFaces.size()) std::abort();
    std::vector<std::string> vertexLines;
    {
        std::istringstream lines(bytes.str());
        std::string line;
        while (std::getline(lines, line) && line != "end_header") {
        }
        for (size_t k = 0; k < mesh.vertices.size() && std::getline(lines, line); ++k) vertexLines.push_back(line);
    }
    // Vertices and numbering as the plain search from the first vertex
    // gives them: a vertex equal to an earlier one (minus zero equals zero)
    // is written as that one.
    if (mesh.vertices.size() != model.size() || vertexLines.size() != model.size()) std::abort();
    for (size_t k = 0; k < model.size(); ++k) {
        const Key& m = model[k];
        if (vertexLines[k] != vertexLine(m.x, m.y, m.z, m.r / 255.0, m.g / 255.0, m.b / 255.0)) std::abort();
    }
    for (size_t f = 0; f < modelFaces.size(); ++f)
        if (mesh.faces[f] != modelFaces[f]) std::abort();
    return 0;
}
