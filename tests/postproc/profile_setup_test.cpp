// The profile branch's set-up (opening, header, comment check, menu, thinning
// answers), the choice of positions and pictures, and the quantity table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "postproc/postproc_state.h"
#include "postproc/profile_branch.h"
#include "postproc/profile_labels.h"
#include "tests/postproc/profile_fixture.h"

namespace postproc_test {
namespace profile_setup_test {
namespace {

using postproc::PX;
using postproc::StageEnd;

// LIST is 1-based: entries 1 to NLIST are the chosen quantities.
std::vector<int> chosen() {
    return std::vector<int>(postproc::LIST.begin() + 1, postproc::LIST.begin() + 1 + postproc::NLIST);
}

// The search resumes one character past each match, so overlapping occurrences are counted too.
int count_of(const std::string& text, std::string_view what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(PostprocProfileLabels, EntriesByLanguageAndHeaders) {
    // Labels are indexed by quantity and language (1 German, 2 English); quantity 33 is the time
    // axis.
    EXPECT_EQ(platform::rtrim(postproc::profile_label(19, 2)), "Temperature change in the silicon (K)");
    EXPECT_EQ(platform::rtrim(postproc::profile_label(19, 1)), "Temperaturaenderung im Silizium (K)");
    EXPECT_EQ(platform::rtrim(postproc::profile_label(33, 1)), "Zeit (S)");
    EXPECT_EQ(platform::rtrim(postproc::profile_label(33, 2)), "Time (s)");
    EXPECT_EQ(postproc::profile_label(12, 2), "Electron current density(total)(A/cm**2)");
    // Quantities 19, 21 and 22 share one header.
    for (int q : {19, 21, 22}) EXPECT_EQ(platform::rtrim(postproc::profile_header(q)), "T-T0 (K)");
    EXPECT_EQ(postproc::profile_header(31), "1/(SN+SP) (Ohm cm)");
    EXPECT_EQ(platform::rtrim(postproc::profile_header(36)), "X metal mesh (cm)");
}

TEST(PostprocProfileLabels, TitleLineColumns) {
    postproc::LANG = 2;
    // The label is padded to 41 columns, the 32-character file name starts at column 41, and the
    // header is right-aligned to column 90.
    const std::string t9 = postproc::profile_title(9);
    ASSERT_EQ(t9.size(), 90u);
    EXPECT_EQ(t9.substr(0, 41), "Electron concentration (cm**-3)          ");
    EXPECT_EQ(t9.substr(41, 32), "C:\\Kavro_win\\Kavro_dat\\DATPX.DAT");
    EXPECT_EQ(t9.substr(73), "       N (cm**-3)");
    // An 18-character header starts in column 73 and replaces the last
    // character of the file name.
    const std::string t29 = postproc::profile_title(29);
    EXPECT_EQ(t29.substr(41, 31), "C:\\Kavro_win\\Kavro_dat\\DATPX.DA");
    EXPECT_EQ(t29.substr(72), "E*MUN*N (1/Ohm cm)");
    postproc::LANG = 1;
    EXPECT_EQ(postproc::profile_title(34).substr(0, 30), "X-Verteilung; Hauptgitter (cm)");
    postproc::LANG = 2;
}

using PostprocProfileSetup = ProfileTest;

TEST_F(PostprocProfileSetup, ProfileFileOfAnotherRunEndsTheBranch) {
    // The time-series branch has read nothing: its comments are NUL characters.
    write_file();
    testsupport::ConsoleCapture console("9\n");
    // profile_branch is called outside a try, so this mismatch must end the branch without a
    // ProgramStop.
    postproc::profile_branch();
    const std::vector<std::string> lines = text_lines(console.output());
    // The report gives the PX comment before the PT comment, first lines then second lines, and an
    // IOSTAT of 0.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], " Comments in PT and PX files are different:");
    EXPECT_EQ(lines[1], std::string(file.comment1) + std::string(72 - file.comment1.size(), ' '));
    EXPECT_EQ(lines[2], std::string(72, '\0'));
    EXPECT_EQ(lines[3], std::string(file.comment2) + std::string(72 - file.comment2.size(), ' '));
    EXPECT_EQ(lines[4], std::string(72, '\0'));
    EXPECT_EQ(lines[5], " IOSTAT=   0");
    EXPECT_FALSE(has_plot("09"));
}

TEST_F(PostprocProfileSetup, CommentsAreComparedExactly) {
    write_file();
    series_read(0.0, 1.0);
    postproc::KTM172[0] = 'p';  // case differs in one character
    testsupport::ConsoleCapture console("9\n");
    // A single changed character is enough to end the stage with Branch.
    EXPECT_EQ(postproc::profile_setup(), StageEnd::Branch);
    EXPECT_NE(console.output().find(" Comments in PT and PX files are different:"), std::string::npos);
}

TEST_F(PostprocProfileSetup, CommentLinesOfThePlotFiles) {
    select("9\n\n\n\n");
    // COM1 and COM2 are the comments blank-padded to 90 columns, with commas turned into
    // semicolons as the plot files show.
    EXPECT_EQ(postproc::COM1, file.comment1 + std::string(90 - file.comment1.size(), ' '));
    EXPECT_EQ(postproc::COM2, "second line; with; commas" + std::string(90 - 25, ' '));
}

struct MenuCase {
    const char* input;
    std::vector<int> list;
    int already;  // times message 24
    int wrong;    // times "Wrong input"
    bool ends_program;
};

TEST_F(PostprocProfileSetup, MenuAnswers) {
    const std::vector<int> all = [] {
        std::vector<int> v;
        for (int q = 1; q <= 32; ++q) v.push_back(q);
        return v;
    }();
    // 77 and 88 replace the list: 3 then 77 gives exactly 1 to 32, and 7 then 88 leaves 7 out. A
    // repeated number is reported and kept once, and 40 or -1 each print Wrong input. Zero after
    // entries ends the menu, while 0 or a blank with an empty list, or B, ends the program.
    const MenuCase cases[] = {
        {"5\n5\n0\n\n\n", {5}, 1, 0, false},
        {"3\n77\n\n\n", all, 0, 0, false},
        {"7\n88\n\n\n", {1, 6, 9, 10, 11, 12, 13, 19, 20, 21, 22}, 0, 0, false},
        {"123\n0\n\n\n", {12}, 0, 0, false},
        {"40\n-1\n2\n\n\n\n", {2}, 0, 2, false},
        {"40\n0\n", {}, 0, 1, true},
        {"\n", {}, 0, 0, true},
        {"4\nB\n", {4}, 0, 0, true},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.input);
        postproc::reset_state();
        // select catches ProgramStop and sets stopped.
        const std::string out = select(c.input);
        EXPECT_EQ(chosen(), c.list);
        EXPECT_EQ(count_of(out, " Input data error, number was already entered"), c.already);
        EXPECT_EQ(count_of(out, "\nWrong input\n"), c.wrong);
        EXPECT_EQ(stopped, c.ends_program);
        if (c.ends_program) {
            // Ending the program prints message 57.
            EXPECT_NE(out.find(" End of KAVROP77, Press ENTER"), std::string::npos);
        }
    }
}

TEST_F(PostprocProfileSetup, MenuLines) {
    // Entries 2 to 33 of lines are the 32 menu items, each padded to the same width; the 77 and 88
    // choices follow.
    const std::vector<std::string> lines = text_lines(select("9\n\n\n\n"));
    ASSERT_GT(lines.size(), 45u);
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[1], " enter:");
    EXPECT_EQ(lines[2], "  1=Recombination centre (cm**-3)           ");
    EXPECT_EQ(lines[33], " 32=Displacement current density (A/cm**2)  ");
    EXPECT_EQ(lines[34], " 77=All");
    EXPECT_EQ(lines[35], " 88=files 1,6,9,10,11,12,13,19,20,21 and 22");
    EXPECT_EQ(lines[44], "    Enter only one number at once!");
    EXPECT_EQ(lines[45], " How many X-points should be read from");
    EXPECT_EQ(lines[46], " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT ?");
}

TEST_F(PostprocProfileSetup, NegativeMeshStepIsAskedAgainWithoutTheQuestion) {
    // Quantity 9, then 0 to end the menu, -2 refused once, then 3; the X-points question is not
    // printed again.
    const std::string out = select("9\n0\n-2\n3\n\n");
    EXPECT_EQ(count_of(out, " Input data error:"), 1);
    EXPECT_EQ(count_of(out, " How many X-points"), 1);
    EXPECT_EQ(PX.NSTEPX, 3);
}

TEST_F(PostprocProfileSetup, PictureStepAnswers) {
    struct Case {
        const char* answer;
        int nstept;
        double dtfac;
    };
    // A blank keeps step 1 with DTFAC 1.0E-4; a positive n keeps DTFAC, while a negative -n gives
    // step n with DTFAC 0.
    for (const Case& c : {Case{"\n", 1, 1.0E-4}, Case{"-1\n", 1, 0.0}, Case{"4\n", 4, 1.0E-4}, Case{"-3\n", 3, 0.0}}) {
        SCOPED_TRACE(c.answer);
        file.times = {0.0, 1.0E-6, 2.0E-6, 3.0E-6, 4.0E-6, 5.0E-6, 6.0E-6, 7.0E-6, 8.0E-6, 9.0E-6, 10.0E-6, 11.0E-6, 12.0E-6};
        write_file();
        series_read(0.0, 1.0);
        // Menu choice, blank to end the menu, blank mesh step, then the answer under test.
        testsupport::ConsoleCapture console(std::string("9\n\n\n") + c.answer);
        ASSERT_EQ(postproc::profile_setup(), StageEnd::Go);
        EXPECT_EQ(PX.NSTEPT, c.nstept);
        EXPECT_EQ(PX.DTFAC, c.dtfac);
        platform::close_all_units();
    }
}

TEST_F(PostprocProfileSetup, OnePictureIsNotAskedForItsStep) {
    file.times = {0.0};
    const std::string out = select("9\n\n\n\n");
    EXPECT_FALSE(stopped);
    // With one picture the T-points question is not printed and the defaults stay.
    EXPECT_EQ(out.find(" How many T-points"), std::string::npos);
    EXPECT_EQ(PX.NSTEPT, 1);
    EXPECT_EQ(PX.DTFAC, 1.0E-4);
    EXPECT_EQ(PX.NTT, 1);
}

TEST_F(PostprocProfileSetup, FaultsOfTheOpeningAndTheHeader) {
    struct Case {
        const char* what;
        std::int32_t nx;
        std::int32_t nt;
        std::size_t cut;
        std::vector<std::string> report;
        bool ends_program;
    };
    // Six bytes cannot give the 8 bytes of NT and NX, and NX of 25000 or -4 gives a record length
    // that is refused; these three end the program with status 1. NX = 0 gives 8-byte records
    // against a header of 4 + 4 + 3 * 8 + 2 * 72 = 176 bytes, and NT = 0 is reported without an
    // IOSTAT.
    const Case cases[] = {
        {"file shorter than NT and NX", 21, ProfileFile::COUNT_PICTURES, 6,
         {" Error during opening the file", " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT", " IOSTAT=  95"}, true},
        {"mesh larger than a work profile", 25000, ProfileFile::COUNT_PICTURES, 0,
         {" Error during opening the file", " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT", " IOSTAT=  69"}, true},
        {"negative mesh", -4, ProfileFile::COUNT_PICTURES, 0,
         {" Error during opening the file", " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT", " IOSTAT=  69"}, true},
        {"records too short for the header", 0, ProfileFile::COUNT_PICTURES, 0,
         {" Read error of: NT, NX, DXMETL, DXMETR,", " TEMP0, KTM172 and KMT272 from file:",
          " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT", " IOSTAT= 108"}, false},
        {"no pictures", 21, 0, 0, {" NXT or NX is zero"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        postproc::reset_state();
        file.NX = c.nx;
        file.NT = c.nt;
        file.cut = c.cut;
        if (c.nx > 1000 || c.nx < 0) {
            // Only the first 8 bytes matter: the record length is refused.
            std::string bytes(8, '\0');
            const std::int32_t nt = 1;
            std::memcpy(&bytes[0], &nt, 4);
            std::memcpy(&bytes[4], &c.nx, 4);
            drive.write_file(PROFILE_FILE, bytes);
        } else {
            write_file();
        }
        series_read(0.0, 1.0);
        testsupport::ConsoleCapture console("9\n\n\n\n");
        stopped = false;
        // status stays -1 unless a ProgramStop supplies one.
        int status = -1;
        try {
            postproc::profile_branch();
        } catch (const platform::ProgramStop& stop) {
            stopped = true;
            status = stop.status;
        }
        platform::close_all_units();
        // Every one of these faults costs the profile files: a failure.
        EXPECT_TRUE(postproc::FAILED);
        std::vector<std::string> lines = text_lines(console.output());
        if (c.ends_program) {
            EXPECT_EQ(status, 1);
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines.back(), " End of KAVROP77, Press ENTER");
            // The last two lines, ending with message 57, follow the report and are dropped before
            // the comparison.
            lines.resize(lines.size() - 2);
        }
        EXPECT_EQ(lines, c.report);
        EXPECT_EQ(stopped, c.ends_program);
    }
}

// ---- Positions and pictures ---------------------------------------------

struct MeshCase {
    int nx;
    const char* answer;
    int nstepx;
    std::vector<int> main;          // kept indices of the main mesh
    std::vector<int> intermediate;  // kept indices of the intermediate mesh
};

using PostprocProfileSelection = ProfileTest;

TEST_F(PostprocProfileSelection, MeshThinning) {
    // Step 3 on NX 21 reaches 19 and then adds node 21, while the 22 intermediate points reach 19
    // and add 22. On NX 22 the step lands on 22 itself and 23 is added. A step of 50 is brought
    // down to NX = 21, leaving only the two ends.
    const MeshCase cases[] = {
        {21, "3", 3, {1, 4, 7, 10, 13, 16, 19, 21}, {1, 4, 7, 10, 13, 16, 19, 22}},
        {22, "3", 3, {1, 4, 7, 10, 13, 16, 19, 22}, {1, 4, 7, 10, 13, 16, 19, 22, 23}},
        {21, "50", 21, {1, 21}, {1, 22}},
        {21, "", 1, {}, {}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + " / " + c.answer);
        postproc::reset_state();
        file.NX = c.nx;
        select(std::string("9\n\n") + c.answer + "\n\n");
        ASSERT_FALSE(stopped);
        EXPECT_EQ(PX.NSTEPX, c.nstepx);
        std::vector<int> main = c.main, inter = c.intermediate;
        if (main.empty()) {
            for (int i = 1; i <= c.nx; ++i) main.push_back(i);
            for (int i = 1; i <= c.nx + 1; ++i) inter.push_back(i);
        }
        ASSERT_EQ(PX.NXH, static_cast<int>(main.size()));
        ASSERT_EQ(PX.NXZ, static_cast<int>(inter.size()));
        for (int j = 1; j <= PX.NXH; ++j) EXPECT_DOUBLE_EQ(PX.XHT(j), file.value(2, main[j - 1]));
        for (int j = 1; j <= PX.NXZ; ++j) EXPECT_DOUBLE_EQ(PX.XZT(j), file.value(3, inter[j - 1]));
        // NXH9 is NXH rounded up to a multiple of 9, e.g. 8 kept nodes give 9, and the tail is
        // zero.
        EXPECT_EQ(PX.NXH9 % 9, 0);
        EXPECT_LT(PX.NXH9 - PX.NXH, 9);
        for (int j = PX.NXH + 1; j <= PX.NXH9; ++j) EXPECT_EQ(PX.XHT(j), 0.0);
        for (int j = PX.NXZ + 1; j <= PX.NXZ9; ++j) EXPECT_EQ(PX.XZT(j), 0.0);
    }
}

TEST_F(PostprocProfileSelection, LargeMeshStepIsRaised) {
    file.NX = 999;
    file.times = {0.0};
    // One picture, so the answers end with the mesh step of 2.
    select("9\n\n2\n");
    EXPECT_EQ(PX.NSTEPX, 2);
    // Odd nodes 1 to 999 give 500; the 1000 intermediate points also keep node 1000, giving 501.
    EXPECT_EQ(PX.NXH, 500);
    EXPECT_EQ(PX.NXZ, 501);
}

std::vector<double> spaced(int n, double dt) {
    std::vector<double> t;
    for (int p = 0; p < n; ++p) t.push_back(p * dt);
    return t;
}

TEST_F(PostprocProfileSelection, TimeWindow) {
    struct Case {
        double tanf, tend;
        int ianf, iend;
    };
    // Ten pictures from 0 to 9.0E-6. The window runs from the first picture at or after TANF to
    // the last at or before TEND, so 2.5E-6 to 6.0E-6 keeps pictures 4 to 7. A window past the end
    // keeps picture 10, and a reversed window keeps only the picture at TANF.
    for (const Case& c : {Case{2.5E-6, 6.0E-6, 4, 7}, Case{0.0, 0.0, 1, 1}, Case{20.0E-6, 30.0E-6, 10, 10},
                          Case{5.0E-6, 1.0E-6, 6, 6}, Case{0.0, 1.0, 1, 10}}) {
        SCOPED_TRACE(std::to_string(c.tanf) + " " + std::to_string(c.tend));
        postproc::reset_state();
        file.times = spaced(10, 1.0E-6);
        select("9\n\n\n-1\n", c.tanf, c.tend);
        ASSERT_FALSE(stopped);
        EXPECT_EQ(PX.IANF, c.ianf);
        EXPECT_EQ(PX.IEND, c.iend);
        ASSERT_EQ(PX.NTT, c.iend - c.ianf + 1);
        // T2(k) is the time of picture IANF + k - 1, e.g. IANF 4 gives 3.0E-6 for k = 1.
        for (int k = 1; k <= PX.NTT; ++k) EXPECT_DOUBLE_EQ(PX.T2(k), (c.ianf + k - 2) * 1.0E-6);
        for (int k = PX.NTT + 1; k <= PX.NTT9; ++k) EXPECT_EQ(PX.T2(k), 0.0);
    }
}

TEST_F(PostprocProfileSelection, StepUnderTheCapacityKeepsTheLastPicture) {
    // NX 100 gives 101 intermediate points; 246 visited pictures plus the closing one make 247
    // pictures of 101 values, which is 24947 values.
    file.NX = 100;
    file.times = spaced(492, 1.0E-7);
    select("9\n\n1\n\n");
    EXPECT_EQ(PX.NXZ, 101);
    EXPECT_EQ(PX.NTMAX, 246);
    // Spreading 492 pictures over 246 gives a step of 2: pictures 1, 3, ..., 491 are visited and
    // 492 is added.
    EXPECT_EQ(PX.NSTEPT, 2);
    EXPECT_EQ(PX.NTVIS, 246);
    ASSERT_EQ(PX.NTT, 247);
    EXPECT_EQ(PX.NZZ, 24947);
    EXPECT_DOUBLE_EQ(PX.T2(246), 490 * 1.0E-7);
    EXPECT_DOUBLE_EQ(PX.T2(247), 491 * 1.0E-7);
    EXPECT_EQ(PX.ILIM, 493);
}

TEST_F(PostprocProfileSelection, ValueStoreHoldsTheClosingPictureWhenTheMeshDividesIt) {
    // 50 intermediate points divide the 25000-value store: the closing
    // picture must still find room.
    file.NX = 49;
    file.times = spaced(1000, 1.0E-7);
    select("9\n\n1\n\n");
    EXPECT_EQ(PX.NXZ, 50);
    EXPECT_LE(PX.NZZ, postproc::PROFILE_VALUES);
    // The last kept time is that of the last picture, 999 * 1.0E-7.
    EXPECT_DOUBLE_EQ(PX.T2(PX.NTT), 999 * 1.0E-7);
}

TEST_F(PostprocProfileSelection, PicturesTooCloseToTheLastKeptOneAreLeftOut) {
    file.times = {0.0, 0.5E-9, 2.0E-9, 2.5E-9, 1.0E-5};
    select("9\n\n\n\n");
    // DTSEP equals DTFAC 1.0E-4 times the last time 1.0E-5. Pictures at 0.5E-9 and 2.5E-9 lie
    // closer than that to the last kept picture and are dropped, while the final picture is kept.
    EXPECT_DOUBLE_EQ(PX.DTSEP, 1.0E-9);
    ASSERT_EQ(PX.NTT, 3);
    EXPECT_EQ(PX.NTVIS, 5);
    EXPECT_EQ(PX.T2(1), 0.0);
    EXPECT_EQ(PX.T2(2), 2.0E-9);
    EXPECT_EQ(PX.T2(3), 1.0E-5);

    postproc::reset_state();
    // Picture step -1 sets DTFAC to 0, so no picture counts as too close.
    select("9\n\n\n-1\n");
    EXPECT_EQ(PX.DTSEP, 0.0);
    EXPECT_EQ(PX.NTT, 5);
}

TEST_F(PostprocProfileSelection, EveryThirdPicture) {
    file.times = spaced(8, 1.0E-6);
    select("9\n\n\n-3\n");
    EXPECT_EQ(PX.NSTEPT, 3);
    ASSERT_EQ(PX.NTT, 4);  // 1, 4, 7 visited, 8 added
    EXPECT_EQ(PX.NTVIS, 3);
    // Picture 8 is at 7.0E-6 because the times start at 0.
    EXPECT_DOUBLE_EQ(PX.T2(4), 7.0E-6);
    EXPECT_DOUBLE_EQ(PX.TT(4), 7.0E-6);
    EXPECT_EQ(PX.ILIM, 10);
}

TEST_F(PostprocProfileSelection, ReadFaults) {
    struct Case {
        const char* what;
        std::int32_t nt;
        std::size_t cut_records;
        double tanf;
        const char* message;
        const char* status;
    };
    const std::size_t recl = 8 * 22;
    // Cuts of 1 or 2 records end the file before the main or intermediate mesh record. NT = 5
    // against two pictures fails the time scan: forward when TANF = 1.0 lies past every picture,
    // backward otherwise. A negative NT fails the backward scan as well.
    for (const Case& c : {Case{"main mesh", ProfileFile::COUNT_PICTURES, 1, 0.0, " Read error of X (main mesh) from:", " IOSTAT=  95"},
                          Case{"intermediate mesh", ProfileFile::COUNT_PICTURES, 2, 0.0, " Read error of X (intermediate mesh) from:", " IOSTAT=  95"},
                          Case{"forward scan", 5, 0, 1.0, " Error during forward reading T from:", " IOSTAT=  95"},
                          Case{"backward scan", 5, 0, 0.0, " Error during backward reading T from:", " IOSTAT=  95"},
                          Case{"negative count", -3, 0, 0.0, " Error during backward reading T from:", " IOSTAT=  95"}}) {
        SCOPED_TRACE(c.what);
        postproc::reset_state();
        file.NT = c.nt;
        // A cut of 0 leaves the file whole.
        file.cut = c.cut_records * recl;
        postproc::StageEnd end = StageEnd::Go;
        const std::vector<std::string> lines = text_lines(select("9\n\n\n\n", c.tanf, 1.0, &end));
        platform::close_all_units();
        // Each fault ends the stage with Branch; the last three lines are the message, the file
        // name and the IOSTAT.
        EXPECT_EQ(end, StageEnd::Branch);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], c.message);
        EXPECT_EQ(lines[lines.size() - 2], " C:\\Kavro_win\\Kavro_dat\\DATPX.DAT");
        EXPECT_EQ(lines.back(), c.status);
    }
}

}  // namespace
}  // namespace profile_setup_test
}  // namespace postproc_test
