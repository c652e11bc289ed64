/*
 * Writes a PDF 1.3 document into a file or into a growing memory block. qqpdfopn (or qqpdfini with
 * a caller's file) prepares the PdfState held in driverRecords[kPdfState], and qqpdfopn also
 * writes the header and opens the first content stream. The drawing calls then append operators.
 * Every byte passes through qqpdfwrt, which fills the stream buffer while compressing and
 * otherwise writes to the file or memory, advancing pdf.offset. qqpdfobj begins each object and
 * records its offset and kind. qqpdfsec builds content streams, fonts, pages, images and the
 * document end by scanning those kinds. Each drawing entry point first closes open text and
 * strokes the open path.
 */
#include "plotlib/files/pdf_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/drive_path.h"
#include "platform/whole_file.h"
#include "platform/local_clock.h"
#include "plotlib/raster/colour_helpers.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"
#include "plotlib/core/output_file.h"

namespace plotlib {

namespace {

// Font j is referred to as /F(j+1) on pages and in text; qqpdffnt answers an index outside the
// table with entry 0.
constexpr const char* kFontNames[kPdfFontCount] = {
    "Times-Roman",
    "Times-Bold",
    "Times-Italic",
    "Times-BoldItalic",
    "Helvetica",
    "Helvetica-Bold",
    "Helvetica-Oblique",
    "Helvetica-BoldOblique",
    "Helvetica-Narrow",
    "Helvetica-Narrow-Bold",
    "Helvetica-Narrow-Oblique",
    "Helvetica-Narrow-BoldOblique",
    "NewCenturySchlbk-Roman",
    "NewCenturySchlbk-Italic",
    "NewCenturySchlbk-Bold",
    "NewCenturySchlbk-BoldItalic",
    "ZapfChancery-MediumItalic",
    "ZapfDingbats",
    "Courier",
    "Courier-Bold",
    "Courier-Oblique",
    "Courier-BoldOblique",
    "AvantGarde-Book",
    "AvantGarde-Demi",
    "AvantGarde-BookOblique",
    "AvantGarde-DemiOblique",
    "Bookman-Light",
    "Bookman-LightItalic",
    "Bookman-Demi",
    "Bookman-DemiItalic",
    "Palatino-Roman",
    "Palatino-Italic",
    "Palatino-Bold",
    "Palatino-BoldItalic",
    "Symbol",
};
// The positions of ZapfDingbats and Symbol in the table; these two fonts get no WinAnsiEncoding.
constexpr int kZapfDingbats = 17;
constexpr int kSymbol = 34;

// Half the length of the line that stands for a lone dot.
constexpr double kDotHalf = 0.354;
// Coordinates beyond the PDF 1.3 limit of real numbers are held at it.
constexpr double kCoordinateLimit = 32767.0;

// One line of operators built in place: a number appended to a non-empty
// text is preceded by one blank.
struct Text {
    // One line of at most 255 characters: every append stops one byte short, so the text stays
    // terminated and anything longer is cut.
    char buf[256];
    int len = 0;

    Text() { buf[0] = '\0'; }
    explicit Text(const char* s) { put(s); }
    Text& put(const char* s) {
        while (*s != '\0' && len < static_cast<int>(sizeof buf) - 1) buf[len++] = *s++;
        buf[len] = '\0';
        return *this;
    }
    Text& num(double v, int decimals) {
        // The blank goes in only after earlier text: Text("/Length").num(12) gives "/Length 12", a
        // lone number gives "12".
        if (len > 0 && len < static_cast<int>(sizeof buf) - 1) buf[len++] = ' ';
        // The count of characters qqfmtf reports is added to the length.
        len += qqfmtf(v, decimals, buf + len, static_cast<int>(sizeof buf) - len, 0);
        return *this;
    }
    Text& num(int64_t v) {
        if (len > 0 && len < static_cast<int>(sizeof buf) - 1) buf[len++] = ' ';
        char digits[24];
        int n = 0;
        const bool negative = v < 0;
        // Negated in unsigned arithmetic so the magnitude of the most negative value is
        // representable: -42 gives u = 42, digits "24", written "-42".
        uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        // A do-while so that 0 still yields the digit "0"; digits come out lowest first and are
        // copied back in reverse.
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (negative && len < static_cast<int>(sizeof buf) - 1) buf[len++] = '-';
        while (n > 0 && len < static_cast<int>(sizeof buf) - 1) buf[len++] = digits[--n];
        buf[len] = '\0';
        return *this;
    }
};

void write(PdfState& pdf, const Text& t) { qqpdfwrt(pdf, t.buf, t.len); }
void write(PdfState& pdf, const char* s) { qqpdfwrt(pdf, s, -1); }

// A reference line: the number and " 0 R\n", after an optional label.
void write_ref(PdfState& pdf, const char* label, int64_t number) {
    // write_ref(pdf, "/Contents", 7) writes "/Contents 7 0 R"; with an empty label no blank
    // precedes the number.
    Text t(label);
    t.num(number).put(" 0 R\n");
    write(pdf, t);
}

double held(double v) {
    // 40000 becomes 32767 and -40000 becomes -32767.
    if (v > kCoordinateLimit) return kCoordinateLimit;
    if (v < -kCoordinateLimit) return -kCoordinateLimit;
    return v;
}

int trunc_half(double v) {
    // Adds 0.5 and truncates toward zero: 2.5 gives 3, -1.7 gives -1.
    v += 0.5;
    // NaN fails every comparison, so v != v tells it apart from values below the int range: NaN
    // gives 0, those values the smallest int.
    if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int>(v);
}

// Colour component text: "0 ", "1 ", or c / 255 with three decimals in 5
// characters and a blank.
void put_component(Text& t, int c) {
    // Components are held to 0..255 here, whatever the caller passes.
    if (c <= 0) {
        t.put("0 ");
    } else if (c >= 255) {
        t.put("1 ");
    } else {
        char part[16];
        // 128 gives 0.502.
        qqfmtf(c / 255.0, 3, part, sizeof part, 5);
        t.put(part).put(" ");
    }
}

// {255, 0, 128} with "RG\n" writes "1 0 0.502 RG".
void write_colour(PdfState& pdf, const int rgb[3], const char* op) {
    Text t;
    for (int k = 0; k < 3; ++k) put_component(t, rgb[k]);
    t.put(op);
    write(pdf, t);
}

void free_stream_buffer(PdfState& pdf) {
    // The capacity is cleared as well, so the next stream start sees no usable buffer and
    // allocates one.
    std::free(pdf.streamBuffer);
    pdf.streamBuffer = nullptr;
    pdf.streamCapacity = 0;
    pdf.streamLength = 0;
}

// The deflate level of the streams: a whole page of a long polyline is
// mostly compression time, and this level gives smaller streams than zlib's
// default in a fraction of its time; the levels above it that are smaller
// still cost several times as much.
constexpr int kDeflateLevel = 5;

// Deflates n bytes in one call into the zlib format FlateDecode reads; the
// compressed bytes in `out` (malloc'd) or false when the compressor fails or
// no memory is left.
bool deflate_bytes(const unsigned char* data, size_t n, unsigned char*& out, size_t& outLength) {
    out = nullptr;
    outLength = 0;
    // One compressor per call; it is freed before the function returns on every path after this
    // line.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
    if (compressor == nullptr) return false;
    // The bound the compressor guarantees, and never less than the classic
    // n + n/100 + 13.
    size_t room = libdeflate_zlib_compress_bound(compressor, n);
    // n = 1000 needs at least 1000 + 10 + 13 = 1023 bytes.
    room = std::max(room, n + n / 100 + 13);
    out = static_cast<unsigned char*>(std::malloc(room));
    // A failed malloc leaves outLength at 0, which the check below reports as failure.
    if (out != nullptr) outLength = libdeflate_zlib_compress(compressor, data, n, out, room);
    libdeflate_free_compressor(compressor);
    // libdeflate returns 0 when the compressed data does not fit in the room given.
    if (outLength == 0) {
        std::free(out);
        out = nullptr;
        return false;
    }
    return true;
}

void free_bookmarks(PdfState& pdf) {
    // Each title was copied with malloc in qqpdfbmk and is owned here.
    for (int i = 0; i < pdf.bookmarkCount; ++i) std::free(pdf.bookmarks[i].title);
    std::free(pdf.bookmarks);
    pdf.bookmarks = nullptr;
    pdf.bookmarkCount = 0;
    pdf.bookmarkCapacity = 0;
}

void free_memory_document(PdfState& pdf) {
    std::free(pdf.memory);
    pdf.memory = nullptr;
    pdf.memoryCapacity = 0;
    pdf.memoryLength = 0;
    pdf.memoryOverflow = 0;
}

// The temporary and final paths of a file of the writer's own.
void free_paths(PdfState& pdf) {
    std::free(pdf.tempPath);
    std::free(pdf.finalPath);
    pdf.tempPath = nullptr;
    pdf.finalPath = nullptr;
}

char* copy_text(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Everything but the file and the memory document goes back to its start.
void reset_document(PdfState& pdf) {
    // The object tables are freed before the memset, which would otherwise lose their pointers.
    qqpdfobj(pdf, -2, 0);
    free_stream_buffer(pdf);
    free_bookmarks(pdf);
    std::FILE* file = pdf.file;
    const bool owns = pdf.ownsFile;
    char* tempPath = pdf.tempPath;
    char* finalPath = pdf.finalPath;
    unsigned char* memory = pdf.memory;
    const size_t memoryCapacity = pdf.memoryCapacity;
    const size_t memoryLength = pdf.memoryLength;
    const int overflow = pdf.memoryOverflow;
    // All other fields are zeroed; the file, its ownership and paths and the memory document are
    // saved above and put back below.
    std::memset(&pdf, 0, sizeof pdf);
    pdf.file = file;
    pdf.ownsFile = owns;
    pdf.tempPath = tempPath;
    pdf.finalPath = finalPath;
    pdf.memory = memory;
    pdf.memoryCapacity = memoryCapacity;
    pdf.memoryLength = memoryLength;
    pdf.memoryOverflow = overflow;
    // Objects 1 (catalog) and 2 (pages tree) are written at the end, so numbering starts at 3; pen
    // 3 is the state after a move.
    pdf.nextObject = 3;
    pdf.pageFirstObject = 3;
    pdf.page = 1;
    pdf.pen = 3;
    // The same width as the "0.709 w" qqpdfopn writes at the start of the first stream.
    pdf.lineWidth = 0.709;
    // -1 in a colour marks it as never set; restore_after_clip and page starts then write nothing
    // for it.
    for (int k = 0; k < 3; ++k) pdf.fill[k] = pdf.stroke[k] = -1;
}

// The state of an open document, or null.
PdfState* open_document(LibraryState& state) {
    PdfState* pdf = pdfStateOf(state);
    // Null both before any document and after operation 1 has finished one.
    if (pdf == nullptr || pdf->documentOpen == 0) return nullptr;
    return pdf;
}

void close_text(PdfState& pdf) {
    if (pdf.textOpen != 0) {
        write(pdf, "ET\n");
        pdf.textOpen = 0;
    }
}

void stroke_path(PdfState& pdf) {
    if (pdf.pathOpen != 0) {
        write(pdf, "S\n");
        pdf.pathOpen = 0;
    }
}

// A "Q" ends a clip and with it what was set inside: the width and both
// colours the state still holds are set again.
void restore_after_clip(PdfState& pdf) {
    Text t;
    t.num(pdf.lineWidth, 3).put(" w\n");
    write(pdf, t);
    if (pdf.stroke[0] >= 0) write_colour(pdf, pdf.stroke, "RG\n");
    if (pdf.fill[0] >= 0) write_colour(pdf, pdf.fill, "rg\n");
}

void write_clip(PdfState& pdf) {
    // "q" saves the graphics state, so the "Q" that ends the clip removes it and whatever was set
    // after it.
    write(pdf, "q\n");
    const float* c = pdf.clip;
    Text t;
    t.num(c[0], 2).num(c[1], 2).put(" m\n");
    write(pdf, t);
    // The rectangle runs from (clip[0], clip[1]) through (clip[2], clip[1]), (clip[2], clip[3])
    // and (clip[0], clip[3]); "h W n" closes it, clips and ends the path unpainted.
    const float corners[3][2] = {{c[2], c[1]}, {c[2], c[3]}, {c[0], c[3]}};
    for (const auto& p : corners) {
        Text l;
        l.num(p[0], 2).num(p[1], 2).put(" l\n");
        write(pdf, l);
    }
    write(pdf, "h W n\n");
}

bool image_open(const PdfState& pdf) { return pdf.inStream != 0 && pdf.streamKind == kPdfImage; }

// An image left open ends before anything else is written outside it.
void end_image(PdfState& pdf) {
    // Part 1 pads the image's missing bytes with white and writes it out.
    if (image_open(pdf)) qqpdfsec(pdf, 6, 1);
}

// The order matters: the page object refers to the content streams of the page and to font
// objects, so both are written before it.
void end_page(PdfState& pdf) {
    end_image(pdf);
    qqpdfsec(pdf, 2, 0);
    qqpdfsec(pdf, 3, 0);
    qqpdfsec(pdf, 4, 0);
}

// The number of the object of page `page` (1-based), 0 when not written.
int page_object(const PdfState& pdf, int page) {
    // Page objects are counted in object order, so page 2 is the second kPdfPage object; objects
    // beyond the table are not looked at.
    int seen = 0;
    for (int obj = 3; obj < pdf.nextObject && obj < pdf.capacity; ++obj) {
        if (pdf.objectKinds[obj] == kPdfPage && ++seen == page) return obj;
    }
    return 0;
}

void write_date(PdfState& pdf) {
    const platform::LocalDateTime now = platform::local_now();
    char text[64];
    int len = 0;
    // Each date field is written by qqfmti with its width: 4 for the year and 2 for the rest,
    // giving D:yyyymmddhhmmss.
    auto field = [&](int value, int width) {
        len += qqfmti(value, text + len, static_cast<int>(sizeof text) - len, width, 1);
    };
    // 20 is the length of "<< /CreationDate (D:"; the dictionary stays open and section 5 closes
    // it after the producer entry.
    std::memcpy(text, "<< /CreationDate (D:", 20);
    len = 20;
    field(now.year, 4);
    field(now.month, 2);
    field(now.day, 2);
    field(now.hour, 2);
    field(now.minute, 2);
    field(now.second, 2);
    // Three bytes copy ")\n" with its terminator, but only two are counted and written.
    std::memcpy(text + len, ")\n", 3);
    len += 2;
    qqpdfwrt(pdf, text, len);
}

bool finite2(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

PdfState* pdfStateOf(LibraryState& state) { return static_cast<PdfState*>(state.driverRecords[kPdfState]); }

const char* qqpdffnt(int index) {
    // An index outside the table gives the first font's name.
    if (index < 0 || index >= kPdfFontCount) return kFontNames[0];
    return kFontNames[index];
}

// Number -1 sets up empty tables of 100 entries, -2 frees them, and any number from 1 up records
// the current offset and kind and writes "n 0 obj".
int qqpdfobj(PdfState& pdf, int number, int kind) {
    if (number == -1) {
        // Old tables are freed first, so repeated setup does not leak.
        qqpdfobj(pdf, -2, 0);
        pdf.objectOffsets = static_cast<int64_t*>(std::calloc(100, sizeof(int64_t)));
        pdf.objectKinds = static_cast<uint8_t*>(std::calloc(100, 1));
        if (pdf.objectOffsets == nullptr || pdf.objectKinds == nullptr) {
            // If only one of the two allocations worked, both are freed and -2 is returned.
            qqpdfobj(pdf, -2, 0);
            return -2;
        }
        pdf.capacity = 100;
        pdf.nextObject = 3;
        return 0;
    }
    if (number == -2) {
        std::free(pdf.objectOffsets);
        std::free(pdf.objectKinds);
        pdf.objectOffsets = nullptr;
        pdf.objectKinds = nullptr;
        pdf.capacity = 0;
        return 0;
    }
    // Object 0 is the free entry of the cross-reference table and cannot be written.
    if (number < 1) return -2;
    int status = 0;
    if (number >= pdf.capacity) {
        int grown = pdf.capacity;
        while (grown <= number) grown += 100;
        auto* offsets = static_cast<int64_t*>(std::realloc(pdf.objectOffsets, sizeof(int64_t) * grown));
        // The offsets table is kept even if the kinds table then fails, since realloc may have
        // moved it; kinds are grown only after offsets succeeded.
        if (offsets != nullptr) pdf.objectOffsets = offsets;
        auto* kinds = offsets == nullptr ? nullptr : static_cast<uint8_t*>(std::realloc(pdf.objectKinds, grown));
        if (kinds != nullptr) {
            pdf.objectKinds = kinds;
            std::memset(pdf.objectOffsets + pdf.capacity, 0, sizeof(int64_t) * (grown - pdf.capacity));
            std::memset(pdf.objectKinds + pdf.capacity, 0, static_cast<size_t>(grown - pdf.capacity));
            pdf.capacity = grown;
        } else {
            // The object's header is still written but not tracked; operation 1 then reports the
            // failure with warning 53.
            pdf.tableFailed = 1;
            status = -2;
        }
    }
    if (number < pdf.capacity) {
        pdf.objectOffsets[number] = pdf.offset;
        pdf.objectKinds[number] = static_cast<uint8_t>(kind);
    }
    // Content streams are counted for the current page; when there is only one, the page's
    // /Contents refers to lastStream directly.
    if (kind == kPdfContent) {
        ++pdf.pageStreamCount;
        pdf.lastStream = number;
    }
    Text t;
    t.num(static_cast<int64_t>(number)).put(" 0 obj\n");
    write(pdf, t);
    // nextObject only moves forward, so the late objects 1 and 2 leave it alone.
    if (number >= pdf.nextObject) pdf.nextObject = number + 1;
    return status;
}

void qqpdfwrt(PdfState& pdf, const char* bytes, int length) {
    // A negative length means the bytes are a terminated string.
    size_t n = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
    if (pdf.inStream != 0 && pdf.streamKind == kPdfImage) {
        // An image holds exactly its width x height x 3 bytes.
        const int64_t left = pdf.imageBytesDue - pdf.imageBytes;
        // Bytes past the image's size are dropped: with 300 due and 290 written, 20 offered bytes
        // keep 10.
        if (static_cast<int64_t>(n) > left) n = static_cast<size_t>(left > 0 ? left : 0);
        pdf.imageBytes += static_cast<int64_t>(n);
    }
    // While compressing, stream bytes collect in the buffer and are written when the stream ends.
    while (n > 0 && pdf.inStream != 0 && pdf.compressStream != 0 && pdf.streamBuffer != nullptr) {
        size_t room = pdf.streamCapacity - pdf.streamLength;
        // A full content buffer closes the stream (section 2 deflates and writes it) and opens a
        // new one (section 1), and the loop retries the same bytes into the empty buffer.
        if (room == 0 && pdf.streamKind == kPdfContent) {
            // A full buffer ends this content stream; the page goes on in
            // the next one.
            qqpdfsec(pdf, 2, 0);
            qqpdfsec(pdf, 1, 0);
            continue;
        }
        if (room == 0) return;  // cannot happen for images: the buffer has their size
        const size_t part = n < room ? n : room;
        // Only a non-empty buffer is flushed early; bytes larger than a whole empty buffer are
        // split across streams by the loop.
        if (pdf.streamKind == kPdfContent && part < n && pdf.streamLength > 0) {
            // Rather than cut these bytes, start the next stream with them.
            qqpdfsec(pdf, 2, 0);
            qqpdfsec(pdf, 1, 0);
            continue;
        }
        std::memcpy(pdf.streamBuffer + pdf.streamLength, bytes, part);
        pdf.streamLength += part;
        bytes += part;
        n -= part;
    }
    // All bytes were buffered, so nothing goes out yet.
    if (n == 0) return;
    if (pdf.file != nullptr) {
        // The first failure's reason (a full disk, a file-size limit).
        if (std::fwrite(bytes, 1, n, pdf.file) != n && pdf.writeFailed == 0)
            pdf.writeFailed = errno != 0 ? errno : EIO;
        // The offset advances even on a failed write, so the recorded object offsets match the
        // bytes that were meant to be written.
        pdf.offset += static_cast<int64_t>(n);
        return;
    }
    // With neither a file nor a memory document the bytes are dropped.
    if (pdf.memoryMode == 0) return;
    // The offset still counts after a memory failure, so offsets stay consistent; the document is
    // reported unusable by qqpdfcpy.
    pdf.offset += static_cast<int64_t>(n);
    if (pdf.memoryOverflow != 0) return;
    if (pdf.memoryLength + n > pdf.memoryCapacity) {
        size_t grown = pdf.memoryCapacity;
        while (pdf.memoryLength + n > grown) grown += kPdfMemoryStep;
        auto* memory = static_cast<unsigned char*>(std::realloc(pdf.memory, grown));
        if (memory == nullptr) {
            // After a failed growth no further bytes are stored; qqpdfcpy then answers -1.
            pdf.memoryOverflow = 1;
            return;
        }
        pdf.memory = memory;
        pdf.memoryCapacity = grown;
    }
    std::memcpy(pdf.memory + pdf.memoryLength, bytes, n);
    pdf.memoryLength += n;
}

void qqpdfsec(PdfState& pdf, int section, int part) {
    switch (section) {
        case 1: {  // content stream begin
            // Compression is used only when a buffer could be had; otherwise the stream is written
            // directly and its length becomes an object of its own.
            pdf.compressStream = 0;
            if (pdf.compress != 0) {
                // A buffer of at least the content size is reused; a smaller one, such as an
                // image's, is replaced.
                if (pdf.streamBuffer == nullptr || pdf.streamCapacity < static_cast<size_t>(kPdfStreamBufferSize)) {
                    free_stream_buffer(pdf);
                    pdf.streamBuffer = static_cast<unsigned char*>(std::malloc(kPdfStreamBufferSize));
                    if (pdf.streamBuffer != nullptr) pdf.streamCapacity = kPdfStreamBufferSize;
                }
                pdf.compressStream = pdf.streamBuffer != nullptr ? 1 : 0;
            }
            pdf.streamLength = 0;
            qqpdfobj(pdf, pdf.nextObject, kPdfContent);
            if (pdf.compressStream == 0) {
                // The length follows the stream as an object of its own.
                Text t("<< /Length");
                // After qqpdfobj, nextObject is the stream's number + 1: the length object that
                // section 2 writes straight after endstream gets that number.
                t.num(static_cast<int64_t>(pdf.nextObject)).put(" 0 R >>\nstream\n");
                write(pdf, t);
            }
            pdf.streamKind = kPdfContent;
            // The data starts at this offset, so the uncompressed length is the difference at the
            // stream's end.
            pdf.streamStart = pdf.offset;
            pdf.inStream = 1;
            break;
        }
        case 2: {  // content stream end
            // Ignored unless a content stream is open, so callers may end a stream that is already
            // ended.
            if (pdf.inStream == 0 || pdf.streamKind != kPdfContent) break;
            pdf.inStream = 0;
            // inStream is cleared first, so the qqpdfwrt calls below write to the file or memory
            // instead of back into the buffer.
            if (pdf.compressStream != 0) {
                unsigned char* packed = nullptr;
                size_t packedLength = 0;
                if (deflate_bytes(pdf.streamBuffer, pdf.streamLength, packed, packedLength)) {
                    Text t("<< /Length");
                    t.num(static_cast<int64_t>(packedLength)).put("\n/Filter /FlateDecode\n>>\nstream\n");
                    write(pdf, t);
                    qqpdfwrt(pdf, reinterpret_cast<const char*>(packed), static_cast<int>(packedLength));
                    std::free(packed);
                } else {
                    Text t("<< /Length");
                    t.num(static_cast<int64_t>(pdf.streamLength)).put(" >>\nstream\n");
                    write(pdf, t);
                    qqpdfwrt(pdf, reinterpret_cast<const char*>(pdf.streamBuffer),
                             static_cast<int>(pdf.streamLength));
                }
                pdf.streamLength = 0;
                write(pdf, "endstream\nendobj\n");
            } else {
                // The bytes written since the stream began: a start at 1000 and an offset of 1450
                // give 450.
                const int64_t length = pdf.offset - pdf.streamStart;
                write(pdf, "endstream\nendobj\n");
                qqpdfobj(pdf, pdf.nextObject, kPdfOther);
                Text t;
                t.num(length).put("\n");
                write(pdf, t);
                write(pdf, "endobj\n");
            }
            pdf.compressStream = 0;
            break;
        }
        case 3: {  // fonts used
            for (int j = 0; j < kPdfFontCount; ++j) {
                // fontUsed is 0 for unused fonts, 1 for fonts used but not yet written and 2 once
                // written; each font object is written once per document.
                if (pdf.fontUsed[j] != 1) continue;
                pdf.fontObject[j] = pdf.nextObject;
                qqpdfobj(pdf, pdf.nextObject, kPdfFont + j);
                write(pdf, "<< /Type /Font\n/Subtype /Type1\n");
                Text t("/BaseFont /");
                t.put(kFontNames[j]).put("\n");
                write(pdf, t);
                if (j != kZapfDingbats && j != kSymbol) write(pdf, "/Encoding /WinAnsiEncoding\n");
                write(pdf, ">>\nendobj\n");
                pdf.fontUsed[j] = 2;
            }
            break;
        }
        case 4: {  // page object
            // The page object takes the next number, after the streams and fonts just written.
            const int self = pdf.nextObject;
            bool images = false, forms = false;
            // Only this page's objects decide whether /ImageC and the XObject dictionary are
            // needed.
            for (int obj = pdf.pageFirstObject; obj < self && obj < pdf.capacity; ++obj) {
                if (pdf.objectKinds[obj] == kPdfImage) images = true;
                if (pdf.objectKinds[obj] == kPdfForm) forms = true;
            }
            qqpdfobj(pdf, self, kPdfPage);
            write(pdf, "<<\n/Type /Page\n");
            Text box("/MediaBox [0 0");
            box.num(static_cast<int64_t>(pdf.mediaWidth)).num(static_cast<int64_t>(pdf.mediaHeight)).put("]\n");
            write(pdf, box);
            write(pdf, "/Parent 2 0 R\n");
            if (pdf.rotate != 0) write(pdf, "/Rotate 90\n");
            if (pdf.textOnPage != 0) {
                write(pdf, images ? "/Resources << /ProcSet [/PDF /Text /ImageC]\n" : "/Resources << /ProcSet [/PDF /Text]\n");
                write(pdf, "/Font <<\n");
                // Every font written so far in the document is listed, including fonts from
                // earlier pages.
                for (int j = 0; j < kPdfFontCount; ++j) {
                    if (pdf.fontUsed[j] != 2) continue;
                    Text t("/F");
                    t.len += qqfmti(j + 1, t.buf + t.len, static_cast<int>(sizeof t.buf) - t.len, 0, 0);
                    t.num(static_cast<int64_t>(pdf.fontObject[j])).put(" 0 R\n");
                    write(pdf, t);
                }
                write(pdf, ">>\n");
            } else {
                write(pdf, images ? "/Resources << /ProcSet [/PDF /ImageC]\n" : "/Resources << /ProcSet [/PDF]\n");
            }
            if (images || forms) {
                write(pdf, "/XObject <<\n");
                int image = 0, form = 0;
                // Counting from object 3 numbers images and forms across the whole document,
                // matching imageCount and formCount used by "Do"; only those on this page get
                // entries.
                for (int obj = 3; obj < self && obj < pdf.capacity; ++obj) {
                    const int kind = pdf.objectKinds[obj];
                    if (kind != kPdfImage && kind != kPdfForm) continue;
                    const int number = kind == kPdfImage ? ++image : ++form;
                    // Images at objects 5 and 12 with this page starting at 10: only the second is
                    // listed, as /Image2.
                    if (obj < pdf.pageFirstObject) continue;
                    Text t(kind == kPdfImage ? "/Image" : "/Form");
                    t.len += qqfmti(number, t.buf + t.len, static_cast<int>(sizeof t.buf) - t.len, 0, 0);
                    t.num(static_cast<int64_t>(obj)).put(" 0 R\n");
                    write(pdf, t);
                }
                write(pdf, ">>\n");
            }
            write(pdf, ">>\n");
            // One stream is referred to directly; several go into an array of all content objects
            // since the page's first object.
            if (pdf.pageStreamCount == 1) {
                write_ref(pdf, "/Contents", pdf.lastStream);
            } else {
                write(pdf, "/Contents [\n");
                for (int obj = pdf.pageFirstObject; obj < self && obj < pdf.capacity; ++obj) {
                    if (pdf.objectKinds[obj] == kPdfContent) write_ref(pdf, "", obj);
                }
                write(pdf, "]\n");
            }
            write(pdf, ">>\nendobj\n");
            break;
        }
        case 5: {  // document end
            // The pages tree lists every page object in order, and its count is theirs.
            qqpdfobj(pdf, 2, kPdfOther);
            write(pdf, "<< /Type /Pages /Kids [\n");
            int pages = 0;
            for (int obj = 3; obj < pdf.nextObject && obj < pdf.capacity; ++obj) {
                if (pdf.objectKinds[obj] != kPdfPage) continue;
                write_ref(pdf, "", obj);
                ++pages;
            }
            Text count("] /Count");
            count.num(static_cast<int64_t>(pages)).put("\n");
            write(pdf, count);
            write(pdf, ">>\nendobj\n");
            // The outline is written before the catalog, which needs its number.
            const int outlines = pdf.bookmarkCount > 0 ? qqpdfout(pdf) : 0;
            qqpdfobj(pdf, 1, kPdfOther);
            write(pdf, "<< /Type /Catalog /Pages 2 0 R\n");
            if (outlines != 0) {
                write_ref(pdf, "   /Outlines", outlines);
                write(pdf, "   /PageMode /UseOutlines\n");
            }
            write(pdf, ">>\nendobj\n");
            // The information dictionary is the last object; write_date opens it.
            const int info = pdf.nextObject;
            qqpdfobj(pdf, info, kPdfOther);
            write_date(pdf);
            write(pdf, "/Producer (GRAVEX 10.5)\n>>\nendobj\n");
            const int64_t xref = pdf.offset;
            const int objects = pdf.nextObject;
            Text head("xref\n0");
            head.num(static_cast<int64_t>(objects)).put("\n");
            write(pdf, head);
            write(pdf, "0000000000 65535 f \n");
            // Each entry is 20 bytes: a ten-digit offset, generation 00000 and "n", so offset 15
            // gives "0000000015 00000 n".
            for (int obj = 1; obj < objects; ++obj) {
                char line[24];
                // Objects outside the table, lost to a failed growth, are given offset 0.
                const int64_t at = obj < pdf.capacity ? pdf.objectOffsets[obj] : 0;
                int64_t v = at;
                for (int k = 9; k >= 0; --k) {
                    line[k] = static_cast<char>('0' + v % 10);
                    v /= 10;
                }
                std::memcpy(line + 10, " 00000 n \n", 10);
                qqpdfwrt(pdf, line, 20);
            }
            Text trailer("trailer\n<< /Size");
            trailer.num(static_cast<int64_t>(objects)).put(" /Root 1 0 R /Info");
            trailer.num(static_cast<int64_t>(info)).put(" 0 R\n>>\nstartxref\n");
            write(pdf, trailer);
            Text end;
            end.num(xref).put("\n%%EOF\n");
            write(pdf, end);
            break;
        }
        case 6: {
            if (part == 0) {  // image begin
                // 100 x 50 pixels give 15000 bytes; the product is taken in 64 bits.
                const int64_t bytes = static_cast<int64_t>(pdf.imageWidth) * pdf.imageHeight * 3;
                pdf.compressStream = 0;
                if (pdf.compress != 0) {
                    free_stream_buffer(pdf);
                    // The buffer has exactly the image's size, so qqpdfwrt never finds it full
                    // before the image is complete.
                    pdf.streamBuffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
                    if (pdf.streamBuffer != nullptr) pdf.streamCapacity = static_cast<size_t>(bytes);
                    pdf.compressStream = pdf.streamBuffer != nullptr ? 1 : 0;
                }
                pdf.streamLength = 0;
                qqpdfobj(pdf, pdf.nextObject, kPdfImage);
                ++pdf.imageCount;
                write(pdf, "<< /Type /XObject /Subtype /Image\n   /ColorSpace /DeviceRGB\n");
                // This colour key mask leaves out pixels whose three components are all 255, so
                // white shows through.
                if (pdf.imageMask != 0) write(pdf, "   /Mask [255 255 255 255 255 255]\n");
                Text size("   /Width");
                size.num(static_cast<int64_t>(pdf.imageWidth)).put(" /Height");
                size.num(static_cast<int64_t>(pdf.imageHeight)).put(" /BitsPerComponent 8\n");
                write(pdf, size);
                // Uncompressed, the length is known in advance, because the image is padded or cut
                // to exactly its size.
                if (pdf.compressStream == 0) {
                    Text length("   /Length");
                    length.num(bytes).put("\n>>\nstream\n");
                    write(pdf, length);
                }
                pdf.streamKind = kPdfImage;
                pdf.streamStart = pdf.offset;
                pdf.imageBytesDue = bytes;
                pdf.imageBytes = 0;
                pdf.inStream = 1;
            } else {  // image end
                if (pdf.inStream == 0 || pdf.streamKind != kPdfImage) break;
                // Rows not handed over are white.
                char block[256];
                // 0xFF in every component is white.
                std::memset(block, 0xFF, sizeof block);
                while (pdf.imageBytes < pdf.imageBytesDue) {
                    const int64_t left = pdf.imageBytesDue - pdf.imageBytes;
                    qqpdfwrt(pdf, block, static_cast<int>(left < 256 ? left : 256));
                }
                // Cleared before writing, so the bytes below go to the output rather than back
                // into the buffer.
                pdf.inStream = 0;
                if (pdf.compressStream != 0) {
                    unsigned char* packed = nullptr;
                    size_t packedLength = 0;
                    const bool ok = deflate_bytes(pdf.streamBuffer, pdf.streamLength, packed, packedLength);
                    Text t("   /Length");
                    t.num(static_cast<int64_t>(ok ? packedLength : pdf.streamLength));
                    t.put(ok ? "\n   /Filter /FlateDecode\n>>\nstream\n" : "\n>>\nstream\n");
                    write(pdf, t);
                    const unsigned char* data = ok ? packed : pdf.streamBuffer;
                    size_t left = ok ? packedLength : pdf.streamLength;
                    while (left > 0) {
                        // Parts of at most 2^30 bytes keep each length within the int that
                        // qqpdfwrt takes.
                        const size_t part2 = left < (1u << 30) ? left : (1u << 30);
                        qqpdfwrt(pdf, reinterpret_cast<const char*>(data), static_cast<int>(part2));
                        data += part2;
                        left -= part2;
                    }
                    std::free(packed);
                    // The image's buffer is freed; the next content stream allocates its own.
                    free_stream_buffer(pdf);
                }
                write(pdf, "endstream\nendobj\n");
                pdf.compressStream = 0;
            }
            break;
        }
        default: break;
    }
}

int qqpdfout(PdfState& pdf) {
    // The outline root takes the next number, and bookmark i becomes object root + 1 + i, in the
    // order they were added.
    const int root = pdf.nextObject;
    const int count = pdf.bookmarkCount;
    const PdfBookmark* b = pdf.bookmarks;
    auto obj = [&](int i) { return root + 1 + i; };
    int lastTop = 0;
    for (int i = 0; i < count; ++i) {
        // The last bookmark at the first bookmark's level closes the top list.
        if (b[i].level == b[0].level) lastTop = i;
    }
    qqpdfobj(pdf, root, kPdfOutline);
    write(pdf, "<< /Type /Outlines\n");
    write_ref(pdf, "   /First", obj(0));
    write_ref(pdf, "   /Last", obj(lastTop));
    Text total("   /Count");
    // The root's count is all bookmarks, at every level.
    total.num(static_cast<int64_t>(count)).put("\n");
    write(pdf, total);
    write(pdf, ">>\nendobj\n");
    for (int i = 0; i < count; ++i) {
        const int level = b[i].level;
        qqpdfobj(pdf, obj(i), kPdfOutline);
        write(pdf, "<< /Title (");
        // Delimiters of the title are escaped.
        for (const char* c = b[i].title; *c != '\0'; ++c) {
            // Parentheses and backslashes are escaped so the title cannot end the PDF string
            // early.
            if (*c == '(' || *c == ')' || *c == '\\') qqpdfwrt(pdf, "\\", 1);
            qqpdfwrt(pdf, c, 1);
        }
        write(pdf, ")\n");
        // The parent is the nearest earlier bookmark of lower level, and the root when none
        // exists.
        int parent = -1;
        for (int k = i - 1; k >= 0; --k) {
            if (b[k].level < level) {
                parent = k;
                break;
            }
        }
        write_ref(pdf, "   /Parent", parent < 0 ? root : obj(parent));
        // Prev and Next are the nearest bookmarks of the same level, without crossing one of lower
        // level.
        for (int k = i - 1; k >= 0 && b[k].level >= level; --k) {
            if (b[k].level == level) {
                write_ref(pdf, "   /Prev", obj(k));
                break;
            }
        }
        for (int k = i + 1; k < count && b[k].level >= level; ++k) {
            if (b[k].level == level) {
                write_ref(pdf, "   /Next", obj(k));
                break;
            }
        }
        // Levels 0, 1, 1, 0: bookmark 0 gets First obj(1), Last obj(2), Count 2 and Next obj(3).
        if (i + 1 < count && b[i + 1].level > level) {
            int end = i + 1;
            int lastChild = i + 1;
            // The children are the run of higher levels after i; the last one at the first child's
            // level is /Last, and the run's length is the count.
            while (end < count && b[end].level > level) {
                if (b[end].level == b[i + 1].level) lastChild = end;
                ++end;
            }
            write_ref(pdf, "   /First", obj(i + 1));
            write_ref(pdf, "   /Last", obj(lastChild));
            Text run("   /Count");
            run.num(static_cast<int64_t>(end - i - 1)).put("\n");
            write(pdf, run);
        }
        const int page = page_object(pdf, b[i].page);
        // A bookmark whose page has no page object gets no destination.
        if (page != 0) {
            Text dest("   /Dest [");
            dest.len += qqfmti(page, dest.buf + dest.len, static_cast<int>(sizeof dest.buf) - dest.len, 0, 0);
            dest.put(" 0 R /XYZ 0");
            dest.num(static_cast<int64_t>(pdf.mediaHeight)).put(" 0]\n");
            write(pdf, dest);
        }
        write(pdf, ">>\nendobj\n");
    }
    return root;
}

int qqpdfini(PdfState& pdf, std::FILE* file, int width, int height, int compress, int rotate) {
    // An earlier document is released first; the caller's file is not closed by this writer.
    qqpdfrel(pdf);
    pdf.file = file;
    pdf.ownsFile = false;
    reset_document(pdf);
    pdf.compress = compress;
    pdf.rotate = rotate;
    pdf.mediaWidth = width;
    pdf.mediaHeight = height;
    // No header or content stream is written here.
    if (qqpdfobj(pdf, -1, 0) != 0) return -2;
    pdf.documentOpen = 1;
    return 0;
}

void qqpdfrel(PdfState& pdf) {
    qqpdfobj(pdf, -2, 0);
    free_stream_buffer(pdf);
    free_bookmarks(pdf);
    // A document of its own given up before its finish is not kept.
    if (pdf.ownsFile && pdf.file != nullptr) platform::fclose_whole(pdf.file, pdf.tempPath, pdf.finalPath, false);
    free_paths(pdf);
    pdf.file = nullptr;
    pdf.ownsFile = false;
    pdf.documentOpen = 0;
    pdf.inStream = 0;
}

void qqpdfopn(LibraryState& state, const char* fileName, int width, int height, int pdfMode, int rotate,
              int& status) {
    status = 0;
    PdfState* pdf = pdfStateOf(state);
    if (pdf == nullptr) {
        pdf = static_cast<PdfState*>(std::calloc(1, sizeof(PdfState)));
        if (pdf == nullptr) {
            status = -2;
            return;
        }
        state.driverRecords[kPdfState] = pdf;
    }
    // An earlier document and any memory document are discarded before a new one starts.
    qqpdfrel(*pdf);
    free_memory_document(*pdf);
    reset_document(*pdf);
    // Bit 2 of pdfMode selects a memory document and bit 1 compression.
    pdf->memoryMode = (pdfMode & 2) != 0 ? 1 : 0;
    if (pdf->memoryMode != 0) {
        pdf->memory = static_cast<unsigned char*>(std::malloc(kPdfMemoryStep));
        if (pdf->memory == nullptr) {
            status = -2;
            return;
        }
        pdf->memoryCapacity = kPdfMemoryStep;
    } else {
        // The document takes its name at the finish, when it is whole.
        const std::string path = fileName == nullptr ? std::string() : platform::host_path(fileName);
        std::string temp;
        // qqoutopn reports the temporary path being written; the final path is kept for the
        // finish.
        pdf->file = qqoutopn(state, path, "wb", temp);
        if (pdf->file == nullptr) {
            status = -1;
            return;
        }
        pdf->ownsFile = true;
        pdf->tempPath = copy_text(temp);
        pdf->finalPath = copy_text(path);
        // If either path cannot be copied, the file is closed without being kept and -2 is
        // returned.
        if (pdf->tempPath == nullptr || pdf->finalPath == nullptr) {
            platform::fclose_whole(pdf->file, temp, path, false);
            pdf->file = nullptr;
            pdf->ownsFile = false;
            free_paths(*pdf);
            qqoutflt(state, ENOMEM);
            status = -2;
            return;
        }
    }
    if (qqpdfobj(*pdf, -1, 0) != 0) {
        qqpdfrel(*pdf);
        free_memory_document(*pdf);
        status = -2;
        return;
    }
    pdf->compress = pdfMode & 1;
    pdf->rotate = rotate != 0 ? 1 : 0;
    pdf->mediaWidth = width;
    pdf->mediaHeight = height;
    pdf->documentOpen = 1;
    // The header, the first content stream, and a start width of 0.709 with cap and join style 2.
    write(*pdf, "%PDF-1.3\n");
    qqpdfsec(*pdf, 1, 0);
    write(*pdf, "0.709 w\n2 J\n2 j\n");
}

void qqpdfop(LibraryState& state, double x, double y, int operation) {
    PdfState* found = open_document(state);
    if (found == nullptr) return;
    PdfState& pdf = *found;
    // Operations 2, 3, 16 and 17 carry points; 12 and 14 are held at the limit too.
    const bool point = operation == 2 || operation == 3 || operation == 16 || operation == 17;
    // A point that is not a number is dropped; far points are held at the
    // largest coordinate a reader takes.
    if (point && !finite2(x, y)) return;
    if (point || operation == 12 || operation == 14) {
        x = held(x);
        y = held(y);
    }
    // Text is closed before any operator; the path is stroked except when drawing goes on (2) or
    // it is filled (5).
    close_text(pdf);
    if (operation != 2 && operation != 5) stroke_path(pdf);

    switch (operation) {
        case 1: {
            end_image(pdf);
            // The clip's "Q" comes before the page ends, so the stream's q and Q stay paired.
            if (pdf.clipActive != 0) write(pdf, "Q\n");
            pdf.clipActive = 0;
            end_page(pdf);
            qqpdfsec(pdf, 5, 0);
            // A write error or a failed table growth makes the document incomplete.
            bool failed = pdf.writeFailed != 0 || pdf.tableFailed != 0;
            if (pdf.file != nullptr && pdf.ownsFile) {
                // The document takes its name only when all of it reached
                // the file.
                const int failure = pdf.tableFailed != 0 ? ENOMEM : pdf.writeFailed;
                if (!qqoutcls(state, pdf.file, pdf.tempPath, pdf.finalPath, failure)) failed = true;
                free_paths(pdf);
            } else if (pdf.file != nullptr && std::ferror(pdf.file) != 0) {
                failed = true;
            }
            pdf.file = nullptr;
            pdf.ownsFile = false;
            pdf.documentOpen = 0;
            free_bookmarks(pdf);
            qqpdfobj(pdf, -2, 0);
            free_stream_buffer(pdf);
            // A table failure gives warning 53, any other failure warning 36.
            if (failed) qqwarn(state, pdf.tableFailed != 0 ? 53 : 36);
            break;
        }
        case 2: {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const bool same = fx == pdf.lastX && fy == pdf.lastY;
            // A repeated point while drawing adds nothing.
            if (same && pdf.pen == 2) break;
            // Only a lone dot is widened into a short line. A path stroked
            // in between goes on from the last point.
            const double d = same ? kDotHalf : 0.0;
            // A move, or a path that another operator has stroked, needs a new "m" at the last
            // point.
            if (pdf.pen == 3 || pdf.pathOpen == 0) {
                Text m;
                m.num(static_cast<double>(pdf.lastX) - d, 2).num(static_cast<double>(pdf.lastY), 2).put(" m\n");
                write(pdf, m);
            }
            Text l;
            l.num(x + d, 2).num(y, 2).put(" l\n");
            write(pdf, l);
            pdf.pathOpen = 1;
            pdf.lastX = fx;
            pdf.lastY = fy;
            pdf.pen = 2;
            break;
        }
        case 3:
            pdf.lastX = static_cast<float>(x);
            pdf.lastY = static_cast<float>(y);
            pdf.pen = 3;
            break;
        case 4: {
            end_image(pdf);
            const bool clipped = pdf.clipActive != 0;
            if (clipped) write(pdf, "Q\n");
            end_page(pdf);
            // The page's objects start after the ones written so far.
            ++pdf.page;
            pdf.pageFirstObject = pdf.nextObject;
            pdf.pageStreamCount = 0;
            pdf.textOnPage = 0;
            qqpdfsec(pdf, 1, 0);
            // A page starts with the reader's defaults: what the plot has
            // set is carried over.
            Text t;
            t.num(pdf.lineWidth, 3).put(" w\n");
            write(pdf, t);
            write(pdf, "2 J\n2 j\n");
            if (pdf.stroke[0] >= 0) write_colour(pdf, pdf.stroke, "RG\n");
            if (pdf.fill[0] >= 0) write_colour(pdf, pdf.fill, "rg\n");
            // A clip active on the old page is set again on the new one.
            if (clipped) write_clip(pdf);
            break;
        }
        case 5:
            // "h" closes the path and "f*" fills it by the even-odd rule; a closed path is not
            // stroked again.
            if (pdf.pathOpen != 0) write(pdf, "h\nf*\n");
            pdf.pathOpen = 0;
            break;
        case 6: {
            if (!std::isfinite(x)) break;
            pdf.lineWidth = x;
            Text t;
            t.num(x, 3).put(" w\n");
            write(pdf, t);
            break;
        }
        case 7:
        case 8: {
            Text t;
            // x rounded to an integer: operation 7 sets the line join, 8 the line cap.
            t.num(static_cast<int64_t>(trunc_half(x))).put(operation == 7 ? " j\n" : " J\n");
            write(pdf, t);
            break;
        }
        case 9: {
            if (!std::isfinite(x)) break;
            Text t;
            t.num(x, 3).put(" M\n");
            write(pdf, t);
            break;
        }
        case 10: {
            end_image(pdf);
            // An image is an object of its own, so the content stream ends before it.
            qqpdfsec(pdf, 2, 0);
            int w = trunc_half(x), h = trunc_half(y);
            // An image needs at least one pixel; sizes beyond what a reader
            // takes are held at it.
            if (w < 1) w = 1;
            if (h < 1) h = 1;
            if (w > 32767) w = 32767;
            if (h > 32767) h = 32767;
            pdf.imageWidth = w;
            pdf.imageHeight = h;
            qqpdfsec(pdf, 6, 0);
            break;
        }
        case 11:
            // Finishes the image and opens a new content stream with the "q" that operation 14's
            // "Q" closes.
            if (!image_open(pdf)) break;
            qqpdfsec(pdf, 6, 1);
            qqpdfsec(pdf, 1, 0);
            write(pdf, "q\n");
            break;
        case 12: {
            Text t("1 0 0 1");
            t.num(x, 2).num(y, 2).put(" cm\n");
            write(pdf, t);
            break;
        }
        case 13:
            write(pdf, "0 1 -1 0 0 0 cm\n");
            break;
        case 14: {
            Text t;
            // Scales by x and y, then draws the latest image (/Image + imageCount) and restores
            // the state.
            t.num(x, 2).put(" 0 0").num(y, 2).put(" 0 0 cm\n");
            write(pdf, t);
            Text d("/Image");
            d.len += qqfmti(pdf.imageCount, d.buf + d.len, static_cast<int>(sizeof d.buf) - d.len, 0, 0);
            d.put(" Do\nQ\n");
            write(pdf, d);
            break;
        }
        case 15:
            pdf.imageMask = trunc_half(x);
            break;
        case 16:
            // Operations 16 and 17 store the clip's corners; operation 18 uses them.
            pdf.clip[0] = static_cast<float>(x);
            pdf.clip[1] = static_cast<float>(y);
            break;
        case 17:
            pdf.clip[2] = static_cast<float>(x);
            pdf.clip[3] = static_cast<float>(y);
            break;
        case 18: {
            // A nonzero x removes the clip; zero sets a new one from the stored corners.
            if (trunc_half(x) != 0) {
                if (pdf.clipActive != 0) {
                    write(pdf, "Q\n");
                    // "Q" also undoes width and colours set inside the clip, so they are written
                    // again.
                    restore_after_clip(pdf);
                }
                pdf.clipActive = 0;
            } else {
                if (pdf.clipActive != 0) {
                    write(pdf, "Q\n");
                    restore_after_clip(pdf);
                }
                write_clip(pdf);
                pdf.clipActive = 1;
            }
            break;
        }
        default: break;
    }
}

void qqpdfclr(LibraryState& state, int red, int green, int blue, int mode) {
    PdfState* found = open_document(state);
    if (found == nullptr) return;
    PdfState& pdf = *found;
    stroke_path(pdf);
    close_text(pdf);
    auto clamp = [](int c) { return c < 0 ? 0 : (c > 255 ? 255 : c); };
    // Mode 1 sets the fill colour, any other mode the stroke colour.
    int* target = mode == 1 ? pdf.fill : pdf.stroke;
    // Components are held to 0..255: 300 becomes 255 and -5 becomes 0.
    target[0] = clamp(red);
    target[1] = clamp(green);
    target[2] = clamp(blue);
    write_colour(pdf, target, mode == 1 ? "rg\n" : "RG\n");
}

void qqpdfrct(LibraryState& state, double x, double y, double width, double height) {
    PdfState* found = open_document(state);
    if (found == nullptr) return;
    if (!finite2(x, y) || !finite2(width, height)) return;
    PdfState& pdf = *found;
    close_text(pdf);
    stroke_path(pdf);
    // A rectangle without width or height is filled as a hairline.
    if (std::fabs(width) < 0.01) {
        width = 2 * kDotHalf;
        x -= kDotHalf;
    }
    if (std::fabs(height) < 0.01) {
        height = 2 * kDotHalf;
        y -= kDotHalf;
    }
    Text t;
    t.num(held(x), 2).num(held(y), 2).num(held(width), 2).num(held(height), 2).put(" re\nf\n");
    write(pdf, t);
}

void qqpdftxt(LibraryState& state, int code, const double matrix[4], double x, double y, double widthFactor,
              int angle, int fontIndex, int size) {
    PdfState* found = open_document(state);
    if (found == nullptr) return;
    if (!finite2(x, y)) return;
    PdfState& pdf = *found;
    if (fontIndex < 0 || fontIndex >= kPdfFontCount) fontIndex = 0;
    // Width factor 0.8 gives horizontal scaling 80; a non-finite factor gives 100.
    const int scaling = std::isfinite(widthFactor) ? qqnint(widthFactor * 100.0) : 100;
    stroke_path(pdf);
    // The text object stays open across characters of the same font, size and scaling; any change
    // starts a new one.
    if (pdf.textOpen != 0 && (pdf.fontIndex != fontIndex || pdf.fontSize != size || pdf.textScaling != scaling))
        close_text(pdf);
    if (pdf.fontUsed[fontIndex] == 0) pdf.fontUsed[fontIndex] = 1;
    pdf.textOnPage = 1;
    if (pdf.textOpen == 0) {
        Text t("BT\n/F");
        t.len += qqfmti(fontIndex + 1, t.buf + t.len, static_cast<int>(sizeof t.buf) - t.len, 0, 0);
        // The size is in tenths of a point: 120 gives "12.0 Tf".
        t.num(size / 10.0, 1).put(" Tf\n");
        write(pdf, t);
        Text z;
        z.num(static_cast<int64_t>(scaling)).put(" Tz\n");
        write(pdf, z);
        pdf.textOpen = 1;
        pdf.fontIndex = fontIndex;
        pdf.fontSize = size;
        pdf.textScaling = scaling;
    }
    Text m;
    // Angles 0 and 90 use fixed matrices; any other angle takes `matrix`, with non-finite entries
    // written as 0.
    if (angle == 0) {
        m.put("1 0 0 1");
    } else if (angle == 90) {
        m.put("0 1 -1 0");
    } else {
        for (int k = 0; k < 4; ++k) m.num(std::isfinite(matrix[k]) ? matrix[k] : 0.0, 4);
    }
    m.num(held(x), 2).num(held(y), 2).put(" Tm\n");
    write(pdf, m);
    int byte = code;
    // Codes 127..186 are mapped by qqchrmap, 187 becomes 169 and higher codes a blank.
    if (code >= 127 && code <= 186) byte = qqchrmap(code, 0, 1);
    else if (code == 187) byte = 169;
    else if (code > 187) byte = ' ';
    char out[16];
    int len = 0;
    out[len++] = '(';
    // Written as octal escapes: '(' (40) becomes "\50" and 233 becomes "\351"; `out` holds at most
    // 10 bytes.
    if (byte == '(' || byte == ')' || byte == '\\' || byte < 32 || byte >= 127) {
        // The delimiters, control codes and Latin-1 letters as octal escapes.
        out[len++] = '\\';
        char digits[4];
        int n = 0;
        int v = byte & 0xFF;
        do {
            digits[n++] = static_cast<char>('0' + v % 8);
            v /= 8;
        } while (v != 0);
        while (n > 0) out[len++] = digits[--n];
    } else {
        out[len++] = static_cast<char>(byte);
    }
    std::memcpy(out + len, ") Tj\n", 5);
    len += 5;
    qqpdfwrt(pdf, out, len);
}

void qqpdfput(LibraryState& state, const char* text, int length) {
    PdfState* found = open_document(state);
    // Raw bytes into the current stream, without closing text or paths.
    if (found == nullptr || text == nullptr || length <= 0) return;
    qqpdfwrt(*found, text, length);
}

void qqpdfbmk(LibraryState& state, const char* title, int level, int& status) {
    // Status 1: level out of range; 2: no bookmark yet at level - 1; 3: the table could not grow;
    // 4: no open document or no memory for the title.
    status = 0;
    PdfState* found = open_document(state);
    if (found == nullptr) {
        status = 4;
        return;
    }
    PdfState& pdf = *found;
    if (level < 0 || level >= kPdfBookmarkLevels) {
        status = 1;
        return;
    }
    if (level > 0) {
        bool lower = false;
        // Any earlier bookmark at level - 1 is enough, not only the preceding one.
        for (int i = 0; i < pdf.bookmarkCount && !lower; ++i) lower = pdf.bookmarks[i].level == level - 1;
        if (!lower) {
            status = 2;
            return;
        }
    }
    if (pdf.bookmarkCount == pdf.bookmarkCapacity) {
        // The table grows by 16 entries.
        const int grown = pdf.bookmarkCapacity + 16;
        auto* table = static_cast<PdfBookmark*>(std::realloc(pdf.bookmarks, sizeof(PdfBookmark) * grown));
        if (table == nullptr) {
            status = 3;
            return;
        }
        pdf.bookmarks = table;
        pdf.bookmarkCapacity = grown;
    }
    const char* text = title == nullptr ? "" : title;
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy == nullptr) {
        status = 4;
        return;
    }
    std::memcpy(copy, text, n + 1);
    // The bookmark points at the current page; its page object is found at the end by page_object.
    pdf.bookmarks[pdf.bookmarkCount++] = PdfBookmark{level, pdf.page, copy};
}

void qqpdfxob(LibraryState& state, const char* fragment, int length, const int box[4], const double place[3],
              int compress, int rotate, int& status) {
    status = 0;
    PdfState* found = open_document(state);
    if (found == nullptr) {
        status = -1;
        return;
    }
    PdfState& pdf = *found;
    // A null fragment or negative length gives an empty form.
    if (fragment == nullptr || length < 0) length = 0;
    close_text(pdf);
    stroke_path(pdf);
    end_image(pdf);
    // The form is an object of its own, so the content stream ends first; a new one starts once
    // the form is written.
    qqpdfsec(pdf, 2, 0);
    qqpdfobj(pdf, pdf.nextObject, kPdfForm);
    ++pdf.formCount;
    write(pdf, "<< /Type /XObject /Subtype /Form\n   /FormType 1\n");
    Text bbox("   /BBox [");
    for (int k = 0; k < 4; ++k) {
        // The first corner follows "[" without a blank.
        if (k == 0) bbox.len += qqfmti(box[0], bbox.buf + bbox.len, static_cast<int>(sizeof bbox.buf) - bbox.len, 0, 0);
        else bbox.num(static_cast<int64_t>(box[k]));
    }
    bbox.put("]\n");
    write(pdf, bbox);
    write(pdf, "   /Matrix [1 0 0 1 0 0]\n   /Resources << /ProcSet [/PDF] >>\n");
    unsigned char* packed = nullptr;
    size_t packedLength = 0;
    const bool ok = compress != 0 && length > 0 &&
                    deflate_bytes(reinterpret_cast<const unsigned char*>(fragment), static_cast<size_t>(length),
                                  packed, packedLength);
    // Status -2 when compression fails; the fragment is then written uncompressed.
    if (compress != 0 && length > 0 && !ok) status = -2;
    Text head("   /Length");
    head.num(static_cast<int64_t>(ok ? packedLength : static_cast<size_t>(length)));
    head.put(ok ? "\n   /Filter /FlateDecode\n>>\nstream\n" : "\n>>\nstream\n");
    write(pdf, head);
    if (ok) qqpdfwrt(pdf, reinterpret_cast<const char*>(packed), static_cast<int>(packedLength));
    else if (length > 0) qqpdfwrt(pdf, fragment, length);
    std::free(packed);
    write(pdf, "endstream\nendobj\n");
    qqpdfsec(pdf, 1, 0);
    write(pdf, "q\n");
    Text move("1 0 0 1");
    move.num(held(place[0]), 2).num(held(place[1]), 2).put(" cm\n");
    write(pdf, move);
    // The form is placed by translation to place[0..1], an optional quarter turn and a uniform
    // scale of place[2].
    write(pdf, rotate != 0 ? "0 -1 1 0 0 0 cm\n" : "1 0 0 1 0 0 cm\n");
    Text scale;
    scale.num(held(place[2]), 2).put(" 0 0").num(held(place[2]), 2).put(" 0 0 cm\n");
    write(pdf, scale);
    Text use("/Form");
    use.len += qqfmti(pdf.formCount, use.buf + use.len, static_cast<int>(sizeof use.buf) - use.len, 0, 0);
    use.put(" Do\nQ\n");
    write(pdf, use);
}

void qqpdfpnt(const LibraryState& state, double x, double y, double& px, double& py) {
    const double s = state.deviceScale;
    // Portrait pages flip y: scale 1, height 800 and width 600 turn (10, 50) into (10, 750);
    // landscape pages swap the axes, giving (50, 10).
    if (state.pageHeightDev >= state.pageWidthDev) {
        px = s * x;
        py = s * (state.pageHeightDev - y);
    } else {
        px = s * y;
        py = s * x;
    }
}

void qqpdffrc(LibraryState& state, double x1, double y1, double x2, double y2, int red, int green, int blue) {
    PdfState* pdf = open_document(state);
    if (pdf == nullptr) return;
    double ax, ay, bx, by;
    qqpdfpnt(state, x1, y1, ax, ay);
    qqpdfpnt(state, x2, y2, bx, by);
    int kept[3];
    // The fill colour is saved so that the rectangle's own colour does not stay in effect.
    std::memcpy(kept, pdf->fill, sizeof kept);
    qqpdfclr(state, red, green, blue, 1);
    // min and fabs make the corners' order irrelevant.
    qqpdfrct(state, std::min(ax, bx), std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay));
    // Polygons are filled in the plot's current colour.
    if (kept[0] >= 0 && std::memcmp(kept, pdf->fill, sizeof kept) != 0) qqpdfclr(state, kept[0], kept[1], kept[2], 1);
}

void qqpdfply(LibraryState& state, const double* xs, const double* ys, int n) {
    // The first point moves, the others draw, and operation 5 fills by the even-odd rule; fewer
    // than two points fill nothing.
    for (int i = 0; i < n; ++i) {
        double px, py;
        qqpdfpnt(state, xs[i], ys[i], px, py);
        qqpdfop(state, px, py, i == 0 ? 3 : 2);
    }
    qqpdfop(state, 0.0, 0.0, 5);
}

void qqpdfcpy(LibraryState& state, char* buffer, int64_t size, int64_t& status) {
    PdfState* pdf = pdfStateOf(state);
    // Status -2: no memory document; -1: memory ran out or the document is still open; with size 0
    // the status is the length.
    if (pdf == nullptr || pdf->memoryMode == 0 || pdf->memory == nullptr) {
        status = -2;
        return;
    }
    if (pdf->memoryOverflow != 0 || pdf->documentOpen != 0) {
        status = -1;
        return;
    }
    const int64_t length = static_cast<int64_t>(pdf->memoryLength);
    if (size == 0) {
        status = length;
        return;
    }
    // -3 when the buffer is null or shorter than the document.
    if (buffer == nullptr || size < length) {
        status = -3;
        return;
    }
    std::memcpy(buffer, pdf->memory, pdf->memoryLength);
    // The memory document is freed once copied, so a second copy answers -2.
    free_memory_document(*pdf);
    status = 0;
}

void qqpdffre(LibraryState& state) {
    PdfState* pdf = pdfStateOf(state);
    if (pdf == nullptr) return;
    qqpdfrel(*pdf);
    free_memory_document(*pdf);
    // The state is freed last and its slot cleared, so pdfStateOf returns null afterwards.
    std::free(pdf);
    state.driverRecords[kPdfState] = nullptr;
}

namespace {

// Registered with the record's end (core/state.h).
void free_pdf_at_record_end(LibraryState& state) {
    qqpdffre(state);
}
// Registered when the static is initialised, so every record's end frees its PDF state.
[[maybe_unused]] const bool free_pdf_registered =
    registerRecordCleanup(RecordCleanup::Pdf, free_pdf_at_record_end);

}  // namespace

}  // namespace plotlib
