// Fuzz target of the input deck reader: every input is written as the deck
// file of a drive C of its own and read by READIN, from the defaults through
// the line reader and the field parsers to the parameter checks. The ends of
// a run (PRGEND, the empty-deck stop) unwind as platform::ProgramStop.
//
// Nothing may carry over from one input to the next: CB, CBTXT and the
// reader's state start again as at program start, and every unit is closed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz/fuzz_drive.h"
#include "platform/drive_path.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "simulator/deck/deck_state.h"
#include "simulator/deck/readin.h"
#include "simulator/ground/cb.h"
#include "simulator/ground/constants.h"
#include "simulator/ground/prgend.h"

namespace {

namespace fs = std::filesystem;

// A keyboard whose input has ended: every wait for ENTER returns at once.
std::istringstream no_keyboard;

std::string deck_path;

const char* const DECK_NAME = "C:\\Kavro_win\\Kavro-input.dat";
const char* const PROTOCOL_NAME = "C:\\Kavro_win\\Kavro-output.dat";

// The start of a run as far as the deck reader depends on it.
void start_run() {
    platform::close_all_units();
    sim::cb_initialize();
    sim::cbtxt_initialize();
    sim::store_constants_first();
    sim::store_constants_second();
    sim::reset_deck_reader();
    sim::RESULT_FILES_OWNED = {true, true, true};
    sim::CBTXT.HOMDIR = "C:\\Kavro_win\\";
    sim::CBTXT.DATDIR = "Kavro_dat\\";
    sim::CBTXT.DCKNAM = "Kavro-input.dat";
    sim::CBTXT.PRTNAM = "Kavro-output.dat";
    // The smallest band gap, as the start-up computes it before the deck.
    sim::CB.EGMIN = 0.8306900277;
    no_keyboard.clear();
    no_keyboard.str("");

    platform::OpenSpec prot;
    prot.name = PROTOCOL_NAME;
    prot.status = platform::FileStatus::Replace;
    prot.action = platform::FileAction::Write;
    if (platform::open_unit(sim::CB.IUPROT, prot) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-deck");
    deck_path = platform::host_path(DECK_NAME);
    platform::redirect_console(&no_keyboard, &fuzzsupport::null_screen());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    start_run();
    {
        std::ofstream deck(deck_path, std::ios::binary | std::ios::trunc);
        deck.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!deck) std::abort();
    }
    try {
        sim::READIN();
    } catch (const platform::ProgramStop&) {
        // Every end of a run: code 15, code 3, the empty-deck stop.
    }
    platform::close_all_units();
    return 0;
}
