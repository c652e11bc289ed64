// The fuzz targets' reader of their input bytes: numbers taken big-endian
// from the front, zeros once the input is used up, so every script ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzBytes {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool more() const { return pos < size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int16_t int16() { return static_cast<int16_t>((byte() << 8) | byte()); }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }
    // Any bit pattern as a double: huge values, infinities and NaN included.
    double bits() {
        uint64_t b = 0;
        for (int i = 0; i < 8; ++i) b = (b << 8) | byte();
        double v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    }
};
