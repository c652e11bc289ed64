/*
 * Creates, finds and frees the per-thread LibraryState records. In single-thread mode one record
 * lives in singleState. qqstslot op 2 switches to a fixed number of slots, each tied to a thread
 * id under one mutex, and op 3 switches back, freeing each used slot's record. A thread's record
 * is created by its first op 0 call, freed by op 1, and any still left is freed at exit. Other
 * modules register a cleanup for each stage, so free_record can release what they hang on a
 * record.
 */
#include "plotlib/core/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <thread>

#include "platform/whole_file.h"
#include "plotlib/core/warnings.h"

namespace plotlib {

namespace {

// The slot table lives outside every record: one record in single-thread
// mode, one per slot in multi-thread mode.
LibraryState* singleState = nullptr;
bool multiThread = false;
int slotCount = 1;
std::thread::id* slotThreadId = nullptr;
uint8_t* slotInUse = nullptr;
LibraryState** slotState = nullptr;
std::mutex* libraryLock = nullptr;
bool exitHandlerSet = false;

// Prints the text to standard output and ends the program with status 1.
[[noreturn]] void fail_with(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    std::exit(1);
}

// The record is value-initialised; if allocation fails, the program ends.
LibraryState* new_record() {
    LibraryState* state = new (std::nothrow) LibraryState{};
    if (state == nullptr) fail_with("Not enough memory for global variables!\n");
    return state;
}

// Clean-ups the rooms above registered, by stage; unset stages are skipped.
RecordCleanupFn recordCleanups[static_cast<int>(RecordCleanup::Count)] = {};

void run_cleanup(LibraryState& state, RecordCleanup stage) {
    if (RecordCleanupFn cleanup = recordCleanups[static_cast<int>(stage)]) cleanup(state);
}

// The record with what hangs from it that nobody else frees: the driver
// record (it lives as long as the program) with the bitmap fonts it holds,
// an error file grvfin never closed, and the record buffer.
void free_record(LibraryState* state) {
    // The cleanup stages run in a fixed order: metafile, driver fonts and driver state first, then
    // the error file, the record buffer and the plot file, then the remaining stages.
    if (state == nullptr) return;
    run_cleanup(*state, RecordCleanup::Metafile);
    run_cleanup(*state, RecordCleanup::DriverFonts);
    run_cleanup(*state, RecordCleanup::DriverState);
    // Standard output is never closed, even when it serves as the error file.
    if (state->errorFileKept != nullptr && state->errorFileKept != stdout) std::fclose(state->errorFileKept);
    std::free(state->recordBuffer);
    // A plot file that grvfin never finished is not left under a name.
    if (state->plotFile != nullptr)
        platform::fclose_whole(state->plotFile, state->plotFileTemp, state->plotFileHost, false);
    state->plotFile = nullptr;
    for (RecordCleanup stage : {RecordCleanup::PlotPaths, RecordCleanup::Pdf, RecordCleanup::TrueType,
                                RecordCleanup::Fits, RecordCleanup::Picture, RecordCleanup::DepthSort,
                                RecordCleanup::Ply, RecordCleanup::CellStore})
        run_cleanup(*state, stage);
    delete state;
}

// The pointers are set to null so that a later op 2 can allocate again and a repeated call deletes
// nothing.
void free_slot_arrays() {
    delete[] slotThreadId;
    delete[] slotInUse;
    delete[] slotState;
    delete libraryLock;
    slotThreadId = nullptr;
    slotInUse = nullptr;
    slotState = nullptr;
    libraryLock = nullptr;
}

// Records live until the program ends; freeing them then keeps the leak
// checker quiet and closes an error file that grvfin never saw.
void free_all_at_exit() {
    // In multi-thread mode, op 3 first frees every slot's record; singleState is freed after it,
    // since it may still hold a record created before op 2.
    if (multiThread) {
        int count = 0;
        qqstslot(3, count);
    }
    free_record(singleState);
    singleState = nullptr;
}

// The exit handler is registered only once, by whichever comes first: the first single-thread
// record or op 2.
void note_exit_handler() {
    if (!exitHandlerSet) {
        exitHandlerSet = true;
        std::atexit(free_all_at_exit);
    }
}

// A linear scan of the slots; -1 when the calling thread holds none.
int own_slot() {
    const std::thread::id self = std::this_thread::get_id();
    for (int i = 0; i < slotCount; ++i)
        if (slotInUse[i] != 0 && slotThreadId[i] == self) return i;
    return -1;
}

// Copies at most sizeof routineName - 1 characters; a null name gives an empty name.
void copy_name(LibraryState& state, const char* name) {
    std::size_t n = 0;
    if (name != nullptr)
        while (n < sizeof state.routineName - 1 && name[n] != '\0') ++n;
    if (n > 0) std::memcpy(state.routineName, name, n);
    state.routineName[n] = '\0';
}

void apply_creation_defaults(LibraryState& s) {
    s.level = 0;
    s.deviceCode = 0;
    s.pageWidth = 2969.0;
    s.pageHeight = 2099.0;
    std::memcpy(s.pageFormat, "DA4L", 5);
    s.epsilon = 1e-35;
    s.degToRad = 0.01745329277777778;
    s.piValue = 3.1415927;
    s.unitScale = 1.0;
    s.symbolScale = 1.0;
    s.imageScale = 1.0;
    s.backgroundSetting = 4;
    s.firstBackground = -1;
    s.lineWidthDev = 1;
    s.driverOption = 0;
    s.warningUnit = 6;
    s.warningsOn = 1;
    s.errorFile = nullptr;
    s.errorFileMode = 0;
    s.errorFileNameSet = 0;
    s.errorFileOpen = 0;
    s.windowMode = 0;
    s.plotFileNameSet = 0;
    s.fileExistsMode = 0;
    s.windowPlacement = 0;
    s.versionDigits = 4;
    s.versionSeparator = 0;
    s.versionZeroFill = 0;
    s.bmpResolution = 2500;
    s.tiffResolution = 100;
    s.tiffResolutionUnit = 2;
    s.pngTransparency = 0;
    s.gifTransparency = 0;
    s.exportRegionSet = 0;
    s.pageSizeSet = 0;
    s.pdfCompression = 1;
    s.pdfOption = 0;
    s.psScale = 1.0;
    s.psOption = 0;
    s.cgmVersion = 1;
    s.cgmFlagA = 0;
    s.cgmFlagB = 0;
    s.userLibraryDirSet = 0;
    s.pageScaleLimit = 0;
    s.pageRotation = 0;
    // Every driver record pointer starts null.
    for (void*& record : s.driverRecords) record = nullptr;
}

// The record of the calling thread, created with its defaults when missing.
LibraryState& state_with_defaults() {
    int count = 0;
    LibraryState* state = qqstslot(0, count);
    // count 0 from op 0 means the record was just created, so its creation defaults are applied
    // exactly once.
    if (count == 0) apply_creation_defaults(*state);
    return *state;
}

}  // namespace

// A later registration for the same stage replaces the earlier one; the result is always true.
bool registerRecordCleanup(RecordCleanup stage, RecordCleanupFn cleanup) {
    recordCleanups[static_cast<int>(stage)] = cleanup;
    return true;
}

// op 0 returns the caller's record (count 1 if it existed, 0 if new), 1 frees it, 2 enters
// multi-thread mode with count slots, 3 leaves it, and 4 returns the record of slot count. Any
// other op returns null.
LibraryState* qqstslot(int op, int& count) {
    switch (op) {
        case 0: {
            if (!multiThread) {
                if (singleState != nullptr) {
                    count = 1;
                    return singleState;
                }
                singleState = new_record();
                note_exit_handler();
                count = 0;
                return singleState;
            }
            if (const int slot = own_slot(); slot >= 0) {
                count = 1;
                return slotState[slot];
            }
            // The lock is held while a free slot is chosen and claimed, so two threads cannot take
            // the same slot. The record is allocated after the lock is released.
            qqlock(0);
            int slot = -1;
            for (int i = 0; i < slotCount; ++i) {
                if (slotInUse[i] == 0) {
                    slot = i;
                    break;
                }
            }
            // When no slot is free, the lock is released before the program ends.
            if (slot < 0) {
                qqlock(1);
                fail_with(">>>> Too many threads!\n");
            }
            slotThreadId[slot] = std::this_thread::get_id();
            slotInUse[slot] = 1;
            qqlock(1);
            LibraryState* state = new_record();
            slotState[slot] = state;
            count = 0;
            return state;
        }
        case 1: {
            if (!multiThread) {
                free_record(singleState);
                singleState = nullptr;
            } else {
                qqlock(0);
                // A thread without a slot frees nothing.
                if (const int slot = own_slot(); slot >= 0) {
                    free_record(slotState[slot]);
                    slotState[slot] = nullptr;
                    slotInUse[slot] = 0;
                }
                qqlock(1);
            }
            count = 0;
            return nullptr;
        }
        case 2: {
            // A second entry would lose the records of the slots in use.
            if (multiThread || count < 1) {
                count = 2;
                return nullptr;
            }
            const int n = count;
            libraryLock = new (std::nothrow) std::mutex;
            slotThreadId = new (std::nothrow) std::thread::id[n];
            // The () zero-initialises the arrays, so every slot starts unused with a null record.
            slotInUse = new (std::nothrow) uint8_t[n]();
            slotState = new (std::nothrow) LibraryState*[n]();
            if (libraryLock == nullptr || slotThreadId == nullptr || slotInUse == nullptr || slotState == nullptr) {
                free_slot_arrays();
                count = 2;
                return nullptr;
            }
            note_exit_handler();
            multiThread = true;
            slotCount = n;
            // count 3 reports that a single-thread record exists. That record stays in
            // singleState, and free_all_at_exit frees it.
            count = singleState != nullptr ? 3 : 0;
            return nullptr;
        }
        case 3: {
            // Only the slot records and arrays are freed; singleState is left as it was.
            if (multiThread) {
                multiThread = false;
                for (int i = 0; i < slotCount; ++i)
                    if (slotInUse[i] != 0) free_record(slotState[i]);
                free_slot_arrays();
                slotCount = 1;
            }
            count = 0;
            return nullptr;
        }
        case 4: {
            // count goes in as a slot index and comes back as 0 when the index is valid, 1 when it
            // is not.
            if (multiThread && count >= 0 && count < slotCount) {
                const int slot = count;
                count = 0;
                return slotState[slot];
            }
            // Single-thread mode has the one slot 0.
            if (!multiThread && count == 0) return singleState;
            count = 1;
            return nullptr;
        }
        default:
            return nullptr;
    }
}

// Never creates a record; null when the calling thread has none.
LibraryState* qqthrst() {
    if (!multiThread) return singleState;
    const int slot = own_slot();
    return slot >= 0 ? slotState[slot] : nullptr;
}

// The mutex is used only in multi-thread mode, and op is returned unchanged.
int qqlock(int op) {
    if (multiThread && libraryLock != nullptr) {
        if (op == 0)
            libraryLock->lock();
        else
            libraryLock->unlock();
    }
    return op;
}

// Creates the record if needed and stores the routine name. It returns the record when its level
// lies in [min, max]; otherwise it gives warning 3 with the level and returns null.
LibraryState* qqlevel(int min, int max, const char* name) {
    LibraryState& state = state_with_defaults();
    copy_name(state, name);
    if (state.level >= min && state.level <= max) return &state;
    if (state.level == 0) state.warningUnit = 6;
    qqwarni(state, 3, state.level);
    return nullptr;
}

// A level outside 1..3 still gets the record, after warning 3. Without a record, qqlevel creates
// one and warns, because a new record has level 0; qqthrst then finds it.
LibraryState& qqlvany(const char* name) {
    if (LibraryState* state = qqthrst(); state != nullptr) {
        copy_name(*state, name);
        if (state->level < 1 || state->level > 3) qqwarni(*state, 3, state->level);
        return *state;
    }
    qqlevel(1, 3, name);
    return *qqthrst();
}

int qqrange(int value, int min, int max) {
    // A max below min means there is no upper bound: qqrange(50, 1, 0) is 0, while qqrange(0, 1,
    // 10) gives warning 2 with the value 0 and returns 1.
    if (value >= min && (max < min || value <= max)) return 0;
    LibraryState* state = qqthrst();
    qqwarni(state != nullptr ? *state : state_with_defaults(), 2, value);
    return 1;
}

}  // namespace plotlib
