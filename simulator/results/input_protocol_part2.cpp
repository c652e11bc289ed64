// Input-data protocol, part 2: the deck's tables, the irradiation, centre and
// platinum parameters and the concentrations over the mesh.
#include <string>

#include "platform/fortran_io.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/newpag.h"
#include "simulator/results/input_protocol.h"
#include "simulator/results/input_protocol_detail.h"

namespace sim {

namespace {

using protocol::put;
using protocol::underline;

// Asks NEWPAG for room for the given number of lines on the protocol unit, using the shared
// counter CB.LINES.
void announce(int lines) { NEWPAG(CB.IUPROT, CB.LINES, lines); }

// A table of position (or time) and value pairs, one pair to a line.
void pairs(int count, const NodeArray& first, const NodeArray& second) {
    // Only two of the format's ten fields are used, so each pair takes one line; a count of zero
    // prints nothing.
    for (int i = 1; i <= count; ++i) put("(10(1X, 1PD12.5))", {first(i), second(i)});
}

// A table headed by a title, its underline and the column heading.
void titled_table(const std::string& title, std::string_view columns, int count, const NodeArray& first,
                  const NodeArray& second) {
    // The five extra lines are the ones the format writes before the pairs: an empty line, the
    // title, the underline, an empty line and the column heading.
    announce(count + 5);
    put("(/, A, /, A, 2/, A)", {title, underline(title.size()), columns});
    pairs(count, first, second);
}

void irradiation_and_platinum() {
    const CBRecord& c = CB;
    // 18 is exactly the number of lines written up to the next request, through the CPAZ line.
    announce(18);
    put("");
    put(MSGT(263));
    put(underline(MSGT(263).size()));
    put("(' HE1 =', 1PD12.5, ' cm**-3  HE2 =', 1PD12.5, ' cm**-3')", {c.HE1, c.HE2});
    put("(' HE3 =', 1PD12.5, ' cm      HE4 =', 1PD12.5, ' cm')", {c.HE3, c.HE4});
    put("(' HE5 =', 1PD12.5, '         HE6 =', 1PD12.5)", {c.HE5, c.HE6});
    put("");
    put("(' PTKONZ =', 1PD12.5, ' cm**-3')", {c.PTKONZ});
    put("");
    put("(' AXK_HE =', 1PD12.5, '         AXK_EE =', 1PD12.5)", {c.AXK_HE, c.AXK_EE});
    put("(' VXK_HE =', 1PD12.5, '         VXK_EE =', 1PD12.5)", {c.VXK_HE, c.VXK_EE});
    put("(' EHEMODE =', I2)", {c.EHEMODE});
    put("");
    put(MSG(262));
    put("(' BAZAKZ =', 1PD12.5, '          ECAAZ  =', 1PD12.5, ' V')", {c.BAZAKZ, c.ECAAZ});
    put("(' CNAZ1  =', 1PD12.5, ' cm**3/s  CNAZ2  =', 1PD12.5, ' K')", {c.CNAZ1, c.CNAZ2});
    put("(' CNAZ12 =', 1PD12.5, ' cm**3/s  CNAZ22 =', 1PD12.5, ' K')", {c.CNAZ12, c.CNAZ22});
    put("(' CPAZ1  =', 1PD12.5, ' cm**3/s  CPAZ2  =', 1PD12.5, ' V')", {c.CPAZ1, c.CPAZ2});

    // 23 is exactly the number of lines written from here to the end of the platinum acceptor
    // block.
    announce(23);
    put("");
    put(MSG(261));
    put("(' BVZAKZ =', 1PD12.5, '          ECAVZ  =', 1PD12.5, ' V')", {c.BVZAKZ, c.ECAVZ});
    put("(' CNVZ1  =', 1PD12.5, ' cm**3/s  CNVZ2  =', 1PD12.5, ' V')", {c.CNVZ1, c.CNVZ2});
    put("(' CPVZ1  =', 1PD12.5, ' cm**3/s  CPVZ2  =', 1PD12.5, ' V')", {c.CPVZ1, c.CPVZ2});
    put("(' ECAVZ2 =', 1PD12.5, ' V        CNVZ12 =', 1PD12.5, ' cm**3/s')", {c.ECAVZ2, c.CNVZ12});
    put("(' CNVZ22 =', 1PD12.5, ' K        CPVZ12 =', 1PD12.5, ' cm**3/s')", {c.CNVZ22, c.CPVZ12});
    put("(' CPVZ22 =', 1PD12.5, ' K')", {c.CPVZ22});
    put("");
    put(MSG(260));
    put("(' BKZDON =', 1PD12.5, '          EDVKZ  =', 1PD12.5, ' V')", {c.BKZDON, c.EDVKZ});
    put("(' CNKZ1  =', 1PD12.5, ' cm**3/s  CNKZ2  =', 1PD12.5, ' V')", {c.CNKZ1, c.CNKZ2});
    put("(' CPKZ1  =', 1PD12.5, ' cm**3/s')", {c.CPKZ1});
    put("");
    put(MSG(259));
    put("(' BPTDON  =', 1PD12.5, '          EDVPT   =', 1PD12.5, ' V')", {c.BPTDON, c.EDVPT});
    put("(' CNPTDMA =', 1PD12.5, ' cm**3/s  CNPTDEX =', 1PD12.5)", {c.CNPTDMA, c.CNPTDEX});
    put("(' CPPTDMA =', 1PD12.5, ' cm**3/s  CPPTDEX =', 1PD12.5)", {c.CPPTDMA, c.CPPTDEX});
    put("");
    put(MSG(258));
    put("(' BPTAKZ  =', 1PD12.5, '          ECAPT   =', 1PD12.5, ' V')", {c.BPTAKZ, c.ECAPT});
    put("(' CNPTAMA =', 1PD12.5, ' cm**3/s  CNPTAEX =', 1PD12.5)", {c.CNPTAMA, c.CNPTAEX});
    put("(' CPPTAMA =', 1PD12.5, ' cm**3/s  CPPTAEX =', 1PD12.5)", {c.CPPTAMA, c.CPPTAEX});
}

// One profile over the mesh in cm**-3, under "Concentrations of" and the
// quantity's message.
void concentrations(int message, const NodeArray& q) {
    // The format writes an empty line, the title, the underline and a closing empty line, which
    // with the value lines matches the r+4 requested by the callers.
    const std::string title = std::string(MSGT(210)) + std::string(MSGT(message));
    put("(/, A, /, A, /)", {title, underline(title.size())});
    const double s = CB.CSCALE;
    // Only nodes 1..NMAX are printed, unlike the NMAX+1 mesh positions. Each value is printed
    // multiplied by CSCALE.
    protocol::value_lines(1, CB.NMAX, "1X, 1PD12.5", [&](int i) { return s * q(i); });
}

}  // namespace

void input_protocol_part2() {
    const CBRecord& c = CB;
    // A table with a count of zero still prints its title and column heading.
    titled_table(std::string(MSGT(265)), MSG(266), c.NIGTAB, c.IGZEIT, c.IGWERT);
    titled_table(std::string(MSGT(193)) + ":", MSG(264), c.NDON, c.DONX, c.DON0);
    titled_table(std::string(MSGT(192)) + ":", MSG(264), c.NAKZ, c.AKZX, c.AKZ0);
    irradiation_and_platinum();

    // The two extra lines are the blank line and the column heading.
    announce(c.NNRZ + 2);
    put(" ");
    put(MSG(257));
    pairs(c.NNRZ, c.NRZX, c.NRZ0);

    titled_table(std::string(MSGT(256)), MSGT(255), c.NTAUN, c.TAUNX, c.TAUN0);
    titled_table(std::string(MSGT(254)), MSGT(255), c.NTAUP, c.TAUPX, c.TAUP0);

    // r is the number of value lines for NMAX values: NMAX=25 gives 3.
    const int r = (c.NMAX + 9) / 10;
    concentrations(237, c.ND);
    // The ND profile gets no page request of its own. The counter is then set to r+5 before the NA
    // profile asks for r+4.
    CB.LINES = r + 5;
    announce(r + 4);
    concentrations(236, c.NA);
    // The centre profile appears only when RZAON or RZBON is set, and the irradiation profile only
    // when HE1 or HE2 exceeds ZERO.
    if (c.RZAON || c.RZBON) {
        announce(r + 4);
        concentrations(235, c.NRZ);
    }
    if (c.HE1 > c.ZERO || c.HE2 > c.ZERO) {
        announce(r + 4);
        concentrations(234, c.NIRR);
    }
}

}  // namespace sim
