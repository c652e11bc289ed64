// Fuzz target of the FITS routines: the input is written as a file, opened,
// its keywords looked up by every routine, its data read, and units 1 to 5
// made current in turn, each read the same way. Nothing may read or write
// outside a buffer, leak a file, hang or give a result the arguments cannot
// hold, whatever the file holds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input_file.h"
#include "plotlib/core/state.h"
#include "plotlib/files/fits_files.h"
#include "plotlib/gravex.h"

namespace {

// The state record, made by a first FITS call (which only warns, 199).
plotlib::LibraryState& record() {
    static plotlib::LibraryState* state = nullptr;
    if (state != nullptr) return *state;
    plotlib::fitscls();
    state = plotlib::qqthrst();
    if (state == nullptr) std::abort();
    return *state;
}

// Keywords every header has or may have, and one taken from the input.
void lookUp(const char* keyword) {
    plotlib::fitsval(keyword);
    plotlib::fitsflt(keyword);
    plotlib::fitstyp(keyword);
    for (int size : {1, 4, 9, 81}) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1, '#');
        plotlib::fitsstr(keyword, buffer.data(), size);
        if (buffer[static_cast<size_t>(size)] != '#') std::abort();  // written past the size
        if (std::memchr(buffer.data(), '\0', static_cast<size_t>(size)) == nullptr) std::abort();
    }
}

void readUnit(const std::string& ownKeyword) {
    for (const char* keyword : {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2", "XTENSION", "EXTNAME", "COMMENT",
                                "END", "LONGKEYWORD"})
        lookUp(keyword);
    lookUp(ownKeyword.c_str());
    const int bytes = plotlib::fitsimg(nullptr, 0);
    if (bytes < -3) std::abort();
    if (bytes > 0 && bytes <= (1 << 20)) {
        std::vector<unsigned char> data(static_cast<size_t>(bytes) + 1, 0xA5);
        const int got = plotlib::fitsimg(data.data(), bytes);
        if (got > bytes) std::abort();
        if (data[static_cast<size_t>(bytes)] != 0xA5) std::abort();
        if (bytes > 1 && plotlib::fitsimg(data.data(), bytes - 1) != -1) std::abort();  // always too small
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzzsupport::write_input("fits", data, size);
    plotlib::LibraryState& state = record();

    // The keyword of the input's second card, as a program might ask for it.
    std::string ownKeyword;
    for (size_t i = 80; i < size && i < 88; ++i) ownKeyword.push_back(data[i] != 0 ? static_cast<char>(data[i]) : ' ');

    const int status = plotlib::fitsopn(path);
    if (status < -5 || status > 0) std::abort();
    if (plotlib::fitsStateOf(state) == nullptr) std::abort();  // registered also when faulty
    readUnit(ownKeyword);
    for (int n = 1; n <= 5; ++n) {
        const int type = plotlib::fitshdu(n);
        if (type < -5 || type > 3) std::abort();
        readUnit(ownKeyword);
    }
    plotlib::fitshdu(1 << 30);  // far past the end: must stop at the end of the file
    plotlib::fitscls();
    if (plotlib::fitsStateOf(state) != nullptr) std::abort();
    return 0;
}
