// PLY export: the collection of polygons, the file it gives, and plyfin's
// warnings and file handling.
#include "plotlib/axes/ply_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "plotlib/life/close_plot.h"
#include "tests/plotlib/core/library_fixture.h"
#include "tests/support/display_tools.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ply_reader.h"

namespace ply_output_test {

namespace {

using coretest::StdoutCapture;

// Holds parallel arrays with one entry per vertex; colour components run from 0 to 1, and
// plainPly's byte shows how they become 0 to 255.
struct Polygon {
    std::vector<double> x, y, z, r, g, b;
};

// Reads the whole file as raw bytes; a file that is missing yields an empty string.
std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the exact ASCII header that the writer must produce, with the object name on a comment
// line and the vertex and face counts in the element lines.
std::string header(const char* object, int vertices, int faces) {
    return "ply\nformat ascii 1.0\ncomment author: Gravex\ncomment object: " + std::string(object) +
           "\nelement vertex " + std::to_string(vertices) +
           "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
           "property uchar blue\nelement face " +
           std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n";
}

// Every PLY file written is read by assimp too, where it is installed (on CI
// it must be).
void checkWithAssimp(const std::string& name) {
    // When assimp is missing the check is skipped, except where the CI variable is set: there a
    // missing tool counts as a failure.
    if (!testsupport::have("assimp")) {
        if (std::getenv("CI") != nullptr) ADD_FAILURE() << "assimp (assimp-utils) is not installed";
        return;
    }
    // assimp's output goes to name.info so that a nonzero exit can show its report in the failure
    // message.
    EXPECT_EQ(std::system(("assimp info " + name + " > " + name + ".info 2>&1").c_str()), 0)
        << readFile(name + ".info");
}

class PlyTest : public coretest::LibraryTest {
protected:
    // Level 1 means inside a plot; each call returns the same fixture state, so cases in a loop
    // share one state unless the collection has been written or discarded.
    plotlib::LibraryState& open() {
        plotlib::LibraryState& s = state();
        s.level = 1;
        return s;
    }
    // The vertex count comes from the size of x; ASSERT_EQ here only leaves this helper, not the
    // test that called it.
    void add(plotlib::LibraryState& s, const Polygon& p) {
        int result = -1;
        plotlib::qqplyadd(s, p.x.data(), p.y.data(), p.z.data(), p.r.data(), p.g.data(), p.b.data(),
                          static_cast<int>(p.x.size()), result);
        ASSERT_EQ(result, 0);
    }
};

// Vertices are merged when the position and the colour bytes both match: the first case has six
// corners but only four vertices. Faces then list their vertex count and the indices in order of
// first appearance.
TEST_F(PlyTest, PolygonsGiveTheirVertexAndFaceLines) {
    struct Case {
        const char* what;
        std::vector<Polygon> polygons;
        std::string body;  // vertex and face lines
        int vertices, faces;
    } cases[] = {
        {"two triangles sharing an edge",
         {{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
          {{1, 1, 0}, {0, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}}},
         "0.000000 0.000000 0.000000 255 0 0\n1.000000 0.000000 0.000000 255 0 0\n"
         "0.000000 1.000000 0.000000 255 0 0\n1.000000 1.000000 0.000000 255 0 0\n"
         "3 0 1 2\n3 1 3 2\n",
         4, 2},
        {"one position in two colours",
         {{{2, 2, 3}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
         "2.000000 1.000000 0.000000 0 0 0\n2.000000 1.000000 0.000000 255 0 0\n"
         "3.000000 1.000000 0.000000 0 0 0\n3 0 1 2\n",
         3, 1},
        {"colour components to bytes",
         {{{1.5, 0, -2.25}, {0, 0.1, 7}, {0, 0, 1e6}, {1.0, 0.5, 0.0}, {0.5, 0.0, 1.0}, {0.0, 1.0, 0.5}}},
         "1.500000 0.000000 0.000000 255 128 0\n0.000000 0.100000 0.000000 128 0 255\n"
         "-2.250000 7.000000 1000000.000000 0 255 128\n3 0 1 2\n",
         3, 1},
        {"positions kept in single precision",
         {{{0.1, 0.10000000001, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
         "0.100000 0.000000 0.000000 0 0 0\n0.000000 0.000000 0.000000 0 0 0\n3 0 0 1\n", 2, 1},
        {"minus zero is zero, the first one written",
         {{{-0.0, 0.0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
         "-0.000000 0.000000 0.000000 0 0 0\n1.000000 0.000000 0.000000 0 0 0\n3 0 0 1\n", 2, 1},
        {"a quadrilateral and a pentagon",
         {{{0, 1, 1, 0}, {0, 0, 1, 1}, {5, 5, 5, 5}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}},
          {{1, 2, 2, 1.5, 1}, {0, 0, 1, 2, 1}, {5, 5, 5, 5, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}}},
         "0.000000 0.000000 5.000000 0 0 255\n1.000000 0.000000 5.000000 0 0 255\n"
         "1.000000 1.000000 5.000000 0 0 255\n0.000000 1.000000 5.000000 0 0 255\n"
         "2.000000 0.000000 5.000000 0 0 255\n2.000000 1.000000 5.000000 0 0 255\n"
         "1.500000 2.000000 5.000000 0 0 255\n"
         "4 0 1 2 3\n5 1 4 5 6 2\n",
         7, 2},
    };
    // A distinct file for each case keeps one case from reading an earlier case's output.
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plotlib::LibraryState& s = open();
        for (const Polygon& p : c.polygons) add(s, p);
        const std::string name = "case" + std::to_string(k++) + ".ply";
        int result = -1;
        plotlib::qqplywrt(s, name.c_str(), "surface", 0, result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(plotlib::plyCollectorOf(s), nullptr);
        EXPECT_EQ(readFile(name), header("surface", c.vertices, c.faces) + c.body);
        checkWithAssimp(name);
    }
}

// The vertex search as a plain scan from the first vertex: the file of a
// large collection must be the same byte for byte.
std::string plainPly(const std::vector<Polygon>& polygons) {
    // This is a reference writer: a vertex key is the float position plus the colour bytes, and an
    // index is found by a linear scan from the first vertex. NaN never compares equal, so each NaN
    // corner becomes a new vertex.
    struct V {
        float x, y, z;
        int r, g, b;
    };
    std::vector<V> vertices;
    std::string faces;
    // Rounds half up, so 0.5 gives trunc(128.0) = 128 and 1.0 gives 255.
    auto byte = [](double c) { return static_cast<int>(std::trunc(c * 255 + 0.5)); };
    for (const Polygon& p : polygons) {
        faces += std::to_string(p.x.size());
        for (size_t k = 0; k < p.x.size(); ++k) {
            const V v{static_cast<float>(p.x[k]), static_cast<float>(p.y[k]), static_cast<float>(p.z[k]),
                      byte(p.r[k]), byte(p.g[k]), byte(p.b[k])};
            size_t index = 0;
            while (index < vertices.size() &&
                   !(vertices[index].x == v.x && vertices[index].y == v.y && vertices[index].z == v.z &&
                     vertices[index].r == v.r && vertices[index].g == v.g && vertices[index].b == v.b))
                ++index;
            if (index == vertices.size()) vertices.push_back(v);
            faces += " " + std::to_string(index);
        }
        faces += "\n";
    }
    std::string out = header("grid", static_cast<int>(vertices.size()), static_cast<int>(polygons.size()));
    char line[200];
    for (const V& v : vertices) {
        // Each float is widened back to double before %f, just as the expected lines in the tests
        // above show six decimals of the single-precision value.
        std::snprintf(line, sizeof line, "%f %f %f %d %d %d\n", static_cast<double>(v.x), static_cast<double>(v.y),
                      static_cast<double>(v.z), v.r, v.g, v.b);
        out += line;
    }
    return out + faces;
}

// The grid produces 16200 triangles, and the 300 long polygons add many more face-list entries;
// the collector must grow past both first allocations and still give the same indices as the
// linear scan.
TEST_F(PlyTest, ALargeSharedGridIsWrittenAsThePlainSearchWritesIt) {
    // 90 x 90 cells as two triangles each, colour by height in 7 steps, a
    // few cells with NaN corners (never equal to anything): more vertices
    // and face-list entries than the first allocation holds.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Polygon> polygons;
    auto corner = [&](Polygon& p, int i, int j) {
        const double h = std::sin(i * 0.1) * std::cos(j * 0.13);
        const bool hole = (i * 31 + j * 17) % 401 == 0;
        p.x.push_back(i * 0.25);
        p.y.push_back(hole ? nan : j * 0.25);
        p.z.push_back(h);
        // h lies in [-1, 1], so the red component takes values k/7 with k from 0 to 7, and blue
        // alternates by column; neighbours with the same height step and column parity share
        // vertices.
        p.r.push_back(std::floor((h + 1) * 3.5) / 7);
        p.g.push_back(0.5);
        p.b.push_back(j % 2 == 0 ? 1.0 : 0.0);
    };
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 90; ++j) {
            Polygon a, b;
            corner(a, i, j);
            corner(a, i + 1, j);
            corner(a, i + 1, j + 1);
            corner(b, i, j);
            corner(b, i + 1, j + 1);
            corner(b, i, j + 1);
            polygons.push_back(a);
            polygons.push_back(b);
        }
    // Long polygons fill the face list beyond its first 40000 entries.
    for (int k = 0; k < 300; ++k) {
        Polygon p;
        // v goes up to 119, beyond the grid's j of at most 90, so these corners add new positions
        // as well as reusing existing ones.
        for (int v = 0; v < 120; ++v) corner(p, k % 91, v);
        polygons.push_back(p);
    }
    plotlib::LibraryState& s = open();
    for (const Polygon& p : polygons) add(s, p);
    const plotlib::PlyCollector* c = plotlib::plyCollectorOf(s);
    ASSERT_NE(c, nullptr);
    // Both checks ensure the growth paths were actually exercised, rather than the whole
    // collection fitting in the first allocation.
    EXPECT_GT(c->vertexCount, plotlib::kPlyVertexStep);
    EXPECT_GT(c->faceListLength, plotlib::kPlyFaceListStep);
    int result = -1;
    plotlib::qqplywrt(s, "grid.ply", "grid", 0, result);
    EXPECT_EQ(result, 0);
    const std::string written = readFile("grid.ply");
    // Comparing with == avoids printing two files of several megabytes when they differ.
    EXPECT_TRUE(written == plainPly(polygons)) << "the file differs from the plain search's";
    testsupport::PlyMesh mesh;
    std::string error;
    EXPECT_TRUE(testsupport::readPly(written, mesh, error)) << error;
}

// After every plyfin the output flag is 0. When output is not enabled it warns 191 and leaves the
// collection alone; an empty collection still writes a header with zero counts; a file that cannot
// be opened warns 36 and frees the collection.
TEST_F(PlyTest, PlyfinWritesTheFileOrWarnsAndFreesTheCollection) {
    const Polygon tri{{0, 1, 0}, {0, 0, 1}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    struct Case {
        const char* what;
        int plyOutput;
        bool collect;
        const char* file;
        const char* warning;
        bool written;       // file with the triangle
        bool emptyWritten;  // file with 0 vertices and 0 faces
    } cases[] = {
        {"collection written", 1, true, "mesh.ply", "", true, false},
        {"nothing collected", 1, false, "empty.ply", "", false, true},
        {"not enabled", 0, true, "off.ply", " <<<< Warning 191: Output to PLY format is not enabled in plyfin!\n",
         false, false},
        {"file cannot be opened", 1, true, "missing/dir/mesh.ply", " <<<< Warning 36: File error in plyfin!\n",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plotlib::LibraryState& s = open();
        s.plyOutput = c.plyOutput;
        if (c.collect) add(s, tri);
        std::string warnings;
        {
            StdoutCapture out;
            plotlib::plyfin(c.file, "object");
            warnings = out.text();
        }
        EXPECT_EQ(warnings, c.warning);
        EXPECT_EQ(s.plyOutput, 0);
        const bool exists = std::filesystem::exists(c.file);
        EXPECT_EQ(exists, c.written || c.emptyWritten);
        if (c.written) {
            EXPECT_EQ(readFile(c.file), header("object", 3, 1) +
                                            "0.000000 0.000000 2.000000 255 255 255\n"
                                            "1.000000 0.000000 2.000000 255 255 255\n"
                                            "0.000000 1.000000 2.000000 255 255 255\n3 0 1 2\n");
        }
        if (c.emptyWritten) {
            EXPECT_EQ(readFile(c.file), header("object", 0, 0));
            testsupport::PlyMesh mesh;
            std::string error;
            EXPECT_TRUE(testsupport::readPly(readFile(c.file), mesh, error)) << error;
        }
        if (c.written) checkWithAssimp(c.file);
        // Not enabled: the collection is not touched; otherwise it is gone.
        EXPECT_EQ(plotlib::plyCollectorOf(s) != nullptr, c.plyOutput == 0);
        // Discards whatever the case left behind (only the not-enabled case keeps a collection),
        // so the next case starts empty.
        int result = 0;
        plotlib::qqplywrt(s, "", "", 1, result);
    }
}

// A file that cannot be written whole (here: beyond the process's file-size
// limit) is reported and leaves nothing, under its name or another.
TEST_F(PlyTest, AFileThatCannotBeWrittenWholeLeavesNoFile) {
    const Polygon tri{{0, 1, 0}, {0, 0, 1}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    plotlib::LibraryState& s = open();
    s.plyOutput = 1;
    add(s, tri);
    std::string warnings;
    {
        StdoutCapture out;
        // A header alone is longer than 100 bytes, so the write must fail; the limit ends with
        // this block, before the checks run.
        testsupport::FileSizeLimit limit(100);
        plotlib::plyfin("cut.ply", "object");
        warnings = out.text();
    }
    EXPECT_EQ(warnings, " <<<< Warning 36: File error in plyfin!\n");
    EXPECT_FALSE(std::filesystem::exists("cut.ply"));
    // Neither the target name nor any partly written file may remain, and the collection is freed
    // even though writing failed.
    EXPECT_TRUE(testsupport::partial_files(".").empty());
    EXPECT_EQ(plotlib::plyCollectorOf(s), nullptr);
}

// With fileExistsMode 2, an existing file makes plyfin warn 169, keep the old contents and keep
// the collection, so the next plyfin writes both triangles.
TEST_F(PlyTest, AFileThatMustNotBeReplacedKeepsTheCollectionForTheNextOne) {
    const Polygon first{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const Polygon second{{5, 6, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    { std::ofstream("kept.ply") << "old\n"; }
    plotlib::LibraryState& s = open();
    s.fileExistsMode = 2;  // an existing file stops the writing
    s.plyOutput = 1;
    add(s, first);
    std::string warnings;
    {
        StdoutCapture out;
        plotlib::plyfin("kept.ply", "x");
        warnings = out.text();
    }
    EXPECT_EQ(warnings, " <<<< Warning 169: Plotfile does exist in plyfin!\n");
    EXPECT_EQ(readFile("kept.ply"), "old\n");
    ASSERT_NE(plotlib::plyCollectorOf(s), nullptr);

    // Output is enabled again before the second plyfin; the second triangle joins the collection
    // kept from the refused write.
    s.plyOutput = 1;
    add(s, second);
    {
        StdoutCapture out;
        plotlib::plyfin("new.ply", "x");
        EXPECT_EQ(out.text(), "");
    }
    testsupport::PlyMesh mesh;
    std::string error;
    ASSERT_TRUE(testsupport::readPly(readFile("new.ply"), mesh, error)) << error;
    // The two triangles share no position, so none of their six corners merge.
    EXPECT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.faces, (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
    checkWithAssimp("new.ply");
}

// The name stops at the first newline or carriage return and is cut to 80 characters, so the
// comment line stays a single header line.
TEST_F(PlyTest, ObjectNameIsCutToOneHeaderLineOf80Characters) {
    struct Case {
        std::string object, written;
    } cases[] = {
        {"first\nsecond", "first"},
        {"cr\rlf", "cr"},
        {std::string(100, 'a'), std::string(80, 'a')},
    };
    for (const Case& c : cases) {
        plotlib::LibraryState& s = open();
        s.plyOutput = 1;
        add(s, Polygon{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        plotlib::plyfin("named.ply", c.object.c_str());
        testsupport::PlyMesh mesh;
        std::string error;
        ASSERT_TRUE(testsupport::readPly(readFile("named.ply"), mesh, error)) << error;
        EXPECT_EQ(mesh.object, c.written);
        // Removed so that each case reads only the file it wrote itself.
        std::filesystem::remove("named.ply");
    }
}

// At level 0, plyfin warns with the level, writes nothing and leaves the output flag set.
TEST_F(PlyTest, PlyfinOutsideAPlotAndTheEndOfThePlot) {
    plotlib::LibraryState& s = state();
    s.plyOutput = 1;
    {
        StdoutCapture out;
        plotlib::plyfin("level0.ply", "x");
        EXPECT_EQ(out.text(), " <<<< Warning 3: Incorrect level in plyfin!   (0)\n");
    }
    EXPECT_FALSE(std::filesystem::exists("level0.ply"));
    EXPECT_EQ(s.plyOutput, 1);

    // What the end of the plot does with a collection still on.
    int result = -1;
    const Polygon tri{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // qqplyadd collects even at level 0; qqplywrt with 1 then discards the collection, returns 0
    // and creates no file.
    plotlib::qqplyadd(s, tri.x.data(), tri.y.data(), tri.z.data(), tri.r.data(), tri.g.data(), tri.b.data(), 3,
                      result);
    ASSERT_NE(plotlib::plyCollectorOf(s), nullptr);
    plotlib::qqplywrt(s, "discard.ply", "x", 1, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(plotlib::plyCollectorOf(s), nullptr);
    EXPECT_FALSE(std::filesystem::exists("discard.ply"));
}

// This runs a whole plot through grvini and grvfin; grvini leaves output off, and grvfin frees a
// collection that is still on without writing any file, so the working directory stays empty.
TEST_F(PlyTest, TheEndOfThePlotDiscardsAnUnfinishedCollection) {
    plotlib::metafl("VIRT");
    plotlib::grvini();
    plotlib::errmod("PROTOCOL", "OFF");
    plotlib::LibraryState& s = state();
    ASSERT_EQ(s.level, 1);
    EXPECT_EQ(s.plyOutput, 0);
    s.plyOutput = 1;
    add(s, Polygon{{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    {
        StdoutCapture out;
        // The capture takes whatever grvfin prints, which the test does not check.
        plotlib::grvfin();
    }
    EXPECT_EQ(plotlib::plyCollectorOf(s), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

}  // namespace

}  // namespace ply_output_test
