// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sheet/WorkbookLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>
#include <string>

#include "export/sheet/XlsxFilter.h"
#include "platform/Errors.h"

namespace tracinor {
namespace {

// The library's file name as the loader knows it, its soname (read from the library the build
// found).
constexpr const char* kLibraryName = TRACINOR_WORKBOOK_LIBRARY;

// What opening the library gave: its functions, or why there are none.
struct TLoadedLibrary {
    TWorkbookLibrary Functions;
    std::string Failure; // empty when every function was found
};

TLoadedLibrary Load() {
    TLoadedLibrary loaded;
    auto failure = [](const char* reason) {
        return std::string("Cannot start the workbook. The workbook library ") + kLibraryName +
               " cannot be loaded: " + (reason ? reason : "no reason given");
    };
    // Local: the library's symbols take no part in the binding of any other library's. It stays
    // open until the process ends.
    void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        loaded.Failure = failure(::dlerror());
        return loaded;
    }
    // All at once, so that a library without one of them fails the first workbook before it
    // starts, not in the middle of it; such a library is closed again.
#define TRACINOR_WORKBOOK_TAKE(name)                                                               \
    if (loaded.Failure.empty()) {                                                                  \
        ::dlerror();                                                                               \
        if (void* address = ::dlsym(library, #name))                                               \
            loaded.Functions.name = reinterpret_cast<decltype(&::name)>(address);                  \
        else                                                                                       \
            loaded.Failure = failure(::dlerror());                                                 \
    }
    TRACINOR_WORKBOOK_FUNCTIONS(TRACINOR_WORKBOOK_TAKE)
#undef TRACINOR_WORKBOOK_TAKE
    if (!loaded.Failure.empty()) {
        loaded.Functions = TWorkbookLibrary{};
        ::dlclose(library);
    }
    return loaded;
}

// The library once opened, which stays so; an opening that failed is tried again at the next
// call (what failed may have been passing: the descriptors or the memory of the moment).
std::mutex gLoadMutex;
std::optional<TLoadedLibrary> gLoaded; // guarded by gLoadMutex; set once its opening succeeded

// The functions, or the reason there are none (empty when there are).
std::string Opened(const TWorkbookLibrary*& functions) {
    std::lock_guard<std::mutex> lock(gLoadMutex);
    if (!gLoaded) {
        TLoadedLibrary loaded = Load();
        if (!loaded.Failure.empty()) return loaded.Failure;
        gLoaded = std::move(loaded);
    }
    functions = &gLoaded->Functions;
    return {};
}

} // namespace

const TWorkbookLibrary& WorkbookLibrary() {
    const TWorkbookLibrary* functions = nullptr;
    if (std::string failure = Opened(functions); !failure.empty()) throw Error(failure);
    return *functions;
}

void PrepareWorkbookLibrary() {
    const TWorkbookLibrary* functions = nullptr;
    Opened(functions);
}

} // namespace tracinor
