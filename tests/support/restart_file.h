// The bytes of a restart file "Datrst.dat" as the simulator writes it:
// record 1 names the valid copy, each copy is 52 full records of reals, a
// rest record and the record of integers, logicals, codes and the seal.
// Tests and the fuzz target change a copy in place and then seal it anew (an
// image whose values are wrong but whose seal holds, as a faulty writer
// would leave it) or take its seal away (an image written before seals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "simulator/ground/cb.h"
#include "simulator/results/restart_seal.h"

namespace testsupport {

constexpr std::size_t RESTART_RECL = 32000;
constexpr std::size_t RESTART_NREC = sim::CB_REALS / 4000;  // 52

// The copy that record 1 names: 1 or 2, 0 for any other flag or a short file.
inline int restart_slot(const std::string& file) {
    if (file.size() < 4) return 0;
    std::int32_t flag = 0;
    std::memcpy(&flag, file.data(), 4);
    return flag == 1 || flag == 2 ? flag : 0;
}

// Byte offsets of a copy's first real word and of its last record.
inline std::size_t copy_reals_at(int slot) { return (slot == 2 ? RESTART_NREC + 3 : 1) * RESTART_RECL; }
inline std::size_t copy_last_record_at(int slot) {
    return copy_reals_at(slot) + (RESTART_NREC + 1) * RESTART_RECL;
}
// The file holds the whole copy.
inline bool copy_present(const std::string& file, int slot) {
    return slot != 0 && file.size() >= copy_last_record_at(slot) + sim::IMAGE_LAST_RECORD_BYTES;
}

// Where a word of CB lies in the file, in the copy that record 1 names.
inline std::size_t image_byte(const std::string& file, std::size_t field_offset) {
    const int slot = restart_slot(file) == 2 ? 2 : 1;
    if (field_offset >= sim::CB_INTS_OFFSET) return copy_last_record_at(slot) + (field_offset - sim::CB_INTS_OFFSET);
    return copy_reals_at(slot) + field_offset;
}

// Seals the copy anew over the bytes it holds now.
inline void reseal_copy(std::string& file, int slot) {
    if (!copy_present(file, slot)) return;
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    const std::size_t last = copy_last_record_at(slot);
    sim::put_image_seal(bytes + last + sim::IMAGE_SEAL_OFFSET,
                        sim::image_checksum(bytes + copy_reals_at(slot), bytes + last));
}

// Takes the seal away: the copy as the simulator wrote it before seals.
inline void unseal_copy(std::string& file, int slot) {
    if (!copy_present(file, slot)) return;
    std::memset(file.data() + copy_last_record_at(slot) + sim::IMAGE_TAIL_BYTES, 0,
                sim::IMAGE_LAST_RECORD_BYTES - sim::IMAGE_TAIL_BYTES);
}

}  // namespace testsupport
