// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/ExportFilter.h"

#include <algorithm>
#include <mutex>

namespace tracinor {

// Gives export filters a base whose run steps do nothing except mark the filter active at the
// start and inactive at the finish, and keeps the list of filter classes. A component puts its
// class on that list when constructed and takes it off when destroyed. The list learns what a
// class calls itself by making a filter with an empty file name and asking it.
TRpExportFilter::TRpExportFilter(std::string fileName) : fileName_(std::move(fileName)) {}
TRpExportFilter::~TRpExportFilter() = default;

std::string TRpExportFilter::GetDescription() const {
    return "Abstract non-working export filter";
}
std::string TRpExportFilter::GetExtension() const {
    return "";
}
std::string TRpExportFilter::GetFilterName() const {
    return "Abstract filter";
}
std::string TRpExportFilter::GetVendorName() const {
    return "Tracinor report layer";
}
bool TRpExportFilter::GetStreaming() const {
    return false;
}
bool TRpExportFilter::GetWritesPages() const {
    return true;
}
// A derived Start that does not call this one has to call BaseStart itself: Active() stays false
// otherwise, and TRpFilterPageOutput::Start starts any filter that is not active.
void TRpExportFilter::Start(int, int, const TRpFont&) {
    BaseStart();
}
void TRpExportFilter::EndPage() {}
void TRpExportFilter::Finish() {
    BaseFinish();
}
void TRpExportFilter::NewPage() {}
void TRpExportFilter::GraphicOut(double, double, const TRpControl&) {}
void TRpExportFilter::BandOut(double, double, double, const TRpCustomBand&) {}
void TRpExportFilter::TextOut(double, double, const TRpFont&, TColor, TAlignment,
                              const std::string&) {}

namespace {
// Filters are registered and removed by saves on several threads at once.
std::mutex gLibraryMutex;
} // namespace

TRpExportFilterLibrary& TRpExportFilterLibrary::Instance() {
    // Built on the first call. A component's constructor makes that call, so the list is destroyed
    // after any static component that still has to unregister.
    static TRpExportFilterLibrary library;
    return library;
}

void TRpExportFilterLibrary::Register(const std::string& className,
                                      const TRpExportFilterFactory& factory) {
    // The probe is made and dropped before the lock is taken, so no filter constructor or
    // destructor runs under it. If the factory throws, the caller gets the error and the list is
    // unchanged.
    auto probe = factory("");
    TRpExportFilterLibraryEntry entry{className, probe->GetFilterName(), probe->GetExtension(),
                                      factory};
    probe.reset();
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    // Search and append share one lock; otherwise two threads could both miss the name and list
    // the class twice.
    bool listed = std::any_of(entries_.begin(), entries_.end(),
                              [&](const auto& e) { return e.ClassName == className; });
    if (!listed) entries_.push_back(std::move(entry));
}

void TRpExportFilterLibrary::Unregister(const TRpExportFilterFactory& factory) noexcept {
    try {
        // Two std::function objects cannot be compared, so the entry is found by the filter name
        // that a fresh filter reports.
        std::string name = factory("")->GetFilterName();
        std::lock_guard<std::mutex> lock(gLibraryMutex);
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const auto& e) { return e.FilterName == name; });
        if (it != entries_.end()) entries_.erase(it);
    } catch (...) {
        // Removing a filter class never fails the caller.
    }
}

TRpExportFilterComponent::TRpExportFilterComponent(std::string name, std::string className,
                                                   TRpExportFilterFactory factory)
    : name_(std::move(name)), className_(std::move(className)), factory_(std::move(factory)) {
    // Passes the members, because the parameters have been moved from. The factory is kept for the
    // destructor, which needs it to unregister.
    TRpExportFilterLibrary::Instance().Register(className_, factory_);
}

TRpExportFilterComponent::~TRpExportFilterComponent() {
    TRpExportFilterLibrary::Instance().Unregister(factory_);
}

} // namespace tracinor
