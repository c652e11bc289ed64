// The seal of a restart image copy: a CRC-32 over the copy's real words and
// its integers, logicals and codes, kept in its last record behind those 351
// bytes (bytes 353 to 360 of the record, a mark and the sum), so every record
// keeps its layout. It is written with its copy, before record 1 names it.
//
// A copy written before seals existed has zero bytes there: it has no seal
// and is judged by its values alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulator/ground/cb.h"

namespace sim {

// The integers, logicals and codes of a copy, as its last record holds them.
constexpr std::size_t IMAGE_TAIL_BYTES = CB_INTS * 4 + CB_LOGICALS * 4 + 3 + 2 + 2;
// Where the seal lies in the last record, and its length.
constexpr std::size_t IMAGE_SEAL_OFFSET = 352;
constexpr std::size_t IMAGE_SEAL_BYTES = 8;
// The bytes of the last record that are written: the tail, a zero byte, the seal.
constexpr std::size_t IMAGE_LAST_RECORD_BYTES = IMAGE_SEAL_OFFSET + IMAGE_SEAL_BYTES;
static_assert(IMAGE_TAIL_BYTES < IMAGE_SEAL_OFFSET);

// CRC-32 of a copy: its CB_REALS real words, then its IMAGE_TAIL_BYTES tail.
std::uint32_t image_checksum(const void* reals, const void* tail);

// Writes the seal of a copy with this checksum into its IMAGE_SEAL_BYTES.
void put_image_seal(unsigned char* seal, std::uint32_t checksum);

enum class SealVerdict {
    None,      // no seal: a copy written before seals
    Matches,   // the copy is the one that was sealed
    Differs,   // the copy or its seal has changed since
};
SealVerdict judge_image_seal(const unsigned char* seal, std::uint32_t checksum);

}  // namespace sim
