// Checks of the eight doping profiles (deck keys N1 to N4, P1 to P4): seven
// per profile, donor profiles 1 to 4 first, then acceptor profiles 1 to 4.
// Profiles 1 and 3 are unsigned; profiles 2 and 4 are signed and judge
// maximum and minimum by magnitude, demanding only equal signs.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "simulator/deck/deck_checks_table.h"
#include "simulator/ground/cb.h"

namespace sim::deck_checks {

namespace {

// Member pointers into CBRecord that name one profile's type, depth, maximum and minimum, so one
// set of lambdas serves all eight profiles; each lambda keeps its own copy of the Profile and
// reads CB only when its check runs.
struct Profile {
    std::int32_t CBRecord::*type;
    double CBRecord::*depth;
    double CBRecord::*max;
    double CBRecord::*min;
};

using Texts = std::array<std::string_view, 7>;

// Type, depth: the same for both kinds of profile.
void add_type_depth(std::vector<Check>& t, const Profile& p, const Texts& s) {
    // These three rows take texts s[0] to s[2], so every profile starts with the same three rows;
    // the type must lie in 1..5 by integer compare.
    t.push_back(single(s[0], [p] { return CB.*p.type < 1; }));
    t.push_back(single(s[1], [p] { return CB.*p.type > 5; }));
    // le also fails a non-finite depth, so a depth that is zero, negative or not a number is
    // reported under this text.
    t.push_back(single(s[2], [p] { return le(CB.*p.depth, CB.ZERO); }));
}

// Seven rows, s[0] to s[6]: the shared three, then maximum not below minimum, maximum not above
// EP23, minimum not negative and, for type 3 only, minimum not below EM8 times maximum.
void add_unsigned(std::vector<Check>& t, const Profile& p, const Texts& s) {
    add_type_depth(t, p, s);
    // lt is strict, so min = max = 0 passes this row; with the next two rows, min must lie in [0,
    // max] and max must not exceed EP23.
    t.push_back(single(s[3], [p] { return lt(CB.*p.max, CB.*p.min); }));
    t.push_back(single(s[4], [p] { return gt(CB.*p.max, CB.EP23); }));
    t.push_back(single(s[5], [p] { return lt(CB.*p.min, CB.ZERO); }));
    // Only the erfc profile needs a minimum that its width fit can reach.
    t.push_back(single(s[6], [p] { return CB.*p.type == 3 && lt(CB.*p.min, CB.EM8 * (CB.*p.max)); }));
}

// Same seven slots as add_unsigned, but judged on magnitudes: max = -1e18 with min = -1e15 passes
// every row, though min is numerically the greater.
void add_signed(std::vector<Check>& t, const Profile& p, const Texts& s) {
    add_type_depth(t, p, s);
    // sign_of counts zero as positive, so min = 0 with max = -5e17 fails here, while both zero
    // passes.
    t.push_back(single(s[3], [p] { return signs_differ(CB.*p.min, CB.*p.max); }));
    t.push_back(single(s[4], [p] { return gt(std::fabs(CB.*p.max), CB.EP23); }));
    // The magnitude form of max >= min: max = -1e15 with min = -1e18 fails this row.
    t.push_back(single(s[5], [p] { return gt(std::fabs(CB.*p.min), std::fabs(CB.*p.max)); }));
    t.push_back(single(s[6], [p] {
        return CB.*p.type == 3 && lt(std::fabs(CB.*p.min), CB.EM8 * std::fabs(CB.*p.max));
    }));
}

}  // namespace

// Appends 56 rows, seven per profile, in the order N1 to N4 then P1 to P4. Profiles 1 and 3 get
// the unsigned rows and profiles 2 and 4 the signed ones. Each text list must follow its helper's
// slot order. The texts are string literals, so the stored views stay valid after this call
// returns.
void add_profile_checks(std::vector<Check>& t) {
    using R = CBRecord;
    add_unsigned(t, {&R::PROFN1, &R::DN1, &R::NDMAX1, &R::NDMIN1},
                 {" PROFN1.LT.1", " PROFN1.GT.5", " DN1.LE.0D0", " NDMAX1.LT.NDMIN1", " NDMAX1.GT.1D23",
                  " NDMIN1.LT.0D0", " NDMIN1.LT.1D-8*NDMAX1"});
    add_signed(t, {&R::PROFN2, &R::DN2, &R::NDMAX2, &R::NDMIN2},
               {" PROFN2.LT.1", " PROFN2.GT.5", " DN2.LE.0D0", " DSIGN(NDMIN2).NE.DSIGN(NDMAX2)",
                " DABS(NDMAX2).GT.1D23", " DABS(NDMIN2).GT.DABS(NDMAX2)", " DABS(NDMIN2).LT.1D-8*DABS(NDMAX2)"});
    add_unsigned(t, {&R::PROFN3, &R::DN3, &R::NDMAX3, &R::NDMIN3},
                 {" PROFN3.LT.1", " PROFN3.GT.5", " DN3.LE.0D0", " NDMAX3.LT.NDMIN3", " NDMAX3.GT.1D23",
                  " NDMIN3.LT.0D0", " NDMIN3.LT.1D-8*NDMAX3"});
    add_signed(t, {&R::PROFN4, &R::DN4, &R::NDMAX4, &R::NDMIN4},
               {" PROFN4.LT.1", " PROFN4.GT.5", " DN4.LE.0D0", " DSIGN(NDMIN4).NE.DSIGN(NDMAX4)",
                " DABS(NDMAX4).GT.1D23", " DABS(NDMIN4).GT.DABS(NDMAX4)", " DABS(NDMIN4).LT.1D-8*DABS(NDMAX4)"});
    add_unsigned(t, {&R::PROFP1, &R::DP1, &R::NAMAX1, &R::NAMIN1},
                 {" PROFP1.LT.1", " PROFP1.GT.5", " DP1.LE.0D0", " NAMAX1.LT.NAMIN1", " NAMAX1.GT.1D23",
                  " NAMIN1.LT.0D0", " NAMIN1.LT.1D-8*NAMAX1"});
    add_signed(t, {&R::PROFP2, &R::DP2, &R::NAMAX2, &R::NAMIN2},
               {" PROFP2.LT.1", " PROFP2.GT.5", " DP2.LE.0D0", " DSIGN(NAMIN2).NE.DSIGN(NAMAX2)",
                " DABS(NAMAX2).GT.1D23", " DABS(NAMIN2).GT.DABS(NAMAX2)", " DABS(NAMIN2).LT.1D-8*DABS(NAMAX2)"});
    add_unsigned(t, {&R::PROFP3, &R::DP3, &R::NAMAX3, &R::NAMIN3},
                 {" PROFP3.LT.1", " PROFP3.GT.5", " DP3.LE.0D0", " NAMAX3.LT.NAMIN3", " NAMAX3.GT.1D23",
                  " NAMIN3.LT.0D0", " NAMIN3.LT.1D-8*NAMAX3"});
    add_signed(t, {&R::PROFP4, &R::DP4, &R::NAMAX4, &R::NAMIN4},
               {" PROFP4.LT.1", " PROFP4.GT.5", " DP4.LE.0D0", " DSIGN(NAMIN4).NE.DSIGN(NAMAX4)",
                " DABS(NAMAX4).GT.1D23", " DABS(NAMIN4).GT.DABS(NAMAX4)", " DABS(NAMIN4).LT.1D-8*DABS(NAMAX4)"});
}

}  // namespace sim::deck_checks
