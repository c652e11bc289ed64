// Axis label texts with settings of any value: label types, digits, log
// forms, value kinds, time, map-degree and date forms, languages, orders and
// separators, user strings and their counts, base dates, values of any bit
// pattern, label indices and buffer sizes. Every text must be terminated
// within its size and nothing may be written past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "plotlib/axes/axis_labels.h"
#include "plotlib/axes/calendar.h"
#include "plotlib/core/state.h"
#include "plotlib/text/text_core.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr int kGuard = 16;

// A buffer of `size` bytes followed by guard bytes that must stay untouched.
struct Buffer {
    char bytes[128 + kGuard];
    int size;
    explicit Buffer(int n) : size(n) { std::memset(bytes, '#', sizeof bytes); }
    void verify() const {
        if (size > 0) check(std::memchr(bytes, '\0', static_cast<size_t>(size)) != nullptr);
        for (int k = size; k < size + kGuard; ++k) check(bytes[k] == '#');
    }
};

// Small numbers around the meaningful settings, now and then any int.
int setting(FuzzBytes& in) {
    const uint8_t b = in.byte();
    if (b < 240) return static_cast<int>(b % 24) - 3;
    return in.int32();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes in{data, size};
    plotlib::LibraryState& st = *plotlib::qqlevel(0, 3, "fuzz");
    static bool once = [&] {
        plotlib::qqtxtdef(st);
        st.warningsOn = 0;
        return true;
    }();
    (void)once;

    plotlib::LibraryState::AxisSystem& a = st.axis;
    for (int k = 0; k < 3; ++k) {
        a.labelType[k] = setting(in);
        a.labelDigits[k] = setting(in);
        a.logLabelForm[k] = setting(in);
        a.valueKind[k] = setting(in);
        a.dateDayForm[k] = setting(in);
        a.dateMonthForm[k] = setting(in);
        a.dateYearForm[k] = setting(in);
        a.dateLanguage[k] = setting(in);
        a.dateOrder[k] = setting(in);
        a.dateUpperCase[k] = setting(in);
        a.dateSeparator[k] = in.byte() < 200 ? in.byte() : in.int32();
        a.userLabelCount[k] = in.byte() < 200 ? static_cast<int8_t>(in.byte()) : in.int32();
        // A few user strings, some filling all 32 characters.
        for (int s = 0; s < 4; ++s) {
            const int n = in.byte() % 33;
            for (int c = 0; c < n; ++c) a.userLabels[k][s][c] = static_cast<char>(in.byte() | 1);
            a.userLabels[k][s][n] = '\0';
        }
    }
    a.timeLabelForm = setting(in);
    a.timeColons = setting(in);
    st.mapLabelForm = setting(in);
    st.baseDateSet = in.byte() & 1;
    st.baseYear = 2000 + in.int16();
    st.baseMonth = 1 + in.byte() % 12;
    st.baseDay = 1 + in.byte() % 28;
    st.baseDayOfYear = 1 + in.int16() % 366;
    if (st.baseDayOfYear < 1) st.baseDayOfYear = -st.baseDayOfYear + 1;

    while (in.more()) {
        const double v = in.byte() < 128 ? static_cast<double>(in.int32()) / 16.0 : in.bits();
        const int idx = setting(in);
        const int log = in.byte() & 1;
        const int axis = in.byte() % 5;
        const int n = in.byte() % 128;
        {
            Buffer buf(n);
            plotlib::qqlabtxt(st, v, idx, log, axis, buf.bytes, buf.size);
            buf.verify();
        }
        {
            Buffer buf(n);
            plotlib::qqnumtxt(st, v, setting(in), buf.bytes, buf.size, in.byte() % 6);
            buf.verify();
        }
        {
            Buffer buf(n);
            const int day = setting(in), month = setting(in);
            const int year = in.byte() < 128 ? 1900 + in.byte() : in.int32();
            plotlib::qqdattxt(st, day, month, year, axis, buf.bytes, buf.size);
            buf.verify();
        }
        {
            Buffer buf(n);
            const char* parts[3] = {a.userLabels[0][0], a.userLabels[1][1], a.userLabels[2][2]};
            plotlib::qqjoin3(parts[0], setting(in), parts[1], setting(in), parts[2], setting(in), in.int32(),
                             buf.bytes, buf.size);
            buf.verify();
        }
        {
            char digits[12 + kGuard];
            std::memset(digits, '#', sizeof digits);
            const int len = plotlib::qqitxt(in.int32(), digits);
            check(len >= 1 && len <= 11 && digits[len] == '\0');
        }
    }
    return 0;
}
