/*
 * Finds the library's data directory from the environment, the registry or a fixed default, and
 * builds and opens the map files below it. It also holds a few small routines with fixed results.
 * qqmapfil relies on qqlibdir, which falls back on qqregpth; qqscpy and qqscat do the bounded
 * copying.
 */
#include "plotlib/core/data_directory.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/drive_path.h"
#include "platform/registry.h"
#include "plotlib/core/utilities.h"
#include "plotlib/core/warnings.h"

namespace plotlib {

namespace {

// The registry query reads into a buffer of this many bytes, terminator
// included; a longer value is a failed query.
constexpr std::size_t kRegistryBuffer = 132;
// The directory is cut at 256 characters, and the path buffer keeps 32 more for the map file part.
constexpr int kDirectoryLimit = 256;

}  // namespace

int qqregpth(char* buf, int size) {
    if (!platform::registry_open_key("SOFTWARE\\Gravex")) return 1;
    const std::optional<std::string> value = platform::registry_query_value("SOFTWARE\\Gravex", "Path");
    // The value may have at most 131 characters, so that it and its terminator fit the 132-byte
    // buffer.
    if (!value || value->size() + 1 > kRegistryBuffer) return 1;
    qqscpy(buf, value->c_str(), size);
    return 0;
}

int qqlibdir(const char* key, char* buf, int size) {
    const bool envOnly = std::strcmp(key, "GRVENV") == 0;
    const bool library = std::strcmp(key, "GRAVEX") == 0;
    if (const char* value = std::getenv(envOnly ? "GRAVEX" : key); value != nullptr) return qqscpy(buf, value, size);
    if (envOnly) return 0;
    if (!library) return 1;
    // qqregpth returns 0 or 1 rather than a length, so the length is taken from the copied text.
    if (qqregpth(buf, size) == 0) return static_cast<int>(std::strlen(buf));
    return qqscpy(buf, "c:\\gravex", size);
}

std::FILE* qqmapfil(LibraryState& state, int kind) {
    // Indexed by kind - 21, so kind 21 gives "l" and kind 24 gives "f".
    static const char* const sizes[4] = {"l", "i", "h", "f"};
    char path[kDirectoryLimit + 32];
    qqlibdir("GRAVEX", path, kDirectoryLimit);
    const int limit = static_cast<int>(sizeof path) - 1;
    const char* mode = nullptr;
    if (kind <= 17) {
        qqscat(path, "\\map\\map", limit);
        char number[16];
        qqfmti(kind, number, sizeof number, 0, 0);
        qqscat(path, number, limit);
        qqscat(path, ".dat", limit);
        mode = "rb";
    } else if (kind >= 21 && kind <= 24) {
        // With mapKind 4, kind 22 gives "<dir>\map\wdb_rivers_i.b"; any other mapKind gives
        // "<dir>\map\gshhs_i.b".
        qqscat(path, state.mapKind == 4 ? "\\map\\wdb_rivers_" : "\\map\\gshhs_", limit);
        qqscat(path, sizes[kind - 21], limit);
        qqscat(path, ".b", limit);
        mode = "rb";
    } else if (kind == 25 && (state.userMapMode == 1 || state.userMapMode == 2)) {
        qqscpy(path, state.userMapFile, limit);
        mode = state.userMapMode == 1 ? "rb" : "r";
    }
    std::FILE* file = nullptr;
    if (mode != nullptr) {
        const std::string host = platform::host_path(path);
        // An empty host path counts as a failed open.
        if (!host.empty()) file = std::fopen(host.c_str(), mode);
    }
    if (file == nullptr) qqwarns(state, 36, path);
    return file;
}

int qqsysdir(char* text) {
    std::memcpy(text, "SYS$GRV1", 9);
    return 0;
}

const char* qqnulop() {
    static const char empty[] = "";
    return empty;
}

int qqfrd4(int /*unused*/, void* data, int count, std::FILE* file) {
    // The number of items actually read is not checked; the result comes only from the end-of-file
    // flag.
    if (count > 0) std::fread(data, 4, static_cast<std::size_t>(count), file);
    return std::feof(file) != 0 ? 1 : 0;
}

void qqnop1() {}

void qqnop2() {}

void qqval2(int& result) { result = 2; }

}  // namespace plotlib
