#include "simulator/deck/readin.h"

#include <string>

#include "platform/fortran_io.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/deck/deck_checks.h"
#include "simulator/deck/deck_defaults.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/parsin.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/error_unit.h"
#include "simulator/ground/iosmsg.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/prgend.h"

namespace sim {

namespace {

[[noreturn]] void deck_close_failure(const std::string& deck_name, int ios) {
    set_error_unit();
    platform::write_record(CB.IUERR, " ");
    platform::write_record(CB.IUERR, MSGT(134));
    platform::write_record(CB.IUERR, " " + deck_name);
    platform::write_fmt(CB.IUERR, "(' IOSTAT=', I4)", {ios});
    PRGEND(11);
}

// An empty (or missing, hence just created) deck: nothing can run. Result
// files that this start created empty are removed again, then the program
// stops after ENTER.
[[noreturn]] void empty_deck_stop(const std::string& deck_name) {
    for (int unit : {CB.IUPT, CB.IUPX, CB.IURST})
        if (platform::unit_connected(unit) && platform::unit_size(unit) == 0) platform::close_unit(unit, true);
    const int ios = platform::close_unit(CB.IUDECK, true);
    if (ios != 0) deck_close_failure(deck_name, ios);
    platform::write_record(CB.IUSCR, " ");
    platform::write_record(CB.IUSCR, MSG(4));
    platform::write_record(CB.IUSCR, MSG(5));
    std::string answer;
    platform::read_record(CB.IUKEY, answer);
    platform::stop_program(EARLY_STOP_STATUS);
}

}  // namespace

void READIN() {
    set_deck_defaults();
    // The reader's own state as at program start. The deck is read once per
    // run, so this matters only where one process reads several decks.
    reset_deck_reader();

    std::string deck_name = std::string(CBTXT.HOMDIR.view()) + std::string(CBTXT.DCKNAM.view());
    deck_name.resize(40, ' ');
    const std::string open_name(platform::rtrim(deck_name));

    platform::OpenSpec spec;
    spec.name = open_name;
    spec.status = platform::FileStatus::Unknown;
    spec.access = platform::FileAccess::Sequential;
    spec.form = platform::FileForm::Formatted;
    int ios = platform::open_unit(CB.IUDECK, spec);
    if (ios != 0) {
        set_error_unit();
        platform::write_record(CB.IUERR, " ");
        platform::write_record(CB.IUERR, MSGT(11));
        platform::write_record(CB.IUERR, " " + open_name);
        platform::write_fmt(CB.IUERR, "(' IOSTAT=', I4)", {ios});
        IOSMSG(ios, CB.IUERR);
        PRGEND(11);
    }
    if (platform::unit_size(CB.IUDECK) == 0) empty_deck_stop(deck_name);

    platform::write_fmt(CB.IUPROT, "(/, A, ' ', A40, 2/, 1X, 129('*'), /)", {MSGT(231), deck_name});

    PARSIN();

    set_error_unit();
    ios = platform::close_unit(CB.IUDECK, false);
    if (ios != 0) deck_close_failure(deck_name, ios);

    run_deck_checks();
}

}  // namespace sim
