// Fuzz target of the direct-access units: a sequence of writes, reads,
// flushes and re-opens through two units on one file, checked against a plain
// picture of what the file must hold. Writes are held back and joined, reads
// are served from a buffer read ahead; whatever order the calls come in, every
// read must see every write before it and the file must end as written.
//
// Layout of an input:
//   byte 0      record length: 1 + (bits 0..6); bit 7 adds 65472 (records
//               about as large as the read-ahead buffer, four of them)
//   then        operations of three bytes: kind, record, length
//               kind % 8: 0, 1 write through unit A; 2 write through unit B;
//               3 read through A; 4 read through B; 5 size through A and the
//               file compared; 6 A closed and opened again; 7 B synced
//               record 1 + byte % 48 (% 4 for large records); length
//               byte * recl / 255
//
// A mismatch aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "platform/iostat.h"
#include "platform/units.h"

namespace {

constexpr int UNIT_A = 31;
constexpr int UNIT_B = 32;
constexpr const char* NAME = "C:\\Kavro_win\\Kavro_dat\\fuzz-direct.dat";

std::string file_bytes() {
    std::ifstream in(fuzzsupport::drive_root() + "/Kavro_win/Kavro_dat/fuzz-direct.dat", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::make_drive("kavro-fuzz-units");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool large = (data[0] & 0x80) != 0;
    const int recl = 1 + (data[0] & 0x7f) + (large ? 65472 : 0);
    const std::size_t rl = static_cast<std::size_t>(recl);

    using platform::FileStatus;
    platform::OpenSpec a = platform::direct_access_spec(NAME, recl);
    a.status = FileStatus::Replace;
    check(platform::open_unit(UNIT_A, a) == platform::iostat::OK);
    a.status = FileStatus::Old;
    check(platform::open_unit(UNIT_B, a) == platform::iostat::OK);

    std::string model;  // what the file must hold
    std::string buf(rl, '\0');
    int version = 0;
    for (std::size_t i = 1; i + 3 <= size; i += 3) {
        const int kind = data[i] % 8;
        const int rec = 1 + data[i + 1] % (large ? 4 : 48);
        const std::size_t len = static_cast<std::size_t>(data[i + 2]) * rl / 255;
        const std::size_t off = static_cast<std::size_t>(rec - 1) * rl;
        switch (kind) {
            case 0:
            case 1:
            case 2: {
                ++version;
                for (std::size_t k = 0; k < len; ++k) buf[k] = static_cast<char>(version * 13 + rec + static_cast<int>(k));
                check(platform::write_direct(kind == 2 ? UNIT_B : UNIT_A, rec, buf.data(), len) ==
                      platform::iostat::OK);
                if (model.size() < off + rl) model.resize(off + rl, '\0');
                model.replace(off, len, buf.data(), len);
                break;
            }
            case 3:
            case 4: {
                const int status = platform::read_direct(kind == 4 ? UNIT_B : UNIT_A, rec, buf.data(), len);
                if (off + rl <= model.size()) {
                    check(status == platform::iostat::OK);
                    check(model.compare(off, len, buf.data(), len) == 0);
                } else {
                    check(status == platform::iostat::NO_SUCH_RECORD);
                }
                break;
            }
            case 5:
                check(platform::unit_size(UNIT_A) == static_cast<std::int64_t>(model.size()));
                check(file_bytes() == model);
                break;
            case 6:
                check(platform::close_unit(UNIT_A) == platform::iostat::OK);
                check(platform::open_unit(UNIT_A, a) == platform::iostat::OK);
                break;
            case 7:
                check(platform::sync_unit(UNIT_B) == platform::iostat::OK);
                break;
        }
    }
    platform::close_all_units();
    check(file_bytes() == model);
    return 0;
}
