// The post-processor's frame: start-up, the check for the two result files,
// the clearing of the plot directory, the delimiter question, the two branches
// and the end; with the console conventions that every question follows.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/drive_path.h"
#include "platform/edit_format.h"
#include "platform/fortran_io.h"
#include "platform/iostat.h"
#include "platform/program_stop.h"
#include "platform/units.h"
#include "postproc/kavrop.h"
#include "postproc/postproc_state.h"

namespace postproc {
namespace {

constexpr int MSG_ALREADY_CHOSEN = 24;
constexpr int MSG_END = 57;
constexpr int ALL_OF_MENU = 77;

void screen(std::string_view text) { platform::write_record(platform::SCREEN_UNIT, text.empty() ? " " : text); }

}  // namespace

void reset_state() {
    DELIM = 'N';
    TANF = 0.0;
    TEND = 0.0;
    KTM172.fill('\0');
    KMT272.fill('\0');
    COM1.assign(COMMENT_LENGTH, ' ');
    COM2.assign(COMMENT_LENGTH, ' ');
    LIST.fill(0);
    NLIST = 0;
    WORK.cells.fill(0.0);
    ZMESH.fill(false);
    MESH_FILES.fill(0);
    SERIES_UNREADABLE = false;
    FAILED = false;
}

// ---- Console ---------------------------------------------------------------

void write_line(std::string_view text) { screen(text); }

void write_blank() { screen(" "); }

void write_msg(int k) { screen(MSGT(k)); }

void write_status_line(int status) {
    FAILED = true;
    platform::write_fmt(platform::SCREEN_UNIT, "(' IOSTAT=', I4)", {status});
}

void write_file_fault(int k, std::string_view name) {
    write_msg(k);
    screen(std::string(1, ' ').append(name));
}

void write_file_fault(int k, std::string_view name, int status) {
    write_file_fault(k, name);
    write_status_line(status);
}

void write_damaged_point(std::string_view name, std::int64_t point) {
    FAILED = true;
    write_line(std::string(MSGT(71)) + " " + std::to_string(point));
    screen(std::string(1, ' ').append(name));
}

void write_damaged_record(std::string_view name, int record) {
    FAILED = true;
    write_line(std::string(MSGT(72)) + " " + std::to_string(record));
    screen(std::string(1, ' ').append(name));
}

std::string read_answer() {
    std::string line;
    const int rc = platform::read_record(platform::KEYBOARD_UNIT, line);
    // With the console input ended no answer can come any more; asking again
    // would loop for ever, so the program takes its end.
    if (rc != 0) program_end();
    return line;
}

std::string read_answer20() {
    std::string line = read_answer();
    line.resize(20, ' ');
    return line;
}

int read_int_answer(int width) {
    std::string line = read_answer();
    if (line.size() > static_cast<std::size_t>(width)) line.resize(static_cast<std::size_t>(width));
    const std::string format = "(I" + std::to_string(width) + ")";
    std::int32_t value = 0;
    const std::array<std::string, 1> records{line};
    const std::array<platform::FmtTarget, 1> targets{platform::FmtTarget::int32(value)};
    if (platform::read_formatted(format, records, targets) != 0) program_end();
    return value;
}

int read_menu_selection(int menu_size, std::string_view wrong_text, int special, std::span<const int> special_list) {
    NLIST = 0;
    for (;;) {
        const int n = read_int_answer(2);
        if (n == 0) break;
        const auto chosen = std::span<const int>(LIST).subspan(1, static_cast<std::size_t>(NLIST));
        if (std::find(chosen.begin(), chosen.end(), n) != chosen.end()) {
            write_msg(MSG_ALREADY_CHOSEN);
        } else if (n >= 1 && n <= menu_size && NLIST < LIST_CAPACITY) {
            LIST[static_cast<std::size_t>(++NLIST)] = n;
        } else if (n == ALL_OF_MENU) {
            NLIST = 0;
            for (int q = 1; q <= menu_size && q <= LIST_CAPACITY; ++q) LIST[static_cast<std::size_t>(++NLIST)] = q;
            break;
        } else if (special != 0 && n == special) {
            NLIST = 0;
            for (const int q : special_list) {
                if (NLIST == LIST_CAPACITY) break;
                LIST[static_cast<std::size_t>(++NLIST)] = q;
            }
            break;
        } else {
            write_line(wrong_text);
        }
    }
    return NLIST;
}

void wait_enter() {
    std::string ignored;
    platform::read_record(platform::KEYBOARD_UNIT, ignored);
}

void program_end() {
    write_blank();
    write_msg(MSG_END);
    wait_enter();
    platform::stop_program(FAILED ? 1 : 0);
}

// ---- Plot files --------------------------------------------------------------

std::string plot_file_name(std::string_view stem, int nn) {
    if (nn < 1 || nn > static_cast<int>(NUMSTR.size() / 2)) throw std::out_of_range("plot file number");
    std::string name(PLTDIR);
    name += stem;
    name += NUMSTR.substr(static_cast<std::size_t>(2 * nn - 2), 2);
    name += ".PLT";
    return name;
}

platform::OpenSpec plot_file_spec(std::string_view name) {
    platform::OpenSpec spec;
    spec.name = std::string(name);
    spec.status = platform::FileStatus::Unknown;
    spec.access = platform::FileAccess::Sequential;
    spec.form = platform::FileForm::Formatted;
    spec.action = platform::FileAction::Write;
    return spec;
}

void clear_plot_directory() {
    std::vector<std::string> names;
    for (int nn = 1; nn <= 8; ++nn) names.push_back(plot_file_name(CURVE_STEM, nn));
    for (int nn = 1; nn <= 32; ++nn) names.push_back(plot_file_name(SURFACE_STEM, nn));
    names.push_back(plot_file_name(CURVE_STEM, AXIS_9T));
    for (int nn = AXIS_9T; nn <= AXIS_9M; ++nn) names.push_back(plot_file_name(SURFACE_STEM, nn));
    // Each name is removed, never opened: an open would create a missing file,
    // and a program killed before the matching delete would leave an empty
    // file under a name the viewers list. A name that cannot be removed (a
    // folder, a folder without write permission) simply stays.
    for (const std::string& name : names) {
        const std::string path = platform::host_path(name);
        if (!path.empty()) ::unlink(path.c_str());
    }
}

// ---- The program -------------------------------------------------------------

namespace {

// Whether anything stands under a result file's name. A folder or a file that
// cannot be read counts: its branch runs and reports why it cannot use it.
bool result_file_present(std::string_view name) {
    const std::string path = platform::host_path(name);
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void KAVROP() {
    reset_state();

    write_msg(1);
    write_msg(2);
    write_msg(3);

    const bool have_series = result_file_present(DATPT_NAME);
    const bool have_profiles = result_file_present(DATPX_NAME);
    if (!have_series && !have_profiles) {
        write_blank();
        write_msg(4);
        write_msg(5);
        wait_enter();
        platform::stop_program(1);
    }

    // Every plot file of an earlier run goes, whichever branches run and
    // whatever becomes of them: the plot directory then holds only what this
    // run makes, and a viewer never shows an old file beside a new one.
    clear_plot_directory();

    DELIM = 'N';
    write_blank();
    write_msg(6);
    write_msg(7);
    const std::string answer = read_answer();
    DELIM = !answer.empty() && answer[0] == ',' ? ',' : 'N';

    if (have_series) time_series_branch();
    if (have_profiles) profile_branch();
    program_end();
}

}  // namespace postproc
