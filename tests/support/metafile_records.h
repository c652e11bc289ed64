// A reader of Windows metafiles for the tests: the records of a WMF file
// (after an optional placeable header) or of an EMF file, each with its
// function or type and its parameter bytes, and whether the sizes add up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct MetaRecord {
    uint32_t type;  // WMF: the function word; EMF: the record type
    std::string params;  // the bytes after the size and function (WMF) or type and size (EMF)

    int word(size_t k) const {  // 16-bit parameter k (signed)
        return static_cast<int16_t>(static_cast<uint8_t>(params.at(2 * k)) |
                                    static_cast<uint8_t>(params.at(2 * k + 1)) << 8);
    }
    long long dword(size_t k) const {  // 32-bit parameter k (signed)
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<uint8_t>(params.at(4 * k + static_cast<size_t>(b)));
        return static_cast<int32_t>(v);
    }
};

struct Metafile {
    bool whole = false;      // every record's size fits and the last is the end record
    bool placeable = false;  // a WMF with the 22-byte placeable header
    std::string header;      // the WMF header (18 bytes) or the EMF header record's parameters
    std::vector<MetaRecord> records;  // after the header; the end record included

    size_t count(uint32_t type) const {
        size_t n = 0;
        for (const MetaRecord& r : records) n += r.type == type ? 1 : 0;
        return n;
    }
};

inline uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b.at(at + static_cast<size_t>(k)));
    return v;
}

inline Metafile readWmf(const std::string& bytes) {
    Metafile m;
    size_t at = 0;
    if (bytes.size() >= 22 && le(bytes, 0, 4) == 0x9AC6CDD7u) {
        m.placeable = true;
        at = 22;
    }
    if (bytes.size() < at + 18) return m;
    m.header = bytes.substr(at, 18);
    at += 18;
    while (at + 6 <= bytes.size()) {
        const size_t words = le(bytes, at, 4);
        if (words < 3 || at + 2 * words > bytes.size()) return m;
        MetaRecord r{le(bytes, at + 4, 2), bytes.substr(at + 6, 2 * words - 6)};
        m.records.push_back(r);
        at += 2 * words;
        if (r.type == 0) {
            m.whole = at == bytes.size();
            return m;
        }
    }
    return m;
}

inline Metafile readEmf(const std::string& bytes) {
    Metafile m;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t type = le(bytes, at, 4);
        const size_t size = le(bytes, at + 4, 4);
        if (size < 8 || (size & 3) != 0 || at + size > bytes.size()) return m;
        MetaRecord r{type, bytes.substr(at + 8, size - 8)};
        if (at == 0) {
            if (type != 1) return m;
            m.header = r.params;
        } else {
            m.records.push_back(r);
        }
        at += size;
        if (type == 14) {
            m.whole = at == bytes.size();
            return m;
        }
    }
    return m;
}

}  // namespace testsupport
