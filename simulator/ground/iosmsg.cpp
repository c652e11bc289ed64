#include "simulator/ground/iosmsg.h"

#include <string>

#include "platform/fortran_io.h"
#include "platform/units.h"
#include "simulator/ground/msgtab.h"
#include "simulator/ground/status_texts.h"

namespace sim {

namespace {

// The text that stands for a code without a table entry, padded to the width
// of the table's texts (an A92 field would right-align a shorter one).
std::string text_without_entry(int code) {
    std::string text = code < 0 ? "End of file (status code " + std::to_string(code) + ")"
                                : "Status code " + std::to_string(code) + " has no text";
    text.resize(ERRTXT_LENGTH, ' ');
    return text;
}

}  // namespace

void IOSMSG(const int& IOS, const int& IUNIT) {
    if (IOS == 0) {
        platform::write_record(IUNIT, MSG(212));
        return;
    }
    std::string_view text = ERRTXT(IOS);
    std::string own;
    if (text.empty()) {
        own = text_without_entry(IOS);
        text = own;
    }
    platform::write_fmt(IUNIT, "(1X, A92, /, A)", {text, MSG(217)});
}

}  // namespace sim
