// The core's text readers and formatters on arbitrary bytes: integer fields
// as the bitmap readers take them from files, fixed-point and integer texts
// of any value into buffers of any size, keyword matching, the entries' text
// copy and the data directory from an environment value of any length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plotlib/core/data_directory.h"
#include "plotlib/core/state.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/life/entries.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    template <typename T>
    T take() {
        T v{};
        if (pos + sizeof v <= size) {
            std::memcpy(&v, data + pos, sizeof v);
            pos += sizeof v;
        } else {
            pos = size;
        }
        return v;
    }
    std::string rest() { return std::string(reinterpret_cast<const char*>(data + pos), size - pos); }
};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    const double value = in.take<double>();
    const int ivalue = in.take<int32_t>();
    const int decimals = static_cast<int8_t>(in.take<uint8_t>()) % 40;
    const int bufSize = in.take<uint8_t>() % 70;
    const int width = static_cast<int8_t>(in.take<uint8_t>());
    const int k = in.take<uint8_t>() % 12;
    const std::string text = in.rest();

    // Bounded formatting: nothing past size - 1 characters and a terminator.
    std::vector<char> buf(static_cast<size_t>(bufSize) + 16, '#');
    int len = plotlib::qqfmtf(value, decimals, buf.data(), bufSize, width);
    check(bufSize == 0 ? len == 0 : (len < bufSize && std::strlen(buf.data()) == static_cast<size_t>(len)));
    for (size_t i = static_cast<size_t>(bufSize); i < buf.size(); ++i) check(buf[i] == '#');
    std::fill(buf.begin(), buf.end(), '#');
    len = plotlib::qqfmti(ivalue, buf.data(), bufSize, width, width & 1);
    check(bufSize == 0 ? len == 0 : (len < bufSize && std::strlen(buf.data()) == static_cast<size_t>(len)));
    for (size_t i = static_cast<size_t>(bufSize); i < buf.size(); ++i) check(buf[i] == '#');

    // Fields of a text as read from a file.
    const std::string terminated(text.c_str());
    plotlib::qqnthint(terminated.c_str(), k);

    // The entries' copy reads only the descriptor's length.
    std::vector<char> exact(text.begin(), text.end());
    char copy[257];
    const int n = plotlib::qqfstr(copy, exact.data(), 256, static_cast<int>(exact.size()));
    check(n >= 0 && n <= 256 && copy[n] == '\0');

    // Keywords and warnings of any text, with warning output off.
    int count = 0;
    plotlib::LibraryState* state = plotlib::qqstslot(0, count);
    state->warningUnit = 0;
    const int index = plotlib::qqkeyw(*state, "OFF +ON  +FILE", 3, copy);
    check(index >= 0 && index <= 3);
    plotlib::qqwarns(*state, ivalue, copy);
    plotlib::qqerrtxt(*state, copy);
    check(std::strlen(state->errorText) <= 80);

    // The data directory from a variable of any length.
    setenv("GRAVEX", terminated.c_str(), 1);
    char dir[33];
    std::memset(dir, '#', sizeof dir);
    const int dlen = plotlib::qqlibdir("GRAVEX", dir, 31);
    check(dlen >= 0 && dlen <= 31 && dir[32] == '#');
    plotlib::qqstslot(1, count);
    return 0;
}
