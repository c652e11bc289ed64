// Recording metafile contexts: WMF and EMF records written as the drawing
// calls come.
#include "platform/window/metafile_dc.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/window/internal.h"

namespace winlayer {

namespace {

// WMF record functions.
constexpr uint16_t META_EOF = 0x0000;
// The WMF function codes this recorder emits; wmfBegin writes one as the 16-bit field after a
// record's 32-bit size word.
constexpr uint16_t META_SAVEDC = 0x001E;
constexpr uint16_t META_SETBKMODE = 0x0102;
constexpr uint16_t META_SETMAPMODE = 0x0103;
constexpr uint16_t META_RESTOREDC = 0x0127;
constexpr uint16_t META_SELECTOBJECT = 0x012D;
constexpr uint16_t META_DELETEOBJECT = 0x01F0;
constexpr uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr uint16_t META_SETWINDOWORG = 0x020B;
constexpr uint16_t META_SETWINDOWEXT = 0x020C;
constexpr uint16_t META_LINETO = 0x0213;
constexpr uint16_t META_MOVETO = 0x0214;
constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t META_CREATEFONTINDIRECT = 0x02FB;
constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t META_POLYGON = 0x0324;
constexpr uint16_t META_POLYLINE = 0x0325;
constexpr uint16_t META_RECTANGLE = 0x041B;
constexpr uint16_t META_INTERSECTCLIPRECT = 0x0416;
constexpr uint16_t META_TEXTOUT = 0x0521;

// EMF record types.
constexpr uint32_t EMR_HEADER = 1;
// The EMF record types this recorder emits; emfBegin writes one as a record's first 32-bit field,
// and emfFinish fills the size field that follows it.
constexpr uint32_t EMR_POLYGON = 3;
constexpr uint32_t EMR_POLYLINE = 4;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_SETMAPMODE = 17;
constexpr uint32_t EMR_SETBKMODE = 18;
constexpr uint32_t EMR_SETTEXTCOLOR = 24;
constexpr uint32_t EMR_MOVETOEX = 27;
constexpr uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr uint32_t EMR_SAVEDC = 33;
constexpr uint32_t EMR_RESTOREDC = 34;
constexpr uint32_t EMR_SELECTOBJECT = 37;
constexpr uint32_t EMR_CREATEPEN = 38;
constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr uint32_t EMR_DELETEOBJECT = 40;
constexpr uint32_t EMR_RECTANGLE = 43;
constexpr uint32_t EMR_LINETO = 54;
constexpr uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr uint32_t EMR_EXTTEXTOUTA = 83;
constexpr uint32_t EMR_EXTTEXTOUTW = 84;
constexpr uint32_t EMR_EXTCREATEPEN = 95;

constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// reference() ORs this bit with a GetStockObject index, so an EMF select can name a stock object
// that has no create record in the file.
constexpr uint32_t kStockObject = 0x80000000u;
// The description's UTF-16 units start at this offset. The room reserved at creation is this many
// bytes plus the description rounded up to 4 bytes.
constexpr int kEmfHeaderFixed = 108;              // EMR_HEADER up to szlMicrometers

}  // namespace

// One recorder exists per recording context and hangs off DeviceContext::metafile. It stays in
// openRecorders until closeContext deletes it. Records go straight to the file as they are made.
// The header is written last, over room reserved at the start.
struct MetafileRecorder {
    bool enhanced = false;
    std::FILE* file = nullptr;
    bool failed = false;
    // The index is the handle the file uses. metafileObjectGoing sets a slot back to null, and
    // reference() reuses the lowest free slot. In EMF, slot 0 is never filled.
    std::vector<HGDIOBJ> objects;  // the file's object table (null: free slot)
    // Starts at 1 for EMF, which counts the header that is only written at close.
    uint32_t records = 0;          // EMF: records written; WMF unused
    // createContext zeroes this after writing the header room, so it counts record bytes only.
    // wmfHeader adds the 18 header bytes back, and closeContext adds the EMF room back for the
    // header's total.
    uint64_t size = 0;             // bytes written after the WMF header / in the EMF
    // The value written to the WMF header's largest-record field.
    uint32_t largest = 0;          // WMF: largest record in words
    // Filled from bytes, each widened to one unit, and ended with two zero units.
    std::vector<uint16_t> description;
    // Inclusive bounds of what was drawn, widened by grow(). Until the first drawing call, the EMF
    // header writes the rectangle 0,0,-1,-1.
    bool haveBounds = false;
    long long left = 0, top = 0, right = 0, bottom = 0;
    // wmfBegin and emfBegin clear and return this shared buffer. Everything that may write a
    // record, such as reference(), must therefore run before the caller begins its own record.
    std::vector<uint8_t> record;  // the record being built
};

// The result of CloseMetaFile and CloseEnhMetaFile. It holds only the kind, which the two Delete
// functions check.
struct MetafileHandle {
    bool enhanced;
};

namespace {

// Every recorder not yet closed, so metafileObjectGoing can write a delete record into each file
// that refers to a going object.
std::vector<MetafileRecorder*>& openRecorders() {
    static std::vector<MetafileRecorder*> list;
    return list;
}

// Writes the low byte first. Values beyond 16 bits keep only their low 16 bits, e.g. -1 becomes FF
// FF.
void put16(std::vector<uint8_t>& b, int v) {
    const auto u = static_cast<uint16_t>(v);
    b.push_back(static_cast<uint8_t>(u & 0xFF));
    b.push_back(static_cast<uint8_t>(u >> 8));
}
// Writes little-endian two's complement, e.g. -2 gives FE FF FF FF.
void put32(std::vector<uint8_t>& b, long long v) {
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>((u >> (8 * k)) & 0xFF));
}
// Overwrites four bytes already in the buffer; used to patch size fields once a record is
// complete.
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>((v >> (8 * k)) & 0xFF);
}
// Writes the float's bit pattern, copied out and ordered little-endian by put32.
void putf(std::vector<uint8_t>& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(b, u);
}

// 16-bit coordinates of WMF records.
int c16(long long v) { return static_cast<int>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX)); }

// Once a write has failed, nothing more reaches the file. closeContext then reports the failure.
void writeBytes(MetafileRecorder& m, const std::vector<uint8_t>& bytes) {
    if (m.failed || m.file == nullptr) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m.file) != bytes.size()) m.failed = true;
    m.size += bytes.size();
}

// WMF: starts a record of `function`; finish writes it with its size.
std::vector<uint8_t>& wmfBegin(MetafileRecorder& m, uint16_t function) {
    // The size word starts as 0 and wmfFinish patches it.
    m.record.clear();
    put32(m.record, 0);
    put16(m.record, function);
    return m.record;
}
// Pads to whole 16-bit words, then stores the length in words. For example, a MOVETO record is 4 +
// 2 + 2 + 2 = 10 bytes, so 5 words.
void wmfFinish(MetafileRecorder& m) {
    if ((m.record.size() & 1) != 0) m.record.push_back(0);
    const auto words = static_cast<uint32_t>(m.record.size() / 2);
    set32(m.record, 0, words);
    // Kept for the header's largest-record field.
    m.largest = std::max(m.largest, words);
    writeBytes(m, m.record);
}

// EMF: starts a record of `type`; finish pads to 4 bytes and writes it.
std::vector<uint8_t>& emfBegin(MetafileRecorder& m, uint32_t type) {
    // The type goes at byte 0 and a zero size placeholder at byte 4; emfFinish patches that
    // placeholder.
    m.record.clear();
    put32(m.record, type);
    put32(m.record, 0);
    return m.record;
}
// For example, EMR_SELECTOBJECT is 8 + 4 = 12 bytes, already a multiple of 4, so its size field
// becomes 12.
void emfFinish(MetafileRecorder& m) {
    while ((m.record.size() & 3) != 0) m.record.push_back(0);
    set32(m.record, 4, static_cast<uint32_t>(m.record.size()));
    // This count goes into the header.
    ++m.records;
    writeBytes(m, m.record);
}

// Null for a null context or one that is not recording, so the public functions that check it
// return FALSE on ordinary contexts.
MetafileRecorder* recorderOf(HDC hdc) { return hdc != nullptr ? hdc->metafile : nullptr; }

// Sorts the corners, so either may come first. For example, grow(5,9,2,3) covers x 2..5 and y
// 3..9.
void grow(MetafileRecorder& m, long long x1, long long y1, long long x2, long long y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!m.haveBounds) {
        m.left = x1, m.top = y1, m.right = x2, m.bottom = y2;
        m.haveBounds = true;
        return;
    }
    m.left = std::min(m.left, x1);
    m.top = std::min(m.top, y1);
    m.right = std::max(m.right, x2);
    m.bottom = std::max(m.bottom, y2);
}

// Half the pen's width around a drawn point.
void growPoint(MetafileRecorder& m, HDC hdc, long long x, long long y) {
    // Uses integer halving: a width-1 pen adds nothing and a width-5 pen adds 2 on each side. With
    // no pen selected, only the point itself counts.
    const int half = hdc->pen != nullptr ? hdc->pen->penWidth / 2 : 0;
    grow(m, x - half, y - half, x + half, y + half);
}

// Returns -1 for non-stock objects and for stock objects outside this list. The file then gets a
// create record for them like any other object.
int stockIndex(HGDIOBJ object) {
    static const int kinds[] = {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT};
    if (!object->stock) return -1;
    for (int k : kinds)
        if (GetStockObject(k) == object) return k;
    return -1;
}

// Windows pen style bits of a pen of the layer.
uint32_t penStyleOf(const GdiObject* pen) {
    // A null pen gets no cap or join bits.
    if (pen->penStyle == PS_NULL) return PS_NULL;
    uint32_t style = PS_SOLID;
    // Cap and join bits are set only for geometric pens. Codes 0 and 2 pick flat/square and
    // miter/bevel; any other code picks round. For example, cap 2 and join 0 give
    // PS_SOLID|PS_ENDCAP_SQUARE|PS_JOIN_MITER.
    if (pen->geometric) {
        style |= pen->lineCap == 0 ? PS_ENDCAP_FLAT : pen->lineCap == 2 ? PS_ENDCAP_SQUARE : PS_ENDCAP_ROUND;
        style |= pen->lineJoin == 0 ? PS_JOIN_MITER : pen->lineJoin == 2 ? PS_JOIN_BEVEL : PS_JOIN_ROUND;
    }
    return style;
}

// Writes the create record of an object into slot `slot` of the table.
void recordCreate(MetafileRecorder& m, HGDIOBJ o, size_t slot) {
    // WMF create records carry no slot number. The slot follows from the order of creations and
    // deletions, which is why reference() takes the lowest free entry counting from 0.
    if (!m.enhanced) {
        // Any object that is neither pen nor brush is written as a font. metafileSelected lets
        // only these three kinds through.
        if (o->kind == ObjectKind::Pen) {
            auto& r = wmfBegin(m, META_CREATEPENINDIRECT);
            put16(r, static_cast<int>(penStyleOf(o) & 0xFFFF));
            // A null pen is recorded with width 0.
            put16(r, o->penStyle == PS_NULL ? 0 : o->penWidth);
            put16(r, 0);
            put32(r, o->colour & 0x00FFFFFF);
        } else if (o->kind == ObjectKind::Brush) {
            auto& r = wmfBegin(m, META_CREATEBRUSHINDIRECT);
            put16(r, o->penStyle == PS_NULL ? 1 : 0);  // BS_NULL or BS_SOLID
            put32(r, o->colour & 0x00FFFFFF);
            put16(r, 0);
        } else {
            // Each 32-bit field is clamped to 16 bits, so a height of -40000 is written as -32768.
            const LOGFONTA& f = o->logFont;
            auto& r = wmfBegin(m, META_CREATEFONTINDIRECT);
            put16(r, c16(f.lfHeight));
            put16(r, c16(f.lfWidth));
            put16(r, c16(f.lfEscapement));
            put16(r, c16(f.lfOrientation));
            put16(r, c16(f.lfWeight));
            for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision,
                           f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily})
                r.push_back(b);
            // At most 31 name bytes plus a terminator; wmfFinish pads an odd total.
            const size_t n = strnlen(f.lfFaceName, 31);
            r.insert(r.end(), f.lfFaceName, f.lfFaceName + n);
            r.push_back(0);
        }
        wmfFinish(m);
        return;
    }
    // EMF create records name their slot explicitly.
    const auto handle = static_cast<uint32_t>(slot);
    if (o->kind == ObjectKind::Pen) {
        const uint32_t style = penStyleOf(o);
        // The extended pen record is used only when a geometric pen's cap or join bits are
        // non-zero. Other pens take the plain record.
        if (o->geometric && (style & 0xFF00) != 0) {
            auto& r = emfBegin(m, EMR_EXTCREATEPEN);
            put32(r, handle);
            put32(r, 0), put32(r, 0), put32(r, 0), put32(r, 0);  // no brush bitmap
            put32(r, static_cast<long long>(style | PS_GEOMETRIC));
            put32(r, o->penWidth);
            put32(r, 0);  // BS_SOLID
            put32(r, o->colour & 0x00FFFFFF);
            put32(r, 0);  // hatch
            put32(r, 0);  // no style entries
        } else {
            auto& r = emfBegin(m, EMR_CREATEPEN);
            put32(r, handle);
            put32(r, style);
            put32(r, o->penStyle == PS_NULL ? 0 : o->penWidth);
            put32(r, 0);
            put32(r, o->colour & 0x00FFFFFF);
        }
    } else if (o->kind == ObjectKind::Brush) {
        auto& r = emfBegin(m, EMR_CREATEBRUSHINDIRECT);
        put32(r, handle);
        // 1 for the null brush and 0 for a solid one, as in the WMF branch.
        put32(r, o->penStyle == PS_NULL ? 1 : 0);
        put32(r, o->colour & 0x00FFFFFF);
        put32(r, 0);
    } else {
        const LOGFONTA& f = o->logFont;
        auto& r = emfBegin(m, EMR_EXTCREATEFONTINDIRECTW);
        put32(r, handle);
        put32(r, f.lfHeight);
        put32(r, f.lfWidth);
        put32(r, f.lfEscapement);
        put32(r, f.lfOrientation);
        put32(r, f.lfWeight);
        for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                       f.lfQuality, f.lfPitchAndFamily})
            r.push_back(b);
        // Writes 32 UTF-16 units, each taken from one byte, with the last unit forced to 0.
        for (int k = 0; k < 32; ++k) put16(r, k < 31 ? static_cast<unsigned char>(f.lfFaceName[k]) : 0);
    }
    emfFinish(m);
}

// The file's reference of an object, creating it in the file first when
// needed. EMF stock objects are referred to without a record.
uint32_t reference(MetafileRecorder& m, HGDIOBJ o) {
    // Only EMF refers to stock objects by index. In WMF, stock pens, brushes and fonts get create
    // records like any other object.
    if (m.enhanced) {
        const int s = stockIndex(o);
        if (s >= 0) return kStockObject | static_cast<uint32_t>(s);
    }
    // An object already in the table is reused with no new create record.
    auto it = std::find(m.objects.begin(), m.objects.end(), o);
    if (it != m.objects.end()) return static_cast<uint32_t>(it - m.objects.begin());
    // The lowest free slot; EMF handle 0 stands for the metafile itself.
    size_t slot = m.enhanced ? 1 : 0;
    while (slot < m.objects.size() && m.objects[slot] != nullptr) ++slot;
    // When every slot is taken, the table grows by one. For example, in EMF with slots 1 and 2
    // filled, the object goes to slot 3 and the table holds 4 entries.
    if (slot >= m.objects.size()) m.objects.resize(slot + 1, nullptr);
    m.objects[slot] = o;
    // The create record is written here, before the caller begins its select record in the shared
    // buffer.
    recordCreate(m, o, slot);
    return static_cast<uint32_t>(slot);
}

void recordSelect(MetafileRecorder& m, uint32_t ref) {
    if (m.enhanced) {
        put32(emfBegin(m, EMR_SELECTOBJECT), ref);
        emfFinish(m);
    } else {
        // The WMF reference keeps only its low 16 bits.
        put16(wmfBegin(m, META_SELECTOBJECT), static_cast<int>(ref));
        wmfFinish(m);
    }
}

void recordDelete(MetafileRecorder& m, uint32_t slot) {
    if (m.enhanced) {
        put32(emfBegin(m, EMR_DELETEOBJECT), slot);
        emfFinish(m);
    } else {
        put16(wmfBegin(m, META_DELETEOBJECT), static_cast<int>(slot));
        wmfFinish(m);
    }
}

// WMF rectangles go bottom, right, top, left, each clamped to 16 bits.
void putRect16(std::vector<uint8_t>& r, long long l, long long t, long long rt, long long b) {
    put16(r, c16(b));
    put16(r, c16(rt));
    put16(r, c16(t));
    put16(r, c16(l));
}

// EMF rectangles go left, top, right, bottom as 32-bit values.
void putRect32(std::vector<uint8_t>& r, long long l, long long t, long long rt, long long b) {
    put32(r, l), put32(r, t), put32(r, rt), put32(r, b);
}

HDC createContext(const char* name, bool enhanced, const char* description) {
    // A null or empty name fails before anything is allocated or opened.
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Allocation uses nothrow, so running out of memory sets an error and returns null instead of
    // throwing.
    auto* m = new (std::nothrow) MetafileRecorder{};
    auto* dc = new (std::nothrow) DeviceContext{};
    if (m == nullptr || dc == nullptr) {
        delete m;
        delete dc;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    m->enhanced = enhanced;
    m->file = std::fopen(name, "wb");
    if (m->file == nullptr) {
        delete m;
        delete dc;
        SetLastError(2);
        return nullptr;
    }
    // A context of its own: no bitmap (nothing is drawn), the objects a new
    // context starts with.
    dc->kind = DeviceContext::Memory;
    dc->metafile = m;
    // The new context starts with the black pen, white brush and system font. Their selection
    // counts are raised here, and closeContext lowers them again; a null stock handle is skipped.
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    for (HGDIOBJ o : {dc->pen, dc->brush, dc->font})
        if (o != nullptr) ++o->selections;
    dc->palette = GetStockObject(DEFAULT_PALETTE);
    if (enhanced) {
        // The description: application name, an empty picture name, and
        // the closing terminator.
        const char* d = description != nullptr ? description : "";
        // Without a description, only the two zero units are stored.
        for (; *d != '\0'; ++d) m->description.push_back(static_cast<unsigned char>(*d));
        m->description.push_back(0);
        m->description.push_back(0);
    }
    // Room for the header, written at close.
    std::vector<uint8_t> room(enhanced ? kEmfHeaderFixed + ((m->description.size() * 2 + 3) & ~size_t{3}) : 18, 0);
    // If this write fails, the context is still returned; the failure shows at close.
    writeBytes(*m, room);
    if (enhanced) m->records = 1;
    // Zeroed so that size counts record bytes only.
    m->size = 0;
    openRecorders().push_back(m);
    return dc;
}

// The WMF header: type 1, 9 words, version 0x300, the size in words, the
// object count, the largest record, no parameters.
std::vector<uint8_t> wmfHeader(const MetafileRecorder& m) {
    std::vector<uint8_t> h;
    put16(h, 1);
    put16(h, 9);
    put16(h, 0x0300);
    // The size includes the header. For example, 100 record bytes give (18 + 100) / 2 = 59 words.
    // Records are padded to even lengths, so the division is exact.
    put32(h, static_cast<long long>((18 + m.size) / 2));
    // Counts the table's full length, freed slots included.
    put16(h, static_cast<int>(m.objects.size()));
    put32(h, m.largest);
    put16(h, 0);
    return h;
}

std::vector<uint8_t> emfHeader(const MetafileRecorder& m, uint64_t total, const RECT* frame) {
    const ScreenInfo& screen = screenInfo();
    // At least 1 pixel, so the frame scaling below never divides by zero.
    const int pxW = std::max(1, screen.width), pxH = std::max(1, screen.height);
    // The reference screen at 96 pixels per inch.
    const int mmW = static_cast<int>(pxW * 25.4 / 96.0 + 0.5), mmH = static_cast<int>(pxH * 25.4 / 96.0 + 0.5);
    std::vector<uint8_t> h;
    put32(h, EMR_HEADER);
    const size_t descBytes = (m.description.size() * 2 + 3) & ~size_t{3};
    put32(h, static_cast<long long>(kEmfHeaderFixed + descBytes));
    long long l = 0, t = 0, r = -1, b = -1;
    if (m.haveBounds) l = m.left, t = m.top, r = m.right, b = m.bottom;
    putRect32(h, l, t, r, b);
    if (frame != nullptr) {
        putRect32(h, frame->left, frame->top, frame->right, frame->bottom);
    } else if (m.haveBounds) {
        // The frame is in hundredths of a millimetre, with +1 turning the inclusive right and
        // bottom into edges. For example, bounds 0..99 on 1920 px / 508 mm give right 10000 * 508
        // / 1920 = 2645 after truncation.
        putRect32(h, l * 100 * mmW / pxW, t * 100 * mmH / pxH, (r + 1) * 100 * mmW / pxW, (b + 1) * 100 * mmH / pxH);
    } else {
        putRect32(h, 0, 0, 0, 0);
    }
    put32(h, kEmfSignature);
    put32(h, 0x10000);
    put32(h, static_cast<long long>(total));
    put32(h, m.records);
    // At least 1, since handle 0 stands for the metafile itself even when the table is empty.
    put16(h, static_cast<int>(std::max<size_t>(m.objects.size(), 1)));
    put16(h, 0);
    put32(h, static_cast<long long>(m.description.size()));
    put32(h, m.description.empty() ? 0 : kEmfHeaderFixed);
    put32(h, 0);  // no palette
    put32(h, pxW), put32(h, pxH);
    put32(h, mmW), put32(h, mmH);
    put32(h, 0), put32(h, 0), put32(h, 0);  // no pixel format, no OpenGL
    // The same screen size in micrometres.
    put32(h, mmW * 1000LL), put32(h, mmH * 1000LL);
    for (uint16_t c : m.description) put16(h, c);
    while (h.size() < kEmfHeaderFixed + descBytes) h.push_back(0);
    return h;
}

// The kind must match. CloseMetaFile on an EMF context returns null and leaves the context open.
MetafileHandle* closeContext(HDC hdc, bool enhanced) {
    MetafileRecorder* m = recorderOf(hdc);
    if (m == nullptr || m->enhanced != enhanced) return nullptr;
    if (enhanced) {
        // The EOF record is counted in records before emfHeader reads the count.
        auto& r = emfBegin(*m, EMR_EOF);
        put32(r, 0);
        put32(r, 16);
        put32(r, 20);
        emfFinish(*m);
    } else {
        wmfBegin(*m, META_EOF);
        wmfFinish(*m);
    }
    // The header is written only after a clean run, by seeking back over the reserved room.
    if (!m->failed) {
        const std::vector<uint8_t> header =
            enhanced ? emfHeader(*m, m->size + kEmfHeaderFixed + ((m->description.size() * 2 + 3) & ~size_t{3}),
                                 nullptr)
                     : wmfHeader(*m);
        if (std::fseek(m->file, 0, SEEK_SET) != 0 ||
            std::fwrite(header.data(), 1, header.size(), m->file) != header.size())
            m->failed = true;
    }
    // The file is closed even after a failure, and a failing close also counts as failure.
    if (std::fclose(m->file) != 0) m->failed = true;
    const bool ok = !m->failed;
    auto& open = openRecorders();
    // Removed from the list before deletion, so metafileObjectGoing never reaches a freed
    // recorder.
    open.erase(std::remove(open.begin(), open.end(), m), open.end());
    delete m;
    dropSavedStates(hdc, 0);
    // The objects selected at creation, or selected later, are let go. releaseIfDeleted may free
    // one that was deleted while still selected.
    for (HGDIOBJ o : {hdc->pen, hdc->brush, hdc->font})
        if (o != nullptr) {
            --o->selections;
            releaseIfDeleted(o);
        }
    // The context is freed whether or not writing succeeded, so the HDC is invalid after this
    // call.
    delete hdc;
    if (!ok) {
        SetLastError(29);  // a write fault
        return nullptr;
    }
    // Returns null without setting an error if this allocation fails.
    return new (std::nothrow) MetafileHandle{enhanced};
}

}  // namespace

// Records WMF with no description.
HDC CreateMetaFileA(const char* name) { return createContext(name, false, nullptr); }

// The reference context and frame rectangle are ignored; the header's frame comes from the drawn
// bounds.
HDC CreateEnhMetaFileA(HDC, const char* name, const RECT*, const char* description) {
    return createContext(name, true, description);
}

HMETAFILE CloseMetaFile(HDC hdc) { return closeContext(hdc, false); }
HENHMETAFILE CloseEnhMetaFile(HDC hdc) { return closeContext(hdc, true); }

// Rejects EMF handles. Frees only the handle; the written file stays on disk.
BOOL DeleteMetaFile(HMETAFILE metafile) {
    if (metafile == nullptr || metafile->enhanced) return FALSE;
    delete metafile;
    return TRUE;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
    if (metafile == nullptr || !metafile->enhanced) return FALSE;
    delete metafile;
    return TRUE;
}

// Works only on recording contexts, and the previous origin is reported as 0,0. EMF contexts
// accept the call but record nothing.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
    MetafileRecorder* m = recorderOf(hdc);
    if (m == nullptr) return FALSE;
    if (old != nullptr) *old = POINT{0, 0};
    if (!m->enhanced) {
        auto& r = wmfBegin(*m, META_SETWINDOWORG);
        put16(r, c16(y));
        put16(r, c16(x));
        wmfFinish(*m);
    }
    return TRUE;
}

// Same as SetWindowOrgEx, with the previous extent reported as 1,1.
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
    MetafileRecorder* m = recorderOf(hdc);
    if (m == nullptr) return FALSE;
    if (old != nullptr) *old = SIZE{1, 1};
    if (!m->enhanced) {
        auto& r = wmfBegin(*m, META_SETWINDOWEXT);
        put16(r, c16(y));
        put16(r, c16(x));
        wmfFinish(*m);
    }
    return TRUE;
}

// Records select brush, select null pen, rectangle, then reselects the earlier objects. For
// example, rect 0,0,10,10 is recorded as 0,0,11,11 and grows the bounds to 0..9.
BOOL metafileFillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    MetafileRecorder& m = *recorderOf(hdc);
    if (rect == nullptr || brush == nullptr || brush->kind != ObjectKind::Brush) return FALSE;
    // A null brush or an empty rectangle records nothing and still succeeds.
    if (brush->penStyle == PS_NULL || rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    // The rectangle with no outline: a rectangle drawn with the null pen
    // leaves out its right and bottom edge, so it is one unit larger.
    HGDIOBJ pen = hdc->pen, kept = hdc->brush;
    recordSelect(m, reference(m, brush));
    recordSelect(m, reference(m, GetStockObject(NULL_PEN)));
    if (m.enhanced) {
        putRect32(emfBegin(m, EMR_RECTANGLE), rect->left, rect->top, rect->right + 1LL, rect->bottom + 1LL);
        emfFinish(m);
    } else {
        putRect16(wmfBegin(m, META_RECTANGLE), rect->left, rect->top, rect->right + 1LL, rect->bottom + 1LL);
        wmfFinish(m);
    }
    grow(m, rect->left, rect->top, rect->right - 1LL, rect->bottom - 1LL);
    if (pen != nullptr) recordSelect(m, reference(m, pen));
    if (kept != nullptr) recordSelect(m, reference(m, kept));
    return TRUE;
}

BOOL metafileMoveTo(HDC hdc, int x, int y, POINT* old) {
    MetafileRecorder& m = *recorderOf(hdc);
    if (old != nullptr) *old = hdc->position;
    // The position is kept on the context so LineTo can grow the bounds from it. MoveTo alone does
    // not grow them.
    hdc->position = POINT{x, y};
    if (m.enhanced) {
        auto& r = emfBegin(m, EMR_MOVETOEX);
        put32(r, x), put32(r, y);
        emfFinish(m);
    } else {
        auto& r = wmfBegin(m, META_MOVETO);
        put16(r, c16(y));
        put16(r, c16(x));
        wmfFinish(m);
    }
    return TRUE;
}

BOOL metafileLineTo(HDC hdc, int x, int y) {
    MetafileRecorder& m = *recorderOf(hdc);
    // Both ends of the line widen the bounds by half the pen width.
    growPoint(m, hdc, hdc->position.x, hdc->position.y);
    growPoint(m, hdc, x, y);
    hdc->position = POINT{x, y};
    if (m.enhanced) {
        auto& r = emfBegin(m, EMR_LINETO);
        put32(r, x), put32(r, y);
        emfFinish(m);
    } else {
        auto& r = wmfBegin(m, META_LINETO);
        put16(r, c16(y));
        put16(r, c16(x));
        wmfFinish(m);
    }
    return TRUE;
}

BOOL metafilePoly(HDC hdc, const POINT* points, int count, bool closed) {
    MetafileRecorder& m = *recorderOf(hdc);
    // Fewer than two points fails without recording anything.
    if (points == nullptr || count < 2) return FALSE;
    // A WMF record counts its points in 16 bits.
    if (!m.enhanced && count > 32767) return FALSE;
    // The point extent, without pen width, is written into the EMF record. The recorder's bounds
    // include pen width through growPoint.
    long long l = points[0].x, t = points[0].y, r = l, b = t;
    for (int i = 0; i < count; ++i) {
        growPoint(m, hdc, points[i].x, points[i].y);
        l = std::min<long long>(l, points[i].x), r = std::max<long long>(r, points[i].x);
        t = std::min<long long>(t, points[i].y), b = std::max<long long>(b, points[i].y);
    }
    if (m.enhanced) {
        auto& rec = emfBegin(m, closed ? EMR_POLYGON : EMR_POLYLINE);
        putRect32(rec, l, t, r, b);
        put32(rec, count);
        for (int i = 0; i < count; ++i) put32(rec, points[i].x), put32(rec, points[i].y);
        emfFinish(m);
    } else {
        auto& rec = wmfBegin(m, closed ? META_POLYGON : META_POLYLINE);
        put16(rec, count);
        // Each coordinate is clamped to 16 bits on its own.
        for (int i = 0; i < count; ++i) put16(rec, c16(points[i].x)), put16(rec, c16(points[i].y));
        wmfFinish(m);
    }
    return TRUE;
}

BOOL metafileText(HDC hdc, int x, int y, const uint16_t* text, int count, bool wide) {
    MetafileRecorder& m = *recorderOf(hdc);
    // Zero or negative counts succeed with no record. Longer texts are cut to 8192 characters.
    if (count <= 0) return TRUE;
    if (text == nullptr) return FALSE;
    count = std::min(count, 8192);
    if (!m.enhanced) {
        // WMF texts are bytes: a character beyond them becomes "?".
        auto& r = wmfBegin(m, META_TEXTOUT);
        put16(r, count);
        // For example, U+00E9 stays byte E9, while U+4E2D is written as '?'.
        for (int i = 0; i < count; ++i) r.push_back(static_cast<uint8_t>(text[i] < 256 ? text[i] : '?'));
        // The string is padded to an even byte count before y and x.
        if ((count & 1) != 0) r.push_back(0);
        put16(r, c16(y));
        put16(r, c16(x));
        wmfFinish(m);
    } else {
        // Advances of the characters in the selected font.
        std::vector<int> dx(static_cast<size_t>(count), 0);
        long long width = 0;
        for (int i = 0; i < count; ++i) {
            SIZE s{0, 0};
            const uint16_t c = text[i];
            bool ok = false;
            if (wide) {
                ok = GetTextExtentPoint32W(hdc, &c, 1, &s) != 0;
            } else {
                const char b = static_cast<char>(c);
                ok = GetTextExtentPoint32A(hdc, &b, 1, &s) != 0;
            }
            dx[static_cast<size_t>(i)] = ok ? s.cx : 0;
            width += dx[static_cast<size_t>(i)];
        }
        // The cell height is the font's absolute height, or 16 with no font selected.
        const int cell = hdc->font != nullptr ? std::abs(hdc->font->logFont.lfHeight) : 16;
        auto& r = emfBegin(m, wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA);
        putRect32(r, x, y, x + width, y + cell);
        put32(r, 1);  // GM_COMPATIBLE
        putf(r, 1.0f);
        putf(r, 1.0f);
        // EMRTEXT: reference, count, string offset, options, rectangle, Dx offset.
        const size_t stringAt = 76;
        // For example, 5 wide characters take 10 bytes, padded to 12, so the advances start at 88.
        const size_t stringBytes = ((wide ? 2u : 1u) * static_cast<size_t>(count) + 3) & ~size_t{3};
        put32(r, x), put32(r, y);
        put32(r, count);
        put32(r, static_cast<long long>(stringAt));
        put32(r, 0);
        putRect32(r, 0, 0, -1, -1);
        put32(r, static_cast<long long>(stringAt + stringBytes));
        for (int i = 0; i < count; ++i) {
            if (wide)
                put16(r, text[i]);
            else
                r.push_back(static_cast<uint8_t>(text[i]));
        }
        while (r.size() < stringAt + stringBytes) r.push_back(0);
        // The advances follow the string, 4 bytes each.
        for (int d : dx) put32(r, d);
        emfFinish(m);
        // Only EMF text widens the bounds; the WMF branch leaves them as they are.
        grow(m, x, y, x + width, y + cell);
    }
    return TRUE;
}

// Stores the new mode on the context, records it, and returns the previous mode.
int metafileMapMode(HDC hdc, int mode) {
    MetafileRecorder& m = *recorderOf(hdc);
    const int old = hdc->mapMode;
    hdc->mapMode = mode;
    if (m.enhanced) {
        put32(emfBegin(m, EMR_SETMAPMODE), mode);
        emfFinish(m);
    } else {
        put16(wmfBegin(m, META_SETMAPMODE), mode);
        wmfFinish(m);
    }
    return old;
}

// Only pens, brushes and fonts are recorded; other kinds are ignored.
void metafileSelected(HDC hdc, HGDIOBJ object) {
    MetafileRecorder* m = recorderOf(hdc);
    if (m == nullptr || object == nullptr) return;
    if (object->kind != ObjectKind::Pen && object->kind != ObjectKind::Brush && object->kind != ObjectKind::Font)
        return;
    recordSelect(*m, reference(*m, object));
}

// `what` picks the record. Unknown values record nothing, text colours keep 24 bits, and a WMF
// restore level is clamped to 16 bits.
void metafileState(HDC hdc, int what, int a, int b, int c, int d) {
    MetafileRecorder* m = recorderOf(hdc);
    if (m == nullptr) return;
    if (m->enhanced) {
        switch (what) {
            // EMR_SAVEDC carries no parameters.
            case kMetaSaveDc: emfBegin(*m, EMR_SAVEDC); break;
            case kMetaRestoreDc: put32(emfBegin(*m, EMR_RESTOREDC), a); break;
            case kMetaClipRect: putRect32(emfBegin(*m, EMR_INTERSECTCLIPRECT), a, b, c, d); break;
            case kMetaTextColour: put32(emfBegin(*m, EMR_SETTEXTCOLOR), static_cast<uint32_t>(a) & 0x00FFFFFF); break;
            case kMetaBkMode: put32(emfBegin(*m, EMR_SETBKMODE), a); break;
            default: return;
        }
        emfFinish(*m);
        return;
    }
    switch (what) {
        case kMetaSaveDc: wmfBegin(*m, META_SAVEDC); break;
        case kMetaRestoreDc: put16(wmfBegin(*m, META_RESTOREDC), c16(a)); break;
        case kMetaClipRect: putRect16(wmfBegin(*m, META_INTERSECTCLIPRECT), a, b, c, d); break;
        case kMetaTextColour: put32(wmfBegin(*m, META_SETTEXTCOLOR), static_cast<uint32_t>(a) & 0x00FFFFFF); break;
        // The WMF background mode is followed by an extra zero word.
        case kMetaBkMode: {
            auto& r = wmfBegin(*m, META_SETBKMODE);
            put16(r, a);
            put16(r, 0);
            break;
        }
        default: return;
    }
    wmfFinish(*m);
}

// In each open file that holds the object, its slot is freed and a delete record written. The next
// reference() can then reuse the slot, as a WMF reader does.
void metafileObjectGoing(HGDIOBJ object) {
    for (MetafileRecorder* m : openRecorders()) {
        auto it = std::find(m->objects.begin(), m->objects.end(), object);
        if (it == m->objects.end()) continue;
        const auto slot = static_cast<uint32_t>(it - m->objects.begin());
        *it = nullptr;
        recordDelete(*m, slot);
    }
}

}  // namespace winlayer
