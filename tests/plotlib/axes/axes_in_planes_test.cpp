// Axes drawn in axis planes: the view codes, the edges the axes land on, the
// reversed axes, the table's label selection, user strings in reverse and
// the orientation of vertical labels.
#include "plotlib/axes/axes_in_planes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plotlib/gravex.h"
#include "tests/plotlib/axes/view3d_fixture.h"

namespace axes_in_planes_test {

namespace {

class AxesInPlanes : public view3dtest::Plot3dTest {
protected:
    void view_from(double x, double y, double z) {
        d3().viewMode = 1;
        d3().viewPoint[0] = x;
        d3().viewPoint[1] = y;
        d3().viewPoint[2] = z;
    }
    // Plot point of box corner 1..8.
    static void corner(int n, double& px, double& py) {
        static const int sign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
        project(sign[n - 1][0], sign[n - 1][1], sign[n - 1][2], px, py);
    }
    struct Edge {
        double ax, ay, bx, by;
    };
    static Edge edge(int a, int b) {
        Edge e;
        corner(a, e.ax, e.ay);
        corner(b, e.bx, e.by);
        return e;
    }
    bool drawn(const Edge& e) const { return has_segment(e.ax, e.ay, e.bx, e.by); }
    std::vector<std::string> strings() const {
        std::vector<std::string> out;
        for (const auto& t : texts) out.push_back(t.text);
        return out;
    }
};

TEST_F(AxesInPlanes, ViewCodes) {
    open("VIRT");
    struct Case {
        double x, y, z;
        int cx, cy, cz;
    } cases[] = {
        {4, -5, 4, 3, 1, 3},   {0, 0, 1.5, 2, 2, 2},  {1, -1, 2, 2, 2, 2},
        {1.01, -1.01, 2.01, 3, 1, 3}, {-4, 5, -2.5, 1, 3, 1}, {0, 0, -2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        view_from(c.x, c.y, c.z);
        int cx, cy, cz;
        plotlib::qqviewcodes(state(), cx, cy, cz);
        EXPECT_EQ(cx, c.cx) << c.x;
        EXPECT_EQ(cy, c.cy) << c.y;
        EXPECT_EQ(cz, c.cz) << c.z;
    }
}

// With the default view x lies on the front lower edge, y on the right lower
// edge and z on the front left vertical edge; seen from below the X-role
// axes start at the top of their planes and still land on those edges.
TEST_F(AxesInPlanes, AxesLieOnTheOuterEdges) {
    struct Case {
        double view[3];
    } cases[] = {{{4, -5, 4}}, {{4, -5, -4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view[2]);
        open();
        view_from(c.view[0], c.view[1], c.view[2]);
        graf3d_all(0, 10, 0, 2);
        ASSERT_EQ(state().level, 3);
        const Edge onX = edge(1, 2), onY = edge(2, 3), onZ = edge(1, 5);
        const Edge others[] = {edge(3, 4), edge(4, 1), edge(5, 6), edge(6, 7), edge(7, 8), edge(8, 5),
                               edge(2, 6), edge(3, 7), edge(4, 8)};
        close();
        EXPECT_TRUE(drawn(onX));
        EXPECT_TRUE(drawn(onY));
        EXPECT_TRUE(drawn(onZ));
        for (const Edge& e : others) EXPECT_FALSE(drawn(e)) << e.ax << " " << e.ay;
        segments.clear();
        texts.clear();
    }
}

TEST_F(AxesInPlanes, LabelSelectionAndReversedAxes) {
    using V = std::vector<std::string>;
    struct Case {
        double view[3];
        int tableSelection;
        V expected;
    } cases[] = {
        // Default view: y and z without their first labels.
        {{4, -5, 4},
         1,
         {"0.0", "2.0", "4.0", "6.0", "8.0", "2.0", "4.0", "6.0", "8.0", "10.0", "2.0", "4.0", "6.0", "8.0",
          "10.0"}},
        {{4, -5, 4},
         0,
         {"0.0", "2.0", "4.0", "6.0", "8.0", "0.0", "2.0", "4.0", "6.0", "8.0", "10.0", "0.0", "2.0", "4.0",
          "6.0", "8.0", "10.0"}},
        // View codes (2, 3, 2): x (0..9, step 2) and y run backwards from 8,
        // y without its first label (10).
        {{0, 5, 0.5},
         1,
         {"8.0", "6.0", "4.0", "2.0", "0.0", "8.0", "6.0", "4.0", "2.0", "0.0", "2.0", "4.0", "6.0", "8.0",
          "10.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view[1] * 10 + c.tableSelection);
        open("VIRT");
        view_from(c.view[0], c.view[1], c.view[2]);
        d3().tableLabelSelection = c.tableSelection;
        plotlib::graf3d(0, 9, 0, 2, 0, 10, 0, 2, 0, 10, 0, 2);
        EXPECT_EQ(strings(), c.expected);
        // The axis' own selections are back.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(axis().labelSelection[k], 0);
        if (c.view[1] > 0) {
            // The reversed x axis starts at the left: 8 before 0.
            ASSERT_GE(texts.size(), 5u);
            EXPECT_LT(texts[0].x, texts[4].x);
        }
        close();
        texts.clear();
    }
}

TEST_F(AxesInPlanes, UserStringsRunBackwardsOnAReversedAxis) {
    using V = std::vector<std::string>;
    struct Case {
        double view[3];
        int count;
        V expected;
    } cases[] = {
        {{4, -5, 4}, 5, {"A", "B", "C", "D", "E"}},
        {{0, 5, 0.5}, 5, {"E", "D", "C", "B", "A"}},
        {{4, -5, 4}, -5, {"E", "D", "C", "B", "A"}},
        {{0, 5, 0.5}, -5, {"A", "B", "C", "D", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view[1] * 10 + c.count);
        open("VIRT");
        view_from(c.view[0], c.view[1], c.view[2]);
        axis().labelType[0] = 12;
        for (int i = 0; i < 5; ++i) std::snprintf(axis().userLabels[0][i], 33, "%c", 'A' + i);
        axis().userLabelCount[0] = c.count;
        plotlib::graf3d(0, 8, 0, 2, 0, 10, 0, 2, 0, 10, 0, 2);
        ASSERT_GE(texts.size(), 5u);
        const V all = strings();
        const V first(all.begin(), all.begin() + 5);
        EXPECT_EQ(first, c.expected);
        EXPECT_EQ(axis().userLabelCount[0], 5);
        EXPECT_EQ(axis().labelType[0], 12);
        close();
        texts.clear();
    }
}

// Vertical labels of x and y read downward (270 degrees) or upward (90) by
// the quadrant of the view point; z's horizontal labels stay.
TEST_F(AxesInPlanes, VerticalLabelsTurnWithTheViewQuadrant) {
    struct Case {
        double x, y;
        int xAngle, yAngle;
    } cases[] = {
        {4, -5, 90, 270}, {4, 5, 270, 90}, {-4, -5, 270, 90}, {-4, 5, 90, 270}, {0, -5, 270, 90}, {0, 5, 270, 90},
        {0.5, 5, 270, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 10 + c.y);
        open("VIRT");
        view_from(c.x, c.y, 4);
        axis().labelOrientation[0] = 1;
        axis().labelOrientation[1] = 1;
        graf3d_all(0, 10, 0, 2);
        ASSERT_FALSE(texts.empty());
        // x, y and z have 6, 5 and 5 labels in the quadrants with x >= 0,
        // y < 0; the counts differ elsewhere, so the first and last labels
        // are taken.
        EXPECT_EQ(texts.front().angle, c.xAngle);
        EXPECT_EQ(texts.back().angle, 0);
        bool sawY = false;
        for (const auto& t : texts) sawY = sawY || (t.angle == c.yAngle && t.angle != c.xAngle);
        EXPECT_TRUE(sawY);
        EXPECT_EQ(axis().labelOrientation[0], 1);
        EXPECT_EQ(axis().labelOrientation[1], 1);
        close();
        texts.clear();
    }
}

}  // namespace

}  // namespace axes_in_planes_test
