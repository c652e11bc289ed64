// The viewer's global data, the console conventions of all its steps and the
// three forms of question.
#include <algorithm>
#include <string>

#include "platform/edit_format.h"
#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "plotlib/life/entries.h"
#include "postproc/postproc_state.h"
#include "postproc/rdreal.h"
#include "viewer3d/survix_state.h"
#include "viewer_common/viewer_console.h"

namespace survix {

// The one record every viewer routine reads and writes; reset_state puts it back to its start
// values.
CB3DRecord CB3D;
// Each z array holds 501 * 501 values; zidx places z(ix, it) with the NY in use, so an array
// filled under one NY must be read under the same NY.
double Z1[MAXZ];
double Z2[MAXZ];
double Z3[MAXZ];
double ZW[MAXZ];
platform::Arr1<double, MAXN> XEQ{};
platform::Arr1<double, MAXN> TEQ{};

namespace {

// Every write, read and stop goes through this one console, so its end-of-input and library-open
// state is shared by all steps.
viewer::Console console;

}  // namespace

void reset_state() {
    CB3D = CB3DRecord{};
    std::fill(Z1, Z1 + MAXZ, 0.0);
    std::fill(Z2, Z2 + MAXZ, 0.0);
    std::fill(Z3, Z3 + MAXZ, 0.0);
    std::fill(ZW, ZW + MAXZ, 0.0);
    XEQ = {};
    TEQ = {};
    console.reset_input();
    // The stops then treat no window as open until a step reports one again.
    console.note_library_open(false);
    // A run that ended in a stop may have left its plot file connected.
    platform::close_unit(PLOT_UNIT);
}

void note_library_open(bool open) { console.note_library_open(open); }

const messages::MessageTable& table() {
    // EARLY picks the table; MSGT and MSGC then take pair k from it in LANG.
    return EARLY ? messages::SURVIX_EARLY_MESSAGES : messages::SURVIX_MESSAGES;
}

std::string_view MSGT(int k) { return table().message(k, LANG); }

std::string_view MSGC(int k) { return table().trimmed(k, LANG); }

void write_line(std::string_view text) { console.write_line(text); }

void write_blank() { write_line(" "); }

void write_msg(int k) { write_line(MSGT(k)); }

std::string read_line() { return console.read_line(); }

bool input_ended() { return console.input_ended(); }

// Once input has ended each read returns an empty line, so a question that keeps refusing would
// repeat forever; this stops instead.
void before_repeat() {
    if (console.input_ended()) final_stop();
}

void final_stop() { console.final_stop(MSGT(5), MSGT(10)); }

void error_stop(int k, std::string_view suffix) {
    std::string text(MSGC(k));
    text.append(suffix);
    write_line(text);
    final_stop();
}

void file_fault_stop(std::string_view name, int status) {
    std::string_view text = postproc::status_text(status);
    // End of file gets its own fixed text in place of the status table's text.
    if (status == platform::iostat::END_OF_FILE) text = "End-of-file during read";
    console.write_file_fault(name, status, text);
    final_stop();
}

void RDREAL(std::string_view answer, double& value, bool& flag) {
    postproc::RDREAL(answer, value, flag, table(), LANG);
}

// The match is case-sensitive: with "yn", 'Y' is refused and the prompt is written again. A blank
// answer returns def only if def is in accepted.
char ask_choice(const std::string_view* prompt, int nprompt, char def, std::string_view accepted) {
    for (;;) {
        for (int i = 0; i < nprompt; ++i) write_line(prompt[i]);
        const std::string line = read_line();
        char c = line.empty() ? ' ' : line[0];
        if (c == ' ') c = def;
        if (accepted.find(c) != std::string_view::npos) return c;
        before_repeat();
    }
}

char ask_yes_no(int pair, char def) {
    const std::string_view prompt[1] = {MSGT(pair)};
    return ask_choice(prompt, 1, def);
}

bool ask_real(int prompt_pair, int hint_pair, double& target) {
    write_msg(prompt_pair);
    if (hint_pair > 0) write_msg(hint_pair);
    std::string answer = read_line();
    // Only the first 20 characters reach RDREAL; a blank answer returns true and leaves target as
    // it was.
    if (answer.size() > 20) answer.resize(20);
    if (platform::rtrim(answer).empty()) return true;
    bool ok = true;
    RDREAL(answer, target, ok);
    return ok;
}

bool read_whole(int width, std::int32_t& value) {
    std::string line = read_line();
    if (line.size() > static_cast<std::size_t>(width)) line.resize(static_cast<std::size_t>(width));
    const std::string records[1] = {line};
    std::int32_t v = 0;
    const platform::FmtTarget targets[1] = {platform::FmtTarget::int32(v)};
    const std::string format = width == 2 ? "(I2)" : "(I4)";
    // Any width other than 2 reads through I4; on failure value keeps its old contents.
    if (platform::read_formatted(format, records, targets) != 0) return false;
    value = v;
    return true;
}

}  // namespace survix
