// The 3-D plot files SURVIXnn.PLT: one quantity over position and time.
// Plain layout: counts, positions, times, values (position by position), then
// the title and the comment lines. Comma layout: a header with the mesh code
// and the value range, title and comments, then the values picture by
// picture; the positions and times go to the axis files SURVIX9T/9H/9Z/9M.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/edit_format.h"
#include "platform/fortran_io.h"
#include "platform/units.h"
#include "postproc/postproc_state.h"
#include "postproc/profile_branch.h"
#include "postproc/profile_labels.h"

namespace postproc {

namespace {

constexpr std::string_view VALUES_PLAIN = "(9(1PE14.7))";
constexpr std::string_view VALUES_COMMA = "(8(1PE14.7, ','), 1PE14.7)";

enum Mesh { MAIN = 0, INTERMEDIATE = 1, METAL = 2 };
constexpr char MESH_CODE[3] = {'H', 'Z', 'M'};

Mesh mesh_of(int q) {
    if (ZMESH[static_cast<std::size_t>(q)]) return INTERMEDIATE;
    if (q == 21 || q == 22) return METAL;
    return MAIN;
}

// Writes the first n values of a store with the format.
void write_values(std::string_view format, const ProfileArray& a, int n) {
    std::vector<platform::FmtItem> items;
    items.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) items.emplace_back(a(i));
    plot_write(format, std::span<const platform::FmtItem>(items));
}

void write_title_and_comments(int entry) {
    plot_write("(A90)", {profile_title(entry)});
    plot_write("(A72)", {std::string_view(COM1).substr(0, 72)});
    plot_write("(A72)", {std::string_view(COM2).substr(0, 72)});
}

// Opens a plot file; a fault is reported (after `name_line`, when given) and
// the file left out.
bool open_or_report(const std::string& name, const std::string& name_line = {}) {
    const int ios = open_plot_output(name);
    if (ios != 0) {
        if (!name_line.empty()) write_line(name_line);
        write_file_fault(39, name, ios);
        return false;
    }
    return true;
}

void write_axis(int entry, const ProfileArray& a, int n) {
    const std::string name = plot_file_name(SURFACE_STEM, entry);
    if (!open_or_report(name)) return;
    plot_write("(I4, ',', 1PE14.7, ',', 1PE14.7)", {n, a(1), a(n)});
    write_title_and_comments(entry);
    write_values(VALUES_COMMA, a, n);
    close_plot_output(name);
}

}  // namespace

std::string profile_title(int q) {
    std::string title(90, ' ');
    title.replace(0, LABPX_LENGTH, profile_label(q, LANG));
    title.replace(41, DATPX_NAME.size(), DATPX_NAME);
    const std::string_view header = platform::rtrim(profile_header(q));
    title.replace(90 - header.size(), header.size(), header);
    return title;
}

void write_profile_plot(int q, bool first) {
    const ProfileState& s = PX;
    const std::string name = plot_file_name(SURFACE_STEM, q);
    if (first) write_msg(38);
    // The name joins the list of the files written unless its writing fails;
    // a file that cannot be opened or is left out keeps its name in the list.
    const std::string name_line = " " + name;
    if (!open_or_report(name, name_line)) return;

    const Mesh mesh = mesh_of(q);
    const int nxp = mesh == INTERMEDIATE ? s.NXZ : s.NXH;
    const int nz = nxp * s.NTT;

    if (DELIM != ',') {
        const ProfileArray& x = mesh == INTERMEDIATE ? s.XZT : mesh == METAL ? s.XMET : s.XHT;
        const int nx9 = mesh == INTERMEDIATE ? s.NXZ9 : s.NXH9;
        plot_write("(2I4)", {nxp, s.NTT});
        write_values(VALUES_PLAIN, x, nx9);
        write_values(VALUES_PLAIN, s.T2, s.NTT9);
        write_values(VALUES_PLAIN, s.ZVAL, mesh == INTERMEDIATE ? s.NZZ9 : s.NZH9);
        write_title_and_comments(q);
        if (close_plot_output(name)) write_line(name_line);
        return;
    }

    double zmin = s.ZVAL(1);
    double zmax = s.ZVAL(1);
    for (int k = 2; k <= nz; ++k) {
        if (s.ZVAL(k) < zmin) zmin = s.ZVAL(k);
        if (s.ZVAL(k) > zmax) zmax = s.ZVAL(k);
    }
    // A quantity that is zero everywhere is not worth a plot.
    if (std::fabs(zmin) < EPSZER && std::fabs(zmax) < EPSZER) {
        platform::close_unit(IUPLT, true);
        write_line(name_line);
        return;
    }
    const std::string code(1, MESH_CODE[mesh]);
    plot_write("(A1, ',', I4, ',', I4, ',', 1PE14.7, ',', 1PE14.7)", {code, nxp, s.NTT, zmin, zmax});
    write_title_and_comments(q);
    write_values(VALUES_COMMA, s.ZVAL, nz);
    // Only a data file that was written whole asks for the axis of its mesh.
    if (close_plot_output(name)) {
        ++MESH_FILES[mesh];
        write_line(name_line);
    }
}

void write_profile_axes() {
    if (DELIM != ',') return;
    const ProfileState& s = PX;
    write_axis(AXIS_9T, s.T2, s.NTT);
    if (MESH_FILES[MAIN] > 0) write_axis(AXIS_9H, s.XHT, s.NXH);
    if (MESH_FILES[INTERMEDIATE] > 0) write_axis(AXIS_9Z, s.XZT, s.NXZ);
    if (MESH_FILES[METAL] > 0) write_axis(AXIS_9M, s.XMET, s.NXH);
}

}  // namespace postproc
