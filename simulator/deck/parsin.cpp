#include "simulator/deck/parsin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/deck/deck_keys.h"
#include "simulator/deck/deck_report.h"
#include "simulator/deck/deck_state.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/error_unit.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"

namespace sim {

namespace {

struct DeckGroup {
    std::string_view code;
    void (*read)();
};

// The group codes in the order they are tested: the first whose characters
// stand at the start of the key takes the line (TIME is a TI line, DONX a DON
// line, TREX none).
constexpr DeckGroup GROUPS[] = {
    {"TI", deck_keys::TI},     {"LO", deck_keys::LO},     {"DX", deck_keys::DX},   {"RT", deck_keys::RT},
    {"ME", deck_keys::ME},     {"UI", deck_keys::UI},     {"TREXP", deck_keys::TREXP},
    {"OS", deck_keys::OS},     {"RC", deck_keys::RC},     {"ST", deck_keys::ST},   {"N1", deck_keys::N1},
    {"N2", deck_keys::N2},     {"N3", deck_keys::N3},     {"N4", deck_keys::N4},   {"P1", deck_keys::P1},
    {"P2", deck_keys::P2},     {"P3", deck_keys::P3},     {"P4", deck_keys::P4},   {"NDX", deck_keys::NDX},
    {"NDW", deck_keys::NDW},   {"NAX", deck_keys::NAX},   {"NAW", deck_keys::NAW}, {"NRZX", deck_keys::NRZX},
    {"NRZW", deck_keys::NRZW}, {"HE", deck_keys::HE},     {"EHE", deck_keys::EHE}, {"AZ", deck_keys::AZ},
    {"V1Z", deck_keys::V1Z},   {"V2Z", deck_keys::V2Z},   {"KZ", deck_keys::KZ},   {"PTD", deck_keys::PTD},
    {"PTA", deck_keys::PTA},   {"DL", deck_keys::DL},     {"LZ", deck_keys::LZ},   {"LW", deck_keys::LW},
    {"RZE", deck_keys::RZE},   {"RW", deck_keys::RW},     {"BG", deck_keys::BG},   {"SR", deck_keys::SR},
    {"TNX", deck_keys::TNX},   {"TNW", deck_keys::TNW},   {"TPX", deck_keys::TPX}, {"TPW", deck_keys::TPW},
    {"IGT", deck_keys::IGT},   {"IGW", deck_keys::IGW},   {"SU", deck_keys::SU},   {"EF", deck_keys::EF},
    {"EP", deck_keys::EP},     {"DON", deck_keys::DON},   {"AKZ", deck_keys::AKZ}, {"RZD", deck_keys::RZD},
    {"RZA", deck_keys::RZA},   {"AU", deck_keys::AU},     {"AV", deck_keys::AV},   {"MUT", deck_keys::MUT},
    {"MUN", deck_keys::MUN},   {"MUP", deck_keys::MUP},   {"MUE", deck_keys::MUE},
};
static_assert(std::size(GROUPS) == 58);

std::string_view line_view() { return std::string_view(DECK.line, DECK_LINE_LENGTH); }

// A line fault: two messages into the protocol, and in screen mode the line
// (in `width` columns per record) and the messages on the screen.
void line_fault(int first, int second, int width) {
    DECK.DECKOK = false;
    platform::write_record(CB.IUPROT, MSG(first));
    platform::write_record(CB.IUPROT, MSG(second));
    if (CB.DIALOG) {
        echo_deck_line(CB.IUSCR, DECK.line, DECK.DCKLEN, width);
        platform::write_record(CB.IUSCR, MSG(first));
        platform::write_record(CB.IUSCR, MSG(second));
    }
}

// A deck that cannot be read to its end is a faulty deck: the reading stops
// there (a failing read would fail again and again) and the status is told.
void read_failure(int ios) {
    DECK.DECKOK = false;
    platform::write_record(CB.IUPROT, MSG(35));
    platform::write_fmt(CB.IUPROT, "(' IOSTAT=', I4)", {ios});
    IOSMSG(ios, CB.IUPROT);
    if (CB.DIALOG) {
        platform::write_record(CB.IUSCR, MSG(35));
        platform::write_fmt(CB.IUSCR, "(' IOSTAT=', I4)", {ios});
        IOSMSG(ios, CB.IUSCR);
    }
}

// Reads the next record into DCKLIN (blanked, at most 129 characters taken).
// False at the end of the deck or after a read failure.
bool read_deck_line() {
    std::memset(DECK.line, ' ', sizeof DECK.line);
    std::string record;
    const int ios = platform::read_record(CB.IUDECK, record);
    if (ios < 0) return false;
    if (ios > 0) {
        read_failure(ios);
        return false;
    }
    std::memcpy(DECK.line, record.data(), std::min<std::size_t>(record.size(), DECK_LINE_LENGTH));
    return true;
}

// The first two comment lines are kept from column 1 on, whatever stands
// before their "!".
void take_comment() {
    const std::string_view line = line_view();
    if (DECK.take_comment1) {
        CBTXT.DCKCM1 = line.substr(0, CBTXT.DCKCM1.size());
        DECK.take_comment1 = false;
    } else if (DECK.take_comment2) {
        CBTXT.DCKCM2 = line.substr(0, CBTXT.DCKCM2.size());
        DECK.take_comment2 = false;
    }
}

void dispatch(int first_column) {
    const std::string_view key = line_view().substr(static_cast<std::size_t>(first_column - 1));
    for (const DeckGroup& group : GROUPS) {
        if (key.substr(0, group.code.size()) == group.code) {
            group.read();
            return;
        }
    }
    line_fault(25, 224, DECK_SIGNIFICANT_LENGTH);
}

void read_one_line() {
    const std::string_view line = line_view();
    const std::size_t last = line.find_last_not_of(' ');
    DECK.DCKLEN = last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
    if (DECK.DCKLEN == 0) return;

    echo_deck_line(CB.IUPROT, DECK.line, DECK.DCKLEN, DECK_LINE_LENGTH);

    if (DECK.DCKLEN > DECK_SIGNIFICANT_LENGTH) {
        line_fault(35, 36, DECK_LINE_LENGTH);
        return;
    }

    const int first_column = static_cast<int>(line.find_first_not_of(' ')) + 1;
    if (DECK.DCKLIN(first_column) == '!') {
        take_comment();
        return;
    }

    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        line_fault(35, 45, DECK_SIGNIFICANT_LENGTH);
        return;
    }
    DECK.DCKPOS = static_cast<int>(equals) + 2;
    dispatch(first_column);
}

}  // namespace

void PARSIN() {
    CB.NMAX = 1;
    DECK.take_comment1 = true;
    DECK.take_comment2 = true;

    while (read_deck_line()) read_one_line();

    CB.NMAX -= 2;
    if (DECK.DECKOK) return;
    set_error_unit();
    PRGEND(15);
}

}  // namespace sim
