/*
 * Reads FITS files, one open file per library state, kept in a FitsState record in
 * state.driverRecords[kFitsState]. fitsopn opens the file, records its size and parses the primary
 * header. fitshdu walks the units from offset 0: it parses each header with qqfithdu, then skips
 * the header and its data rounded up to whole blocks, and keeps the chosen unit's number, start
 * and header. The keyword queries rescan the current unit's cards through qqfitkey and classify
 * the value with qqfitvty. fitsimg reads the raw data that follows the current header. The record
 * goes with fitscls, with the next fitsopn, or with the cleanup registered for the record's end.
 */
#include "plotlib/files/fits_files.h"

#include <sys/types.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/drive_path.h"
#include "plotlib/core/warnings.h"
#include "plotlib/gravex.h"

namespace plotlib {

namespace {

// Warnings above 100 carry their own text, stored before the warning.
void warnText(LibraryState& state, int number, const char* text) {
    // The text is stored before the warning is raised, so the warning finds it.
    qqerrtxt(state, text);
    qqwarn(state, number);
}

bool seekTo(std::FILE* file, int64_t offset) {
    // Negative offsets fail here rather than reaching fseeko, so a saturated or bad start reads as
    // a failed seek.
    return offset >= 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// One whole card, or false at the end of the file.
bool readCard(std::FILE* file, char card[kFitsCard]) {
    // A partial card at the end of the file counts as no card.
    return std::fread(card, 1, kFitsCard, file) == static_cast<size_t>(kFitsCard);
}

// Only the first three characters are compared.
bool isEndCard(const char* card) { return std::memcmp(card, "END", 3) == 0; }

// Offset of the text after the first "= " on the card, or kFitsCard.
int valueOffset(const char* card) {
    // The loop stops one short of the card's end so that card[i + 1] stays inside it. For "NAXIS
    // = 2", '=' sits at index 8 and the value starts at 10.
    for (int i = 0; i + 1 < kFitsCard; ++i)
        if (card[i] == '=' && card[i + 1] == ' ') return i + 2;
    return kFitsCard;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The integer at the start of text (blanks before it passed over), saturated
// at the int64 limits; false when no digit is there.
bool readInteger(const char* text, int length, int64_t& value) {
    int i = 0;
    while (i < length && text[i] == ' ') ++i;
    bool negative = false;
    // Only '-' makes the result negative; '+' is just passed over.
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= length || !isDigit(text[i])) return false;
    int64_t v = 0;
    for (; i < length && isDigit(text[i]); ++i) {
        const int d = text[i] - '0';
        // The test keeps v * 10 + d at or below INT64_MAX; once saturated, v stays at INT64_MAX
        // for every later digit.
        v = v > (INT64_MAX - d) / 10 ? INT64_MAX : v * 10 + d;
    }
    value = negative ? -v : v;
    return true;
}

// Header values are parsed as int64 and narrowed here, so an out-of-range BITPIX or NAXIS becomes
// INT_MAX or INT_MIN rather than wrapping.
int clampToInt(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

// The integer value of a card, when it has "= " and a number after it.
bool cardInteger(const char* card, int64_t& value) {
    const int at = valueOffset(card);
    // readInteger runs only when the card has "= ", so a card without a value leaves value
    // untouched and returns false.
    return at < kFitsCard && readInteger(card + at, kFitsCard - at, value);
}

bool contains(const char* card, const char* word) {
    const size_t n = std::strlen(word);
    // Every position where the word fits inside the card is tried; the card is not
    // null-terminated, so strstr cannot be used.
    for (size_t i = 0; i + n <= static_cast<size_t>(kFitsCard); ++i)
        if (std::memcmp(card + i, word, n) == 0) return true;
    return false;
}

// The NAXISn card's axis number from characters 6..8, or 0 when they are not
// an axis number.
int axisNumber(const char* card) {
    // A blank in the seventh character means a one-digit axis, a blank in the eighth means two
    // digits, otherwise three. "NAXIS2  " gives 2 and "NAXIS12 " gives 12.
    int digits = card[6] == ' ' ? 1 : card[7] == ' ' ? 2 : 3;
    int n = 0;
    for (int i = 0; i < digits; ++i) {
        if (!isDigit(card[5 + i])) return 0;
        n = 10 * n + (card[5 + i] - '0');
    }
    return n;
}

// A number as far as it reads: sign, digits, point, digits, exponent.
double readNumber(const char* text, int length) {
    // The card has no terminator, so the scan finds the number's extent and copies only that much
    // into a string for strtod.
    int i = 0;
    while (i < length && text[i] == ' ') ++i;
    const int begin = i;
    if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
    int mantissaDigits = 0;
    while (i < length && isDigit(text[i])) ++i, ++mantissaDigits;
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && isDigit(text[i])) ++i, ++mantissaDigits;
    }
    // Without any mantissa digit the result is 0.0 and strtod is not called.
    if (mantissaDigits == 0) return 0.0;
    if (i < length && (text[i] == 'E' || text[i] == 'e')) {
        int j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-')) ++j;
        // An exponent is taken only when digits follow it, so "1.5E" reads as 1.5.
        if (j < length && isDigit(text[j])) {
            while (j < length && isDigit(text[j])) ++j;
            i = j;
        }
    }
    const std::string number(text + begin, static_cast<size_t>(i - begin));
    return std::strtod(number.c_str(), nullptr);
}

int64_t saturatingMultiply(int64_t a, int64_t b) {
    // Zero is handled first so that the division below never divides by zero; the inputs here are
    // non-negative lengths and sizes.
    if (a == 0 || b == 0) return 0;
    return a > INT64_MAX / b ? INT64_MAX : a * b;
}

// Adds without passing INT64_MAX; used for file offsets, so an oversized unit only pushes the next
// start past the file's end.
int64_t saturatingAdd(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

// Status of a parsed header for fitsopn and fitshdu, with its warning.
int headerStatus(LibraryState& state, const FitsHeader& h) {
    // The checks run in the order BITPIX, NAXIS, axes, so the first missing item decides both the
    // status and the warning.
    if (h.bitpix == -1) {
        warnText(state, 196, "Keyword BITPIX is not defined");
        return -3;
    }
    if (h.naxis == -1) {
        warnText(state, 197, "Keyword NAXIS is not defined");
        return -4;
    }
    // A NAXIS above kFitsMaxAxes counts as incomplete. Every stored axis length stays -1 until its
    // NAXISn card gives a non-negative value.
    bool complete = h.naxis <= kFitsMaxAxes;
    for (int64_t length : h.axisLengths) complete = complete && length != -1;
    if (!complete) {
        warnText(state, 198, "Some NAXISn are not defined");
        return -5;
    }
    return 0;
}

// Type of the value of a looked-up card: 9 without "= ".
int cardType(const char* card, int at) { return at >= kFitsCard ? 9 : qqfitvty(card + at, kFitsCard - at); }

// The entry check; these routines act at every level.
LibraryState* enter(const char* name) { return qqlevel(0, 3, name); }

}  // namespace

FitsState* fitsStateOf(LibraryState& state) { return static_cast<FitsState*>(state.driverRecords[kFitsState]); }

// This does nothing when no file is open, so callers may call it unconditionally; it also empties
// the slot so that later lookups see no file.
void qqfitfre(LibraryState& state) {
    FitsState* fits = fitsStateOf(state);
    if (fits == nullptr) return;
    if (fits->file != nullptr) std::fclose(fits->file);
    delete fits;
    state.driverRecords[kFitsState] = nullptr;
}

int qqfithdu(std::FILE* file, int64_t start, bool extension, FitsHeader& h) {
    // The header is reset first so nothing from an earlier unit survives. A failed seek still
    // returns 0 with headerLength 0, which fitshdu tests.
    h = FitsHeader{};
    if (!seekTo(file, start)) return 0;
    char card[kFitsCard];
    int64_t cards = 0;
    bool ended = false;
    // Reading stops after the END card or at the end of the file; the END card itself is counted.
    while (!ended && readCard(file, card)) {
        ++cards;
        int64_t value = 0;
        // The keyword is compared with its blank padding, so a longer name starting with BITPIX
        // does not match.
        if (std::memcmp(card, "BITPIX  ", 8) == 0) {
            if (cardInteger(card, value)) h.bitpix = clampToInt(value);
        } else if (std::memcmp(card, "NAXIS", 5) == 0) {
            if (card[5] == ' ') {
                // A new NAXIS card starts the axes anew; a negative count is
                // as good as none.
                h.axisLengths.clear();
                h.naxis = -1;
                if (cardInteger(card, value) && value >= 0) {
                    h.naxis = clampToInt(value);
                    try {
                        // At most kFitsMaxAxes lengths are kept. A failed allocation is the only
                        // case in which this routine returns nonzero (-2).
                        h.axisLengths.assign(static_cast<size_t>(h.naxis < kFitsMaxAxes ? h.naxis : kFitsMaxAxes), -1);
                    } catch (const std::bad_alloc&) {
                        return -2;
                    }
                }
            } else {
                const int n = axisNumber(card);
                // Axis numbers beyond the kept lengths are ignored, and a negative length stays
                // -1, the same as undefined.
                if (n >= 1 && n <= static_cast<int>(h.axisLengths.size()) && cardInteger(card, value))
                    h.axisLengths[static_cast<size_t>(n - 1)] = value >= 0 ? value : -1;
            }
        } else if (extension && std::memcmp(card, "XTENSION", 8) == 0) {
            // IMAGE is tested before BINTABLE, and BINTABLE before TABLE, because "BINTABLE" also
            // contains "TABLE". An unknown XTENSION gives 0.
            h.hduType = contains(card, "IMAGE") ? 1 : contains(card, "BINTABLE") ? 3 : contains(card, "TABLE") ? 2 : 0;
        }
        ended = isEndCard(card);
    }
    // The rest of the END card's block is part of the header.
    if (ended)
        while (cards % (kFitsBlock / kFitsCard) != 0 && readCard(file, card)) ++cards;
    // The length includes the padding read after END, so a unit's data starts right at hduStart +
    // headerLength.
    h.headerLength = cards * kFitsCard;
    return 0;
}

// The primary header starts at offset 0; XTENSION cards are not looked at there.
int qqfitopn(std::FILE* file, FitsHeader& header) { return qqfithdu(file, 0, false, header); }

// Codes: 4 or 5 for T or F as the first non-blank; 3 for a quoted string with text, 2 for an empty
// one, 9 for an unclosed one; 8 for nothing before '/'; 6 or 7 for a value with '(', without or
// with a point; otherwise 1 with a point and 0 without.
int qqfitvty(const char* text, int length) {
    int counted = 0;
    bool point = false, complex = false, anything = false;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '/') break;
        if (c == ' ') continue;
        // T and F count as logical only before any other character, so a later T is just a counted
        // character.
        if (!anything && (c == 'T' || c == 'F')) return c == 'T' ? 4 : 5;
        anything = true;
        if (c == '.') {
            point = true;
        } else if (c == '(') {
            complex = true;
        } else if (c == '\'') {
            // Inside quotes '/' is ordinary text, and a doubled quote does not close the string.
            for (++i; i < length; ++i) {
                if (text[i] != '\'') {
                    ++counted;
                } else if (i + 1 < length && text[i + 1] == '\'') {
                    counted += 2;
                    ++i;
                } else {
                    return counted > 0 ? 3 : 2;
                }
            }
            return 9;
        } else {
            ++counted;
        }
    }
    if (counted == 0) return 8;
    if (complex) return point ? 7 : 6;
    return point ? 1 : 0;
}

// The keyword is blank-padded to eight characters, and the search starts again at the current
// unit's first card and stops at its END. On success card holds the matched card and valueStart
// its value offset, or kFitsCard when it has no "= ".
int qqfitkey(LibraryState& state, const char* keyword, char card[kFitsCard], int& valueStart) {
    FitsState* fits = fitsStateOf(state);
    if (fits == nullptr) {
        warnText(state, 199, "No open FITS file");
        return 1;
    }
    char key[8];
    std::memset(key, ' ', sizeof key);
    for (int i = 0; keyword != nullptr && i < 8 && keyword[i] != '\0'; ++i) key[i] = keyword[i];
    // Unit 1 is read from offset 0; any other unit is read from its stored start.
    if (seekTo(fits->file, fits->hduNumber == 1 ? 0 : fits->hduStart)) {
        while (readCard(fits->file, card)) {
            if (std::memcmp(card, key, 8) == 0) {
                valueStart = valueOffset(card);
                return 0;
            }
            if (isEndCard(card)) break;
        }
    }
    warnText(state, 200, "Keyword is not defined in FITS file");
    return 1;
}

// Text is copied from after the first quote up to a single closing quote. A pair of quotes does
// not end the copy. At most size - 1 characters are stored, and the result is always terminated,
// so size must be at least 1 (fitsstr checks this). Returns 1 when characters were dropped.
int qqfitstr(const char* text, int length, char* buffer, int size) {
    int i = 0;
    while (i < length && text[i] != '\'') ++i;
    int filled = 0;
    bool cut = false;
    auto put = [&](char c) {
        if (filled < size - 1)
            buffer[filled++] = c;
        else
            cut = true;
    };
    for (++i; i < length; ++i) {
        if (text[i] == '\'') {
            if (i + 1 >= length || text[i + 1] != '\'') break;
            put('\'');
            ++i;
        }
        put(text[i]);
    }
    buffer[filled] = '\0';
    return cut ? 1 : 0;
}

// BITPIX -32 with axes 100 and 50 gives 4 * 100 * 50 = 20000 bytes. A BITPIX below 8 in magnitude
// counts as one byte per element, and NAXIS 0 means no data.
bool fitsDataBytes(const FitsHeader& h, int64_t& bytes) {
    bytes = 0;
    if (h.naxis < 0 || h.naxis > kFitsMaxAxes) return false;
    for (int64_t length : h.axisLengths)
        if (length < 0) return false;
    if (h.naxis == 0) return true;
    int64_t element = (h.bitpix < 0 ? -static_cast<int64_t>(h.bitpix) : h.bitpix) / 8;
    if (element == 0) element = 1;
    bytes = element;
    for (int64_t length : h.axisLengths) bytes = saturatingMultiply(bytes, length);
    return true;
}

// Returns -2 when the entry check fails or memory runs out, -1 when the file cannot be opened, and
// otherwise the header status: 0, or -3 to -5.
int fitsopn(const char* fileName) {
    LibraryState* s = enter("fitsopn");
    if (s == nullptr) return -2;
    LibraryState& state = *s;
    // One file at a time: an open one is closed first.
    qqfitfre(state);
    // A null name is treated as an empty one; an empty host path is reported as an open error
    // without calling fopen.
    const std::string path = platform::host_path(fileName != nullptr ? fileName : "");
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        warnText(state, 195, "Open error in FITS file");
        return -1;
    }
    FitsState* fits = new (std::nothrow) FitsState;
    if (fits == nullptr) {
        std::fclose(file);
        qqwarn(state, 53);
        return -2;
    }
    fits->file = file;
    // The size comes from seeking to the end. If that seek fails, fileSize keeps the record's
    // initial value. qqfithdu seeks on its own, so the position left at the end does no harm.
    if (fseeko(file, 0, SEEK_END) == 0) {
        const off_t end = ftello(file);
        fits->fileSize = end > 0 ? static_cast<int64_t>(end) : 0;
    }
    // The record stays, also with a faulty header, so that fitshdu can still
    // move to a later unit.
    state.driverRecords[kFitsState] = fits;
    if (qqfitopn(file, fits->header) != 0) {
        fits->header = FitsHeader{};
        qqwarn(state, 53);
        return -2;
    }
    return headerStatus(state, fits->header);
}

void fitscls() {
    LibraryState* s = enter("fitscls");
    if (s == nullptr) return;
    if (fitsStateOf(*s) == nullptr) {
        warnText(*s, 199, "No open FITS file");
        return;
    }
    qqfitfre(*s);
}

// Returns 1 for T, 0 for F, or the integer clamped to int. A missing keyword or a value of another
// type gives -1.
int fitsval(const char* keyword) {
    LibraryState* s = enter("fitsval");
    if (s == nullptr) return -2;
    char card[kFitsCard];
    int at = kFitsCard;
    if (qqfitkey(*s, keyword, card, at) != 0) return -1;
    const int type = cardType(card, at);
    if (type == 4) return 1;
    if (type == 5) return 0;
    if (type == 0) {
        int64_t value = 0;
        readInteger(card + at, kFitsCard - at, value);
        return clampToInt(value);
    }
    warnText(*s, 201, "Keyword does not match type in FITS file");
    return -1;
}

double fitsflt(const char* keyword) {
    LibraryState* s = enter("fitsflt");
    if (s == nullptr) return -2.0;
    char card[kFitsCard];
    int at = kFitsCard;
    if (qqfitkey(*s, keyword, card, at) != 0) return -1.0;
    const int type = cardType(card, at);
    // Integer values are read as floating point too; strings, logicals and complex values are
    // refused.
    if (type == 0 || type == 1) return readNumber(card + at, kFitsCard - at);
    warnText(*s, 203, "Keyword does not match type in FITS file");
    return -1.0;
}

int fitstyp(const char* keyword) {
    LibraryState* s = enter("fitstyp");
    if (s == nullptr) return -2;
    char card[kFitsCard];
    int at = kFitsCard;
    if (qqfitkey(*s, keyword, card, at) != 0) return -1;
    // Returns 9 when the card has no "= ".
    return cardType(card, at);
}

void fitsstr(const char* keyword, char* buffer, int size) {
    LibraryState* s = enter("fitsstr");
    if (s == nullptr) return;
    if (size < 1 || buffer == nullptr) {
        qqwarni(*s, 2, size);
        return;
    }
    // The buffer is emptied first, so every failure below leaves an empty string.
    buffer[0] = '\0';
    char card[kFitsCard];
    int at = kFitsCard;
    if (qqfitkey(*s, keyword, card, at) != 0) return;
    const int type = cardType(card, at);
    // An empty quoted string is a valid result and raises no warning.
    if (type == 2) return;
    if (type != 3) {
        warnText(*s, 201, "Keyword does not match type in FITS file");
        return;
    }
    if (qqfitstr(card + at, kFitsCard - at, buffer, size) != 0) warnText(*s, 204, "String does not fit into buffer");
}

int fitsimg(unsigned char* array, int size) {
    LibraryState* s = enter("fitsimg");
    if (s == nullptr) return -2;
    LibraryState& state = *s;
    // Size 0 asks only for the needed size, so a null array is allowed then.
    if (size < 0 || (size > 0 && array == nullptr)) {
        qqwarni(state, 2, size);
        return -2;
    }
    FitsState* fits = fitsStateOf(state);
    if (fits == nullptr) {
        warnText(state, 199, "No open FITS file");
        return -3;
    }
    // Without NAXIS or an axis length the size of the data is unknown.
    int64_t bytes = 0;
    if (!fitsDataBytes(fits->header, bytes)) {
        warnText(state, 202, "Syntax error in FITS file");
        return -2;
    }
    // No array of int size holds more than INT_MAX bytes.
    if (bytes > INT_MAX || (size > 0 && size < bytes)) {
        warnText(state, 201, "Not enough space in array for FITS image");
        return -1;
    }
    if (size == 0) return static_cast<int>(bytes);
    // The data begin right after the padded header of the current unit.
    const int64_t dataStart = saturatingAdd(fits->hduStart, fits->header.headerLength);
    const size_t want = static_cast<size_t>(bytes);
    if (!seekTo(fits->file, dataStart) || std::fread(array, 1, want, fits->file) != want) {
        warnText(state, 202, "Syntax error in FITS file");
        return -2;
    }
    return static_cast<int>(bytes);
}

// Returns the unit's hduType: 1 for an image, 2 for a table, 3 for a binary table, 0 otherwise. A
// negative value means failure, or the header status of the chosen unit.
int fitshdu(int n) {
    LibraryState* s = enter("fitshdu");
    if (s == nullptr) return -2;
    LibraryState& state = *s;
    if (n < 1) {
        qqwarni(state, 2, n);
        return -1;
    }
    FitsState* fits = fitsStateOf(state);
    if (fits == nullptr) {
        warnText(state, 199, "No open FITS file");
        return -6;
    }
    int64_t start = 0;
    for (int number = 1;; ++number) {
        // A unit needs at least one whole card; the walk ends at the end of
        // the file instead of counting on past it.
        if (start > fits->fileSize - kFitsCard) {
            warnText(state, 201, "No HDU in FITS file");
            return -1;
        }
        FitsHeader h;
        // Only a failed allocation in qqfithdu reaches this.
        if (qqfithdu(fits->file, start, true, h) != 0) {
            warnText(state, 202, "Not enough memory");
            return -2;
        }
        if (h.headerLength == 0) {  // not even one card could be read
            warnText(state, 201, "No HDU in FITS file");
            return -1;
        }
        if (number == n) {
            fits->hduNumber = n;
            fits->hduStart = start;
            fits->header = std::move(h);
            const int status = headerStatus(state, fits->header);
            return status != 0 ? status : fits->header.hduType;
        }
        // Data of unknown size (NAXIS or an axis missing) count as none.
        int64_t bytes = 0;
        fitsDataBytes(h, bytes);
        // The data are rounded up to whole blocks: 20000 bytes in 2880-byte blocks take 7 blocks,
        // or 20160 bytes.
        const int64_t blocks = bytes / kFitsBlock + (bytes % kFitsBlock != 0 ? 1 : 0);
        // Saturation keeps a huge length from wrapping the offset; the next pass then stops at the
        // end-of-file test.
        start = saturatingAdd(saturatingAdd(start, h.headerLength), saturatingMultiply(blocks, kFitsBlock));
    }
}

namespace {

// Registered with the record's end (core/state.h).
void free_fits_at_record_end(LibraryState& state) {
    // Lets the record's end close the file and free the record when fitscls was never called.
    qqfitfre(state);
}
// The registration runs during static initialisation; the flag exists only to hold its result.
[[maybe_unused]] const bool free_fits_registered =
    registerRecordCleanup(RecordCleanup::Fits, free_fits_at_record_end);

}  // namespace

}  // namespace plotlib
