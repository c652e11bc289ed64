// The profile quantities (read and derived, thinned, in the order of the
// layout) and the 3-D plot files and axis files written from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "postproc/postproc_state.h"
#include "postproc/profile_branch.h"
#include "tests/postproc/profile_fixture.h"

namespace postproc_test {
namespace profile_plot_test {
namespace {

using postproc::PX;
using postproc::StageEnd;

// One 14-column zero field of the plain layout; zeros(n) appends the n fields that pad a line to
// nine values, e.g. three positions plus zeros(6).
const std::string Z = " 0.0000000E+00";
std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Z;
    return s;
}
std::string padded(const std::string& text, std::size_t n) { return text + std::string(n - text.size(), ' '); }

class PostprocProfileQuantities : public ProfileTest {
protected:
    // Set-up and selection with the answers, then quantity q in the layout.
    void collect(const std::string& answers, int q, char delim = 'N') {
        // DELIM decides the order in which collect_profile_quantity stores values, so it must be
        // set before the stages run.
        postproc::DELIM = delim;
        select(answers);
        ASSERT_FALSE(stopped);
        // Go means quantity q was read for every kept picture; a read fault would give Branch
        // instead.
        ASSERT_EQ(postproc::collect_profile_quantity(q), StageEnd::Go);
    }
};

// The quantities read unchanged: the record each comes from (static records
// by number, picture records as +k) and its mesh.
struct ReadCase {
    int q;
    int k;  // 4 to 7 static record, 9 to 28 picture record +k
    // True when the quantity lies on the intermediate mesh of NX + 1 points rather than on the NX
    // main nodes.
    bool intermediate;
};

TEST_F(PostprocProfileQuantities, ReadQuantitiesTakeTheirRecordAtTheKeptPositions) {
    // Each entry maps a quantity to the record it is read from, e.g. quantity 1 from static record
    // 5 and quantity 9 from picture record +15.
    const ReadCase cases[] = {{1, 5, false},   {2, 9, false},   {3, 10, false},  {4, 11, false}, {5, 12, false},
                              {6, 4, false},   {7, 13, false},  {8, 14, false},  {9, 15, false}, {10, 16, false},
                              {11, 23, true},  {12, 24, true},  {13, 25, true},  {18, 26, true}, {19, 17, false},
                              {20, 18, false}, {21, 19, false}, {22, 20, false}, {23, 21, false}, {24, 22, false},
                              {25, 27, true},  {26, 28, true}};
    // NX = 21, every 10th position: main nodes 1, 11, 21; intermediate
    // points 1, 11, 21, 22. Two pictures.
    collect("9\n\n10\n-1\n", 9);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.q);
        ASSERT_EQ(postproc::collect_profile_quantity(c.q), StageEnd::Go);
        EXPECT_EQ(postproc::ZMESH[static_cast<std::size_t>(c.q)], c.intermediate);
        const std::vector<int> kept = c.intermediate ? std::vector<int>{1, 11, 21, 22} : std::vector<int>{1, 11, 21};
        const int nxp = static_cast<int>(kept.size());
        for (int j = 1; j <= nxp; ++j) {
            for (int kt = 1; kt <= 2; ++kt) {
                // Static records 4 to 7 hold one profile for the whole run, so both pictures show
                // the same value; picture records move by 21 per picture, e.g. +15 is record 15 in
                // picture 1 and record 36 in picture 2.
                const int rec = c.k < 8 ? c.k : ProfileFile::record_of(kt, c.k);
                // The plain layout is position-major with pictures inner: node j of picture kt
                // sits at (j - 1) * 2 + kt, so node 11 of picture 1 is index 3.
                EXPECT_EQ(PX.ZVAL((j - 1) * 2 + kt), file.value(rec, kept[static_cast<std::size_t>(j - 1)]));
            }
        }
        const int padded9 = c.intermediate ? PX.NZZ9 : PX.NZH9;
        // From 2 * nxp + 1 up to the padded count, the store holds zeros.
        for (int k = nxp * 2 + 1; k <= padded9; ++k) EXPECT_EQ(PX.ZVAL(k), 0.0);
    }
}

TEST_F(PostprocProfileQuantities, CommaLayoutStoresPictureByPicture) {
    collect("9\n\n10\n-1\n", 9, ',');
    const int kept[] = {1, 11, 21};
    for (int kt = 1; kt <= 2; ++kt)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(PX.ZVAL((kt - 1) * 3 + j), file.value(ProfileFile::record_of(kt, 15), kept[j - 1]));
    // Six values are stored; indices 7 to 9 are the zero padding up to nine.
    for (int k = 7; k <= 9; ++k) EXPECT_EQ(PX.ZVAL(k), 0.0);
}

TEST_F(PostprocProfileQuantities, WalkSkipsThePicturesTheSelectionLeftOut) {
    file.times = {0.0, 1.0E-6, 2.0E-6, 3.0E-6, 4.0E-6, 5.0E-6};
    // Picture step -2 visits every second picture without the separation test; quantity 19 is read
    // from picture record +17.
    collect("9\n\n\n-2\n", 19);
    ASSERT_EQ(PX.NTT, 4);  // pictures 1, 3, 5 and the closing 6
    const int pictures[] = {1, 3, 5, 6};
    for (int kt = 1; kt <= 4; ++kt) EXPECT_EQ(PX.ZVAL(kt), file.value(ProfileFile::record_of(pictures[kt - 1], 17), 1));
}

// Values of a single picture that make the derived formulas meaningful.
double physical(int /*p*/, int k, int i) {
    // Records not listed here keep the fixture's r * 1.0E6 + i. REKN is zero at node 5 to reach
    // the no-recombination case, and JDI exceeds JN + JP by 1 only at node 4, which is where the
    // case for quantity 32 expects 1.0.
    switch (k) {
        case 9: return i == 5 ? 0.0 : 1.0E18 * i;   // REKN
        case 10: return 2.0E18;                      // REKP
        case 15: return 1.0E14 + i * 1.0E12;         // N
        case 16: return 2.0E14 + i * 3.0E11;         // P
        case 17: return 0.5 * i;                     // TEMP
        case 23: return 1000.0 * i;                  // E
        case 24: return i;                           // JN
        case 25: return 2.0 * i;                     // JP
        case 26: return 3.0 * i + (i == 4 ? 1.0 : 0.0);  // JDI
        case 27: return 1400.0 - i;                  // MUN
        case 28: return 450.0 + i;                   // MUP
        default: return 0.0;
    }
}

TEST_F(PostprocProfileQuantities, DerivedQuantities) {
    // One picture, whose records +9 to +28 come from physical; static records 4 to 7 keep r *
    // 1.0E6 + i.
    file.times = {0.0};
    file.picture_value = physical;
    const double q2 = 8.010946E-20, k4 = 3.451555E-24, t0 = file.TEMP0;
    auto v = [](int k, int i) { return physical(1, k, i); };
    auto x = [&](int i) { return file.value(2, i); };
    // Expected gradient term between nodes m - 1 and m: the k-record weighted by absolute
    // temperatures (TEMP + TEMP0), times k4, divided by the main-mesh spacing of 1.0E-4.
    auto g = [&](int k, int m) {
        const double tm = v(17, m) + t0, tl = v(17, m - 1) + t0;
        return ((3.0 * (tm * v(k, m) - tl * v(k, m - 1)) + tl * v(k, m) - tm * v(k, m - 1)) * k4) / (x(m) - x(m - 1));
    };
    // Expected conductivity parts: the concentration summed over nodes m - 1 and m, times the
    // mobility at m, times q2.
    auto sn = [&](int m) { return ((v(15, m) + v(15, m - 1)) * v(27, m)) * q2; };
    auto sp = [&](int m) { return ((v(16, m) + v(16, m - 1)) * v(28, m)) * q2; };

    struct Case {
        int q;
        int at;
        double expected;
    };
    const Case cases[] = {
        {14, 11, ((v(15, 11) + v(15, 10)) * v(23, 11) * q2) * v(27, 11)},
        {15, 2, ((v(16, 2) + v(16, 1)) * v(23, 2) * q2) * v(28, 2)},
        {16, 11, g(15, 11) * v(27, 11)},
        {17, 11, -(g(16, 11) * v(28, 11))},
        {27, 3, ((v(15, 3) - file.value(6, 3)) * 1.0E6) / v(9, 3)},
        {27, 5, 0.0},  // no recombination: the rate itself
        {28, 7, ((v(16, 7) - file.value(7, 7)) * 1.0E6) / v(10, 7)},
        {29, 11, sn(11)},
        {30, 21, sp(21)},
        {31, 11, 1.0 / (sp(11) + sn(11))},
        // The ends of the intermediate mesh, where a neighbouring node is missing.
        {14, 1, 0.0}, {15, 22, 0.0}, {16, 1, 0.0}, {17, 22, 0.0}, {29, 1, 0.0}, {30, 22, 0.0}, {31, 1, 0.0}, {31, 22, 0.0},
        {32, 1, 0.0}, {32, 4, 1.0}, {32, 22, 0.0},
    };
    // Every node is kept and there is only one picture, so in the plain layout index at is node
    // at; NX = 21 gives 22 intermediate points.
    select("9\n\n\n\n");
    ASSERT_FALSE(stopped);
    ASSERT_EQ(PX.NTT, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.q) + " at " + std::to_string(c.at));
        ASSERT_EQ(postproc::collect_profile_quantity(c.q), StageEnd::Go);
        EXPECT_DOUBLE_EQ(PX.ZVAL(c.at), c.expected);
    }
}

TEST_F(PostprocProfileQuantities, MetalMeshOfEachLayer) {
    // The expected positions equal (i - 0.5) * DXMETL for quantity 21 and (i - 0.5) * DXMETR for
    // quantity 22 at nodes 1, 11 and 21, e.g. 10.5 * 2.0E-4 = 21.0E-4.
    collect("21\n\n10\n-1\n", 21);
    EXPECT_DOUBLE_EQ(PX.XMET(1), 1.0E-4);
    EXPECT_DOUBLE_EQ(PX.XMET(2), 21.0E-4);
    EXPECT_DOUBLE_EQ(PX.XMET(3), 41.0E-4);
    for (int j = 4; j <= 9; ++j) EXPECT_EQ(PX.XMET(j), 0.0);
    ASSERT_EQ(postproc::collect_profile_quantity(22), StageEnd::Go);
    EXPECT_DOUBLE_EQ(PX.XMET(1), 1.5E-4);
    EXPECT_DOUBLE_EQ(PX.XMET(3), 61.5E-4);
    // Other quantities leave the metal mesh alone.
    ASSERT_EQ(postproc::collect_profile_quantity(27), StageEnd::Go);
    EXPECT_DOUBLE_EQ(PX.XMET(3), 61.5E-4);
}

TEST_F(PostprocProfileQuantities, ReadFaultNamesTheRecord) {
    struct Case {
        int q;
        std::size_t records;  // records the file keeps
        const char* name;
    };
    // Record length is 8 * (NX + 1) bytes with the default NX = 21.
    const std::size_t recl = 8 * 22;
    // Each cut ends the file just before picture record +17, +19 or +27 respectively, and the
    // expected report names TEMP, TEMPLI or MUN.
    for (const Case& c : {Case{16, 16, "TEMP"}, Case{21, 18, "TEMPLI"}, Case{31, 26, "MUN"}}) {
        SCOPED_TRACE(c.name);
        postproc::reset_state();
        file.times = {0.0};
        file.cut = c.records * recl;  // picture 1 ends before the record
        select("9\n\n\n\n");
        ASSERT_FALSE(stopped);
        testsupport::ConsoleCapture console;
        // A read fault ends the branch with Branch instead of stopping the program.
        EXPECT_EQ(postproc::collect_profile_quantity(c.q), StageEnd::Branch);
        const std::vector<std::string> lines = text_lines(console.output());
        ASSERT_EQ(lines.size(), 3u);
        // The message is padded to 50 columns and followed by the record name; the file name is
        // reported in upper case.
        EXPECT_EQ(lines[0], padded(" Read error of", 50) + c.name + "  from file:");
        EXPECT_EQ(lines[1], " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT");
        EXPECT_EQ(lines[2], " IOSTAT=  95");
        platform::close_all_units();
    }
}

// ---- The plot files -------------------------------------------------------

class PostprocProfilePlot : public ProfileTest {};

// Builds the expected 90-column title: the label in columns 0 to 40, the file name from column 41,
// and the header right-aligned to column 90, overwriting the file name when it is longer than 17
// characters.
std::string title(const std::string& label, const std::string& header) {
    std::string t = padded(label, 41) + "C:\\Kavro_win\\Kavro_dat\\DATPX.DAT";
    t += std::string(90 - t.size(), ' ');
    t.replace(90 - header.size(), header.size(), header);
    return t;
}

TEST_F(PostprocProfilePlot, PlainLayout) {
    const std::string out = run("9\n\n10\n-1\n");
    EXPECT_FALSE(stopped);
    const std::vector<std::string> lines = text_lines(plot("09"));
    // Count line, positions, times and values, nine 14-column fields per line, then the title and
    // both comments. Quantity 9 is record +15, so node 1 of picture 1 is 15000001 and of picture 2
    // (record 36) is 36000001; commas in the second comment become semicolons.
    const std::vector<std::string> expected = {
        "   3   2",
        " 1.0000000E-04 1.1000000E-03 2.1000000E-03" + zeros(6),
        " 0.0000000E+00 1.0000000E-06" + zeros(7),
        " 1.5000001E+07 3.6000001E+07 1.5000011E+07 3.6000011E+07 1.5000021E+07 3.6000021E+07" + zeros(3),
        title("Electron concentration (cm**-3)", "N (cm**-3)"),
        padded(file.comment1, 72),
        padded("second line; with; commas", 72),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(out.find(" Output of:\n C:\\Kavro_win\\Kavro_plot\\SURVIX09.PLT\n"), std::string::npos);
    EXPECT_FALSE(postproc::FAILED);
    // The plain layout writes no time or mesh axis files.
    EXPECT_FALSE(has_plot("9T"));
    EXPECT_FALSE(has_plot("9H"));
}

TEST_F(PostprocProfilePlot, LifetimesAreLabelledInMicroseconds) {
    // The lifetimes carry the factor 1.0E6: their files say microseconds.
    struct Case {
        int lang;
        int q;
        const char* label;
        const char* header;
    };
    for (const Case& c : {Case{2, 27, "Carrier life time electrons (us)", "TAUN (us)"},
                          Case{2, 28, "Carrier life time holes (us)", "TAUP (us)"},
                          Case{1, 27, "Ladungstraegerlebensdauer Elektr. (us)", "TAUN (us)"},
                          Case{1, 28, "Ladungstraegerlebensdauer Loecher (us)", "TAUP (us)"}}) {
        SCOPED_TRACE(c.label);
        postproc::reset_state();
        postproc::LANG = c.lang;
        // The first answer is the quantity, which also names the file, e.g. SURVIX27.PLT.
        run(std::to_string(c.q) + "\n\n10\n-1\n");
        const std::vector<std::string> lines = text_lines(plot(std::to_string(c.q)));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], title(c.label, c.header));
    }
}

TEST_F(PostprocProfilePlot, CommaLayoutWithItsAxisFiles) {
    // In the comma layout the plot file starts with mesh code H, the counts, and 1.5000001E+07 and
    // 3.6000021E+07, the lowest and highest of its values. The title and comments follow, then the
    // values picture by picture, each followed by a comma.
    run("9\n\n10\n-1\n", ',');
    EXPECT_EQ(text_lines(plot("09")), (std::vector<std::string>{
                                          "H,   3,   2, 1.5000001E+07, 3.6000021E+07",
                                          title("Electron concentration (cm**-3)", "N (cm**-3)"),
                                          padded(file.comment1, 72),
                                          padded("second line; with; commas", 72),
                                          " 1.5000001E+07, 1.5000011E+07, 1.5000021E+07, 3.6000001E+07, "
                                          "3.6000011E+07, 3.6000021E+07,",
                                      }));
    // The time axis file holds the picture count, the first and last times, the title and
    // comments, and then the times.
    EXPECT_EQ(text_lines(plot("9T")), (std::vector<std::string>{
                                          "   2, 0.0000000E+00, 1.0000000E-06",
                                          title("Time (s)", "t (s)"),
                                          padded(file.comment1, 72),
                                          padded("second line; with; commas", 72),
                                          " 0.0000000E+00, 1.0000000E-06,",
                                      }));
    EXPECT_EQ(text_lines(plot("9H")), (std::vector<std::string>{
                                          "   3, 1.0000000E-04, 2.1000000E-03",
                                          title("X-distribution; main mesh (cm)", "X main mesh  (cm)"),
                                          padded(file.comment1, 72),
                                          padded("second line; with; commas", 72),
                                          " 1.0000000E-04, 1.1000000E-03, 2.1000000E-03,",
                                      }));
    EXPECT_FALSE(has_plot("9Z"));
    EXPECT_FALSE(has_plot("9M"));
}

TEST_F(PostprocProfilePlot, MeshCodesDecideTheAxisFiles) {
    // Quantity 9 (main mesh) and quantity 11 (intermediate mesh): the plot of 11 carries code Z
    // with its 4 kept points, and both mesh axis files appear, still named with 9.
    run("9\n11\n\n10\n-1\n", ',');
    EXPECT_EQ(plot("11").substr(0, 12), "Z,   4,   2,");
    EXPECT_TRUE(has_plot("9H"));
    // Intermediate points 1, 11, 21 and 22 run from 0.5E-4 to 21 * 1.0E-4 + 0.5E-4 = 2.15E-3.
    EXPECT_EQ(plot("9Z").substr(0, 34), "   4, 5.0000000E-05, 2.1500000E-03");
    EXPECT_FALSE(has_plot("9M"));
}

TEST_F(PostprocProfilePlot, MetalAxisHoldsTheMeshOfTheLastMetalQuantity) {
    // Quantities 22 and 21 both carry code M; 9M holds the mesh of 21, the later metal quantity,
    // and 27 after it leaves that mesh unchanged.
    run("22\n21\n27\n\n10\n-1\n", ',');
    EXPECT_EQ(plot("22").substr(0, 2), "M,");
    EXPECT_EQ(plot("21").substr(0, 2), "M,");
    EXPECT_EQ(plot("9M").substr(0, 34), "   3, 1.0000000E-04, 4.1000000E-03");

    postproc::reset_state();
    // In the plain layout each plot file has its own position line, so 22 keeps the DXMETR mesh
    // and 21 the DXMETL mesh.
    run("22\n21\n\n10\n-1\n");
    EXPECT_EQ(text_lines(plot("22"))[1].substr(0, 42), " 1.5000000E-04 3.1500000E-03 6.1500000E-03");
    EXPECT_EQ(text_lines(plot("21"))[1].substr(0, 42), " 1.0000000E-04 2.1000000E-03 4.1000000E-03");
}

TEST_F(PostprocProfilePlot, QuantityZeroEverywhere) {
    const std::vector<double> none(22, 0.0);
    file.set_picture(1, 15, none);
    file.set_picture(2, 15, none);
    const std::string out = run("9\n\n10\n-1\n", ',');
    // In the comma layout the all-zero file is still announced but not written; the time axis is
    // written and the main-mesh axis is not.
    EXPECT_NE(out.find(" C:\\Kavro_win\\Kavro_plot\\SURVIX09.PLT"), std::string::npos);
    EXPECT_FALSE(has_plot("09"));
    EXPECT_TRUE(has_plot("9T"));
    EXPECT_FALSE(has_plot("9H"));

    postproc::reset_state();
    run("9\n\n10\n-1\n");
    EXPECT_TRUE(has_plot("09"));  // the plain layout has no zero check
}

TEST_F(PostprocProfilePlot, BlocksFillWholeLines) {
    struct Case {
        int nx;
        std::size_t position_lines;  // plain layout
        std::size_t value_lines;     // comma layout, 2 pictures
        std::size_t last_length;
    };
    // Every 3rd node: NX 25 keeps 9 positions (18 values), NX 28 keeps 10 (20 values).
    for (const Case& c : {Case{25, 1, 2, 134}, Case{28, 2, 3, 30}}) {
        SCOPED_TRACE(c.nx);
        postproc::reset_state();
        file.NX = c.nx;
        run("9\n\n3\n-1\n");
        const std::vector<std::string> plain = text_lines(plot("09"));
        // Count line, position lines, one time line for two pictures, value lines, title and two
        // comments; with nine values per line, the plain value lines match the comma ones in
        // number.
        EXPECT_EQ(plain.size(), 1 + c.position_lines + 1 + c.value_lines + 3);
        if (c.position_lines == 2) {
            // The second position line for NX 28 holds the last kept node, 28 * 1.0E-4, followed
            // by eight zero fields.
            EXPECT_EQ(plain[2], " 2.8000000E-03" + zeros(8));
        }

        postproc::reset_state();
        run("9\n\n3\n-1\n", ',');
        const std::vector<std::string> comma = text_lines(plot("09"));
        ASSERT_EQ(comma.size(), 4 + c.value_lines);
        for (std::size_t l = 4; l + 1 < comma.size(); ++l) EXPECT_EQ(comma[l].size(), 134u);
        EXPECT_EQ(comma.back().size(), c.last_length);
        EXPECT_EQ(comma.back().back() == ',', c.last_length != 134);
    }
}

TEST_F(PostprocProfilePlot, FileThatCannotBeOpenedIsLeftOut) {
    // A directory at the path of SURVIX09.PLT makes opening that file fail.
    std::filesystem::create_directories(drive.host(surface_name("09")));
    const std::string out = run("9\n11\n\n10\n-1\n", ',');
    EXPECT_NE(out.find(" Error during opening the output file\n C:\\Kavro_win\\Kavro_plot\\SURVIX09.PLT\n IOSTAT="),
              std::string::npos);
    // The other files are still written; the main-mesh axis file is missing along with the only
    // main-mesh plot.
    EXPECT_TRUE(has_plot("11"));
    EXPECT_TRUE(has_plot("9T"));
    EXPECT_TRUE(has_plot("9Z"));
    EXPECT_FALSE(has_plot("9H"));
}

TEST_F(PostprocProfilePlot, ReadFaultKeepsEarlierFilesAndWritesNoAxes) {
    file.times = {0.0};
    file.cut = 16 * 8 * 22;  // picture 1 ends before its temperature record
    // Quantity 9 (record +15) lies before the cut, but quantity 16 needs the temperature record
    // and fails; with one picture, no picture step is asked.
    const std::string out = run("9\n16\n\n10\n", ',');
    EXPECT_FALSE(stopped);
    // Files written before the fault remain, the failing quantity and all axis files are not
    // written, and FAILED is set without ending the program.
    EXPECT_TRUE(has_plot("09"));
    EXPECT_FALSE(has_plot("16"));
    EXPECT_FALSE(has_plot("9T"));
    EXPECT_NE(out.find("TEMP  from file:"), std::string::npos);
    EXPECT_TRUE(postproc::FAILED);
}

}  // namespace
}  // namespace profile_plot_test
}  // namespace postproc_test
