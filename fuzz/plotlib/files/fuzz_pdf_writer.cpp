// The PDF writer's own routines on a document kept in memory, compressed or
// not: every operation code with any values (pages, clips, images with their
// rows, masks), colours, rectangles, characters of any code, font, angle and
// size, bookmarks with titles of any bytes and levels, form XObjects of any
// bytes. After the finish the copied document must end with "%%EOF\n", and
// every cross-reference offset must point at its "n 0 obj".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "plotlib/core/state.h"
#include "plotlib/files/pdf_writer.h"

namespace {

std::string text_of(FuzzBytes& in, size_t most) {
    const size_t n = in.byte() % (most + 1);
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(in.byte()));
    return s;
}

void check_document(const std::string& pdf) {
    if (pdf.size() < 6 || pdf.compare(pdf.size() - 6, 6, "%%EOF\n") != 0) std::abort();
    const size_t sx = pdf.rfind("startxref\n");
    if (sx == std::string::npos) std::abort();
    const long long start = std::atoll(pdf.c_str() + sx + 10);
    if (start < 0 || static_cast<size_t>(start) + 7 > pdf.size() || pdf.compare(static_cast<size_t>(start), 7, "xref\n0 ") != 0)
        std::abort();
    size_t at = static_cast<size_t>(start) + 7;
    const int count = std::atoi(pdf.c_str() + at);
    at = pdf.find('\n', at) + 1;
    for (int n = 0; n < count; ++n, at += 20) {
        if (at + 20 > pdf.size()) std::abort();
        if (n == 0) continue;
        const long long off = std::atoll(pdf.substr(at, 10).c_str());
        const std::string head = std::to_string(n) + " 0 obj\n";
        if (off < 0 || pdf.compare(static_cast<size_t>(off), head.size(), head) != 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    int count = 0;
    plotlib::qqstslot(1, count);
    plotlib::LibraryState& state = *plotlib::qqlevel(0, 3, "fuzz");
    std::FILE* quiet = std::fopen("/dev/null", "w");
    state.errorFile = quiet;

    int status = 0;
    plotlib::qqpdfopn(state, nullptr, 100 + in.byte() * 4, 100 + in.byte() * 4, 2 | (in.byte() & 1), in.byte() & 1,
                      status);
    if (status != 0) std::abort();

    int budget = 40000;  // lines of the bulk step per input
    for (int step = 0; step < 400 && in.more(); ++step) {
        switch (in.byte() % 10) {
            case 0:
            case 1:
            case 2: {
                int op = 2 + in.byte() % 19;  // 2..20; the finish comes at the end
                double x = in.bits(), y = in.bits();
                if (op == 10) {
                    // Images of the sizes a page gives.
                    x = in.byte() % 64;
                    y = in.byte() % 64;
                }
                plotlib::qqpdfop(state, x, y, op);
                break;
            }
            case 3: {
                const int r = in.int16(), g = in.int16(), b = in.int16();
                plotlib::qqpdfclr(state, r, g, b, in.byte() & 1);
                break;
            }
            case 4: {
                const double x = in.bits(), y = in.bits(), w = in.bits(), h = in.bits();
                plotlib::qqpdfrct(state, x, y, w, h);
                break;
            }
            case 5: {
                double matrix[4];
                for (double& m : matrix) m = in.bits();
                const int code = in.int16();
                const double x = in.bits(), y = in.bits(), f = in.bits();
                const int angle = in.int16(), font = in.int16(), sizeTenths = in.int32();
                plotlib::qqpdftxt(state, code, matrix, x, y, f, angle, font, sizeTenths);
                break;
            }
            case 6: {
                const std::string bytes = text_of(in, 200);
                plotlib::qqpdfput(state, bytes.data(), static_cast<int>(bytes.size()));
                break;
            }
            case 7: {
                const std::string title = text_of(in, 40);
                const int level = static_cast<int8_t>(in.byte());
                plotlib::qqpdfbmk(state, title.c_str(), level, status);
                break;
            }
            case 8: {
                const std::string fragment = text_of(in, 120);
                const int box[4] = {in.int16(), in.int16(), in.int16(), in.int16()};
                const double place[3] = {in.bits(), in.bits(), in.bits()};
                plotlib::qqpdfxob(state, fragment.data(), static_cast<int>(fragment.size()), box, place, in.byte() & 1,
                                  in.byte() & 1, status);
                break;
            }
            default: {
                // Enough lines to fill a content stream now and then.
                int n = in.byte() * 80;
                if (n > budget) n = budget;
                budget -= n;
                for (int i = 0; i < n; ++i) plotlib::qqpdfop(state, i % 500, (i * 7) % 700, i % 3 == 0 ? 3 : 2);
                break;
            }
        }
    }
    plotlib::qqpdfop(state, 0.0, 0.0, 1);
    int64_t length = 0;
    plotlib::qqpdfcpy(state, nullptr, 0, length);
    if (length <= 0) std::abort();
    std::string pdf(static_cast<size_t>(length), '\0');
    int64_t copied = -9;
    plotlib::qqpdfcpy(state, pdf.data(), length, copied);
    if (copied != 0) std::abort();
    check_document(pdf);

    state.errorFile = nullptr;
    plotlib::qqstslot(1, count);
    std::fclose(quiet);
    return 0;
}
