// The intersection-line part of the viewer: direction, choice of lines,
// switches and summary on the console, then the plot and its files.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/edit_format.h"
#include "viewer3d/survix_plots.h"

namespace survix {

namespace {

char other_letter(char direction) { return direction == 'x' ? 't' : 'x'; }

// Entries of the line choice: the outcome of one attempt.
enum class Entries { Chosen, Rejected };

// Reads the entries once (step 5 and the checks of step 6).
Entries read_entries(SectionChoice& choice, int NV) {
    // Up to M entries are read, one per line. An empty line ends the list, and 'a' stands for all
    // values. A negative entry starts the range form first, last, step. An entry with a character
    // other than a digit or a leading '-' rejects the whole attempt.
    auto& list = choice.list;
    std::int32_t& NSEC = choice.count;
    // The bound is at least three, so the three-entry range form fits even when NV is 1 or 2.
    const int M = std::max(3, NV);
    NSEC = 0;
    while (NSEC < M) {
        std::string line = read_line();
        // Only the first five characters of a line count.
        if (line.size() > 5) line.resize(5);
        const std::string_view entry = platform::rtrim(line);
        const std::size_t L = entry.size();
        // The count is raised before the checks so that list(NSEC) is the slot of this entry; the
        // empty-line and out-of-range cases undo it.
        ++NSEC;
        if (L == 0) {
            --NSEC;
            break;
        }
        if (entry[0] == 'a') {
            // 'a' is stored as the range 1..NV with step 1, so the expansion below writes 1, 2,
            // ..., NV.
            list(1) = -1;
            list(2) = -NV;
            list(3) = -1;
            NSEC = 3;
            break;
        }
        const bool negative = entry[0] == '-';
        std::int32_t number = 0;
        for (std::size_t i = negative ? 1 : 0; i < L; ++i) {
            const char c = entry[i];
            if (c < '0' || c > '9') return Entries::Rejected;
            number = number * 10 + (c - '0');
        }
        const std::int32_t value = negative ? -number : number;
        // A lone "-" also gives 0 here. Entries that are zero or above NV are reported and
        // dropped, and reading goes on. This also keeps the range step at 1 or more.
        if (number == 0 || number > NV) {
            write_msg(25);
            --NSEC;
            continue;
        }
        list(NSEC) = value;
        // A negative third entry completes a range triple and ends reading; a negative entry after
        // that ends reading and is rejected by the check for four or more entries.
        if (NSEC >= 3 && value < 0) break;
    }

    // An empty list is accepted, and SECLIN then stops without a plot.
    if (NSEC == 0) return Entries::Chosen;
    if (NSEC <= 2 && (list(1) < 0 || list(2) < 0)) return Entries::Rejected;
    if (NSEC >= 4) {
        for (int i = 1; i <= NSEC; ++i) {
            if (list(i) < 0) return Entries::Rejected;
        }
    }
    if (NSEC == 3) {
        const bool n1 = list(1) < 0, n2 = list(2) < 0, n3 = list(3) < 0;
        if (n1 != n2 || n1 != n3) return Entries::Rejected;
    }
    // Example: -2, -10, -3 gives first 2, last 10, step 3, so the list becomes 2, 5, 8 with NSEC
    // 3.
    if (list(1) < 0) {
        // The range form: first, last, step.
        const std::int32_t first = -list(1), last = -list(2), step = -list(3);
        if (last < first) return Entries::Rejected;
        NSEC = 0;
        for (std::int32_t v = first; v <= last; v += step) list(++NSEC) = v;
        // A range with fewer than three values, such as -4, -5, -3 giving only 4, clears the
        // triple's other slots.
        for (int i = NSEC + 1; i <= 3; ++i) list(i) = 0;
    }
    return Entries::Chosen;
}

// The tail is padded or cut to nine characters after the formatted pair.
std::string summary_line(std::string_view label1, double v1, std::string_view label2, double v2,
                         std::string_view tail) {
    std::string line = platform::format_records("(A6, 1PE14.7, A7, E14.7)", {label1, v1, label2, v2}).front();
    std::string t(tail);
    t.resize(9, ' ');
    return line + t;
}

}  // namespace

// Lines run over x unless the user picks t. The question comes only when both axes have more than
// one value and neither VIDCON nor VIDCUR is set. A grid with NX 1 and NY above 1 gives 't', and
// every other grid gives 'x'.
char section_direction(std::int32_t VIDCON, std::int32_t VIDCUR) {
    const CB3DRecord& s = CB3D;
    if (s.NX > 1 && s.NY > 1) {
        if (VIDCON != 0 || VIDCUR != 0) return 'x';
        const std::string first = std::string(" ").append(MSGC(140));
        const std::string_view lines[2] = {first, MSGT(141)};
        return ask_choice(lines, 2, 'x', "xt");
    }
    return s.NX == 1 && s.NY > 1 ? 't' : 'x';
}

void section_lines(SectionChoice& choice) {
    const CB3DRecord& s = CB3D;
    const bool over_x = choice.direction == 'x';
    // Lines over x are told apart by their t value, so the NY values of T are listed; lines over t
    // use the NX values of X.
    const int NV = over_x ? s.NY : s.NX;
    const double* V = over_x ? s.T.data() : s.X.data();

    write_line(std::string(MSGC(142)) + " " + other_letter(choice.direction) + std::string(MSGC(143)));
    // The values, five to a line, with a pause after every 21st (22nd) full line.
    const int pause_after = over_x ? 21 : 22;
    int full_lines = 0;
    for (int first = 1; first <= NV; first += 5) {
        const int last = std::min(first + 4, NV);
        std::string line;
        for (int i = first; i <= last; ++i) {
            line += platform::format_records("(I4, 1PE11.4)", {i, V[i - 1]}).front();
        }
        write_line(line);
        if (last - first == 4 && ++full_lines == pause_after) {
            write_msg(10);
            read_line();
            full_lines = 0;
        }
    }
    write_msg(144);
    write_msg(146);
    write_msg(145);

    for (;;) {
        if (read_entries(choice, NV) == Entries::Chosen) return;
        write_msg(135);
        // After a rejected attempt, the entries used so far are cleared before the next read.
        for (int i = 1; i <= std::min<std::int32_t>(choice.count, MAXN); ++i) choice.list(i) = 0;
        choice.count = 0;
    }
}

// With VIDCON or VIDCUR set, no question is asked: colours 'y', sequence 'y', parameters 'y'. With
// one line and neither set, colours is 'n' and sequence is 'y' without a question.
void section_switches(SectionChoice& choice, std::int32_t VIDCON, std::int32_t VIDCUR) {
    const bool combined = VIDCON != 0 || VIDCUR != 0;
    const std::int32_t NSEC = choice.count;

    choice.colours = combined ? 'y' : 'n';
    if (NSEC >= 2 && !combined) {
        const std::string first = std::string(MSGC(139)) + std::string(MSGC(49));
        const std::string_view lines[2] = {first, MSGT(148)};
        choice.colours = ask_choice(lines, 2, 'y');
    }
    choice.sequence = 'y';
    if (NSEC >= 2 && choice.direction == 'x' && !combined) {
        const std::string_view lines[1] = {MSGT(134)};
        choice.sequence = ask_choice(lines, 1, 'n');
    }
    choice.parameters = 'y';
    if (!combined) {
        const std::string first = std::string(MSGC(136)) + std::string(MSGC(49));
        // The count shown is capped at 56, the most parameter values section_plot lists.
        const std::string second = std::string(MSGC(137)) +
                                   platform::format_records("(I4)", {std::min<std::int32_t>(NSEC, 56)}).front() +
                                   " " + other_letter(choice.direction) + std::string(MSGC(138));
        const std::string_view lines[2] = {first, second};
        choice.parameters = ask_choice(lines, 2, 'y');
    }
}

void section_summary(const SectionChoice& choice) {
    const CB3DRecord& s = CB3D;
    if (choice.direction == 'x') {
        write_line(summary_line(" xmin=", s.XMIN, " xmax=", s.XMAX, " cm"));
    } else {
        write_line(summary_line(" tmin=", s.TMIN, " tmax=", s.TMAX, " s"));
    }
    write_line(summary_line(" zmin=", s.ZMIN, " zmax=", s.ZMAX, std::string(" ").append(s.ZUNIT.view())));
    write_blank();
}

// The parameter axis is clamped: T over x, X over t. All NX*NY values of Z1A are clamped to the z
// range, in place in the shared record and array.
void section_limit(const SectionChoice& choice, double* Z1A) {
    CB3DRecord& s = CB3D;
    if (choice.direction == 'x') {
        for (int i = 1; i <= s.NY; ++i) s.T(i) = std::min(std::max(s.T(i), s.TMIN), s.TMAX);
    } else {
        for (int i = 1; i <= s.NX; ++i) s.X(i) = std::min(std::max(s.X(i), s.XMIN), s.XMAX);
    }
    const int n = s.NX * s.NY;
    for (int k = 0; k < n; ++k) Z1A[k] = std::min(std::max(Z1A[k], s.ZMIN), s.ZMAX);
}

void SECLIN(const Text24& PLTDIR, double* Z1A, double* Z2A, double* Z3A, Text7& COL1, std::int32_t& NSEC,
            std::int32_t& /*NCOL*/, std::int32_t& PAGEW, std::int32_t& PAGEH, std::int32_t& VIDCON,
            std::int32_t& VIDCUR) {
    CB3DRecord& s = CB3D;
    SectionChoice choice;
    choice.direction = section_direction(VIDCON, VIDCUR);
    if (s.NX > 1 && s.NY > 1) {
        section_lines(choice);
    } else {
        // A grid with a single row or column has just one line, so no choice is asked.
        choice.list(1) = 1;
        choice.count = 1;
    }
    NSEC = choice.count;
    // The choice is stored in CB3D before the empty-list return, so a count of 0 is recorded as
    // well.
    s.SECDIR = choice.direction;
    s.NISEC = choice.count;
    s.ISEC = choice.list;
    if (NSEC == 0) return;

    section_switches(choice, VIDCON, VIDCUR);
    section_summary(choice);
    // The values are clamped before plotting and exporting, so every drawn point lies in the
    // summary's ranges.
    section_limit(choice, Z1A);
    // The page size matches PAGE_W and PAGE_H of the plot.
    PAGEW = 2970;
    PAGEH = 2100;
    section_plot(choice, Z1A, COL1);
    section_exports(choice, PLTDIR, Z1A, Z2A, Z3A, VIDCON, VIDCUR);
}

}  // namespace survix
