#include "simulator/results/restart_seal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

// The mark before the sum; a seal whose mark is damaged is not mistaken for
// a missing one, since only eight zero bytes count as no seal.
constexpr unsigned char SEAL_MARK[4] = {'C', 'R', 'C', '1'};

std::uint32_t crc_over(std::uint32_t crc, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const Bytef*>(data);
    while (bytes > 0) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes, 1u << 30));
        crc = static_cast<std::uint32_t>(::crc32(crc, p, chunk));
        p += chunk;
        bytes -= chunk;
    }
    return crc;
}

}  // namespace

std::uint32_t image_checksum(const void* reals, const void* tail) {
    std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0));
    crc = crc_over(crc, reals, CB_REALS * sizeof(double));
    return crc_over(crc, tail, IMAGE_TAIL_BYTES);
}

void put_image_seal(unsigned char* seal, std::uint32_t checksum) {
    std::memcpy(seal, SEAL_MARK, sizeof SEAL_MARK);
    for (int i = 0; i < 4; ++i) seal[4 + i] = static_cast<unsigned char>(checksum >> (8 * i));
}

SealVerdict judge_image_seal(const unsigned char* seal, std::uint32_t checksum) {
    if (std::all_of(seal, seal + IMAGE_SEAL_BYTES, [](unsigned char b) { return b == 0; })) return SealVerdict::None;
    unsigned char expected[IMAGE_SEAL_BYTES];
    put_image_seal(expected, checksum);
    return std::memcmp(seal, expected, IMAGE_SEAL_BYTES) == 0 ? SealVerdict::Matches : SealVerdict::Differs;
}

}  // namespace sim
