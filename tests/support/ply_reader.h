// A small, strict reader of the ASCII PLY files the plotting library writes:
// the header lines in their order, then the vertex lines (x y z red green
// blue) and the face lines (count, then that many indices). Anything else,
// an index out of range, a colour outside 0..255 or text after the last face
// makes the read fail with a message.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct PlyVertex {
    double x, y, z;
    int red, green, blue;
};

struct PlyMesh {
    std::string object;
    std::vector<PlyVertex> vertices;
    std::vector<std::vector<int>> faces;
};

// Parses the file's bytes into mesh; false with a reason in error.
inline bool readPly(const std::string& bytes, PlyMesh& mesh, std::string& error) {
    mesh = PlyMesh{};
    std::istringstream in(bytes);
    std::string line;
    auto next = [&](std::string& out) -> bool {
        if (!std::getline(in, out)) return false;
        return true;
    };
    auto expectLine = [&](const char* want) -> bool {
        if (!next(line) || line != want) {
            error = std::string("expected \"") + want + "\", got \"" + line + "\"";
            return false;
        }
        return true;
    };
    auto countAfter = [&](const std::string& prefix, long& count) -> bool {
        if (!next(line) || line.compare(0, prefix.size(), prefix) != 0) {
            error = "expected \"" + prefix + "\", got \"" + line + "\"";
            return false;
        }
        const std::string rest = line.substr(prefix.size());
        char* end = nullptr;
        count = std::strtol(rest.c_str(), &end, 10);
        if (rest.empty() || *end != '\0' || count < 0) {
            error = "bad count in \"" + line + "\"";
            return false;
        }
        return true;
    };
    if (!expectLine("ply") || !expectLine("format ascii 1.0") || !expectLine("comment author: Gravex")) return false;
    if (!next(line) || line.compare(0, 16, "comment object: ") != 0) {
        error = "no object comment: \"" + line + "\"";
        return false;
    }
    mesh.object = line.substr(16);
    long vertices = 0, faces = 0;
    if (!countAfter("element vertex ", vertices)) return false;
    for (const char* p : {"property float x", "property float y", "property float z", "property uchar red",
                          "property uchar green", "property uchar blue"})
        if (!expectLine(p)) return false;
    if (!countAfter("element face ", faces)) return false;
    if (!expectLine("property list uchar int vertex_indices") || !expectLine("end_header")) return false;

    for (long v = 0; v < vertices; ++v) {
        if (!next(line)) {
            error = "vertex line " + std::to_string(v) + " missing";
            return false;
        }
        // Positions through strtod, which also takes the "nan" and "inf"
        // that %f writes for such values.
        std::istringstream fields(line);
        PlyVertex p{};
        std::string sx, sy, sz, extra;
        char *ex = nullptr, *ey = nullptr, *ez = nullptr;
        bool ok = static_cast<bool>(fields >> sx >> sy >> sz >> p.red >> p.green >> p.blue) && !(fields >> extra);
        if (ok) {
            p.x = std::strtod(sx.c_str(), &ex);
            p.y = std::strtod(sy.c_str(), &ey);
            p.z = std::strtod(sz.c_str(), &ez);
            ok = *ex == '\0' && *ey == '\0' && *ez == '\0';
        }
        if (!ok) {
            error = "bad vertex line \"" + line + "\"";
            return false;
        }
        if (p.red < 0 || p.red > 255 || p.green < 0 || p.green > 255 || p.blue < 0 || p.blue > 255) {
            error = "colour out of range in \"" + line + "\"";
            return false;
        }
        mesh.vertices.push_back(p);
    }
    for (long f = 0; f < faces; ++f) {
        if (!next(line)) {
            error = "face line " + std::to_string(f) + " missing";
            return false;
        }
        std::istringstream fields(line);
        int n = 0;
        std::string extra;
        if (!(fields >> n) || n < 1 || n > 255) {
            error = "bad face count in \"" + line + "\"";
            return false;
        }
        std::vector<int> face(static_cast<size_t>(n));
        for (int& index : face) {
            if (!(fields >> index) || index < 0 || index >= vertices) {
                error = "bad vertex index in \"" + line + "\"";
                return false;
            }
        }
        if (fields >> extra) {
            error = "text after the indices in \"" + line + "\"";
            return false;
        }
        mesh.faces.push_back(std::move(face));
    }
    if (std::getline(in, line)) {
        error = "text after the last face: \"" + line + "\"";
        return false;
    }
    if (!bytes.empty() && bytes.back() != '\n') {
        error = "last line without newline";
        return false;
    }
    return true;
}

}  // namespace testsupport
