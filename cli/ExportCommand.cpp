// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ExportCommand.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "catalog/Catalog.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/files/OutputBatch.h"
#include "platform/files/OutputFile.h"
#include "platform/files/TemporaryFiles.h"
#include "platform/fonts/Fonts.h"
#include "report_run/TraceFilter.h"

namespace tracinor {

OutputDescriptor::OutputDescriptor(int fd) : fd_(fd), closed_(ClosedAtStart(fd)) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

bool OutputDescriptor::Drain() {
    if (closed_ && pptr() > pbase()) {
        if (!error_) error_ = EBADF;
        setp(buffer_, buffer_ + sizeof buffer_);
        return false;
    }
    const char* data = pbase();
    const char* end = pptr();
    while (data < end) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(end - data));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!error_) error_ = n < 0 ? errno : EIO;
            setp(buffer_, buffer_ + sizeof buffer_);
            return false;
        }
        data += n;
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
}

OutputDescriptor::int_type OutputDescriptor::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int OutputDescriptor::sync() {
    return Drain() ? 0 : -1;
}

namespace {

const char* const kUsage =
    "usage: tracinor-export --list\n"
    "       tracinor-export TABLE FORMAT FILE\n"
    "       tracinor-export --all FOLDER\n"
    "       tracinor-export --trace TABLE\n"
    "       tracinor-export --help\n"
    "       tracinor-export --version\n"
    "TABLE: 1 to 4, deflexions, intervalles, indices or dictionnaire\n"
    "FORMAT: csv doc htm pdf rtf txt xls xml xlsx (the dictionary: doc htm pdf rtf txt)\n"
    "A FILE whose name has no dot gets the format's extension; --all creates FOLDER.\n"
    "Exit status: 0 done, 1 the run failed, 2 a usage error.\n";

const char* const kTryHelp = "Try 'tracinor-export --help'.\n";

struct UsageError {
    std::string text;
};

// The length of the well-formed UTF-8 sequence at `at` (overlong forms, surrogates and code
// points past U+10FFFF are not); 0 when the byte there begins none.
size_t Utf8Length(const std::string& text, size_t at) {
    const auto byte = [&](size_t k) {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    return length;
}

// The text of a message as the terminal is to show it: file names are bytes as given, shown
// as they are where they are UTF-8; control characters, and bytes of no UTF-8 character, are
// shown escaped (\n, \x1B, \xE9) so that a name can neither break the line, drive the
// terminal nor be shown as another name.
std::string Printable(const std::string& text) {
    std::string shown;
    char escape[8];
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8Length(text, i);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // C1 control characters
            std::snprintf(escape, sizeof escape, "\\u%04X",
                          static_cast<unsigned char>(text[i + 1]));
            shown += escape;
        } else {
            shown.append(text, i, length);
        }
        i += length == 0 ? 1 : length;
    }
    return shown;
}

void Say(std::ostream& err, const std::string& text) {
    err << "tracinor-export: " << Printable(text) << '\n';
}

const TableDescriptor& ParseTable(const std::string& arg) {
    for (const TableDescriptor& table : TableDescriptors())
        if (arg == std::to_string(table.Number) || arg == table.Key) return table;
    throw UsageError{"unknown table \"" + arg +
                     "\" (use 1 to 4, deflexions, intervalles, "
                     "indices or dictionnaire)"};
}

const SaveFileType& ParseFormat(const TableDescriptor& table, const std::string& arg) {
    const SaveFileType* type = table.FindFileType(arg);
    if (!type) {
        bool known = FindFileType(TableFileTypes(), arg) != nullptr;
        throw UsageError{known ? "table " + std::string(table.Key) + " cannot be saved as " + arg
                               : "unknown format \"" + arg + "\""};
    }
    return *type;
}

std::string Formats(const TableDescriptor& table) {
    std::string list;
    for (const SaveFileType& type : table.FileTypes) {
        if (!list.empty()) list += ' ';
        list += type.Extension();
    }
    return list;
}

// One save; `save` names the batch save its files belong to (a lone save by default).
void Save(TTableReports& reports, const TableDescriptor& table, const SaveFileType& type,
          const std::string& file, const BatchSave& save = {}) {
    auto filter = type.Create(file);
    filter->SetOutput(save);
    reports.Export(table.Number, *filter);
}

// The descriptors the process may still open: its limit (RLIMIT_NOFILE) less those open now.
struct Descriptors {
    size_t limit = SIZE_MAX;
    size_t free = SIZE_MAX;
};
Descriptors FreeDescriptors() {
    Descriptors descriptors;
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return descriptors;
    descriptors.limit = static_cast<size_t>(limit.rlim_cur);
    size_t open = 0;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        // A descriptor numbered from the limit on takes none of the numbers left to open.
        const int listed = ::dirfd(listing);
        while (const dirent* entry = ::readdir(listing)) {
            char* end = nullptr;
            const unsigned long fd = std::strtoul(entry->d_name, &end, 10);
            if (entry->d_name[0] != '.' && *end == '\0' && fd < descriptors.limit &&
                static_cast<int>(fd) != listed)
                ++open;
        }
        ::closedir(listing);
    } else {
        for (int fd = 0; fd < static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536)); ++fd)
            if (::fcntl(fd, F_GETFD) != -1) ++open;
    }
    descriptors.free = descriptors.limit > open ? descriptors.limit - open : 0;
    return descriptors;
}

// What --all opens at once: before the threads, fontconfig's start-up a configuration file and
// the folder it lies in; each save's thread its document and its picture, and a file a library
// reads for a moment (a font, the count of processors).
constexpr size_t kStartUpDescriptors = 2;
constexpr size_t kThreadDescriptors = 3;

int List(std::ostream& out) {
    for (const TableDescriptor& table : TableDescriptors())
        out << table.Number << ' ' << table.Key << " \"" << Utf8FromCp1252(table.ReportTitle)
            << "\": " << Formats(table) << '\n';
    return kExitOk;
}

// One save of --all: what it saves and where, and why it failed (empty when it did not).
struct AllSave {
    const TableDescriptor* table;
    const SaveFileType* type;
    std::string file;
    std::string error;
};

// Every table in every type it offers, in the order of the tables and of their types, under
// its default name in `folder`.
std::vector<AllSave> SavesOfAll(const std::string& folder) {
    std::vector<AllSave> saves;
    for (const TableDescriptor& table : TableDescriptors())
        for (const SaveFileType& type : table.FileTypes)
            saves.push_back(
                AllSave{&table,
                        &type,
                        (std::filesystem::path(folder) /
                         (Utf8FromCp1252(table.DefaultFileName) + "." + type.Extension()))
                            .string(),
                        {}});
    return saves;
}

// fontconfig starts on this thread, before the saves' threads, in resolving the templates'
// faces and listing the installed families (which the RTF and Word saves write): the saves'
// threads then call fontconfig's matching no more for them, which crashes where it runs out of
// memory while other threads take it. What fails here fails again in the saves, which report
// it, except a want of memory, which ends the run.
void StartFonts() {
    try {
        const TTableReports templates;
        for (const TRpFont* font : {&templates.ReportFiches.Font, &templates.ReportFichesBis.Font})
            fonts::ResolvedFile(font->Name, font->Style);
        fonts::InstalledFamilies();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
    }
}

// Runs the saves on `count` threads at once (on this one when none can be started), each
// thread with its own templates and filters, each save a save of `batch`: the threads take the
// saves in order, each the next one not yet taken. A save's error is kept with it; out of memory
// ends every thread's saves and is raised here.
void RunSaves(std::vector<AllSave>& saves, OutputBatch& batch, size_t count) {
    std::atomic<size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure; // what ended a thread's saves outside a save: ends the run
    auto work = [&] {
        try {
            TTableReports reports;
            for (size_t i = next++; i < saves.size(); i = next++) {
                AllSave& job = saves[i];
                const BatchSave save = batch.BeginSave(i);
                try {
                    Save(reports, *job.table, *job.type, job.file, save);
                    batch.EndSave(save, true);
                } catch (const std::bad_alloc&) {
                    // Out of memory ends the run, in one line: the saves to come would fail
                    // as well.
                    batch.EndSave(save, false);
                    throw;
                } catch (const std::exception& e) {
                    batch.EndSave(save, false);
                    job.error = e.what();
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next.store(saves.size());
        }
    };
    // The threads block the signals that remove the temporary files: their handler runs on
    // this thread, which only waits.
    std::vector<std::thread> threads;
    {
        const CleanUpSignalsBlocked blocked;
        try {
            while (threads.size() < count)
                threads.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads than asked for: those there are, or this one, do the saves.
        }
    }
    if (threads.empty()) work();
    for (std::thread& thread : threads)
        thread.join();
    if (failure) std::rethrow_exception(failure);
}

// Each save's file on the standard output, or its error on the standard error, in the order
// of the saves; `published` holds the batch's errors.
int ShowResults(const std::vector<AllSave>& saves, const std::vector<std::string>& published,
                std::ostream& out, std::ostream& err) {
    int status = kExitOk;
    for (size_t i = 0; i < saves.size(); ++i) {
        const std::string& message = saves[i].error.empty() ? published[i] : saves[i].error;
        if (message.empty()) {
            out << Printable(saves[i].file) << '\n';
        } else {
            Say(err, saves[i].file + ": " + message);
            status = kExitRunFailed;
        }
    }
    return status;
}

int All(const std::string& folder, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw UsageError{"\"" + folder + "\" is not a folder"};
    if (folder.empty()) throw UsageError{"no folder given"};
    // The threads are as many as the descriptors allow, and the batch keeps open what is left
    // of them for its syncs in the background; below what one thread needs, nothing is done.
    const Descriptors descriptors = FreeDescriptors();
    if (descriptors.free < kStartUpDescriptors + kThreadDescriptors) {
        const size_t needed =
            descriptors.limit - descriptors.free + kStartUpDescriptors + kThreadDescriptors;
        Say(err, "Cannot save every table with at most " + std::to_string(descriptors.limit) +
                     " open files (ulimit -n): it needs " + std::to_string(needed));
        return kExitRunFailed;
    }
    const size_t spare = descriptors.free - kStartUpDescriptors;
    // Made by the rule the files follow: no link another user put in a shared folder is followed.
    if (const int failed = CreateFolders(folder)) {
        if (failed == ENOMEM) throw std::bad_alloc();
        Say(err, "Cannot create folder \"" + folder + "\". " + SystemMessage(failed));
        return kExitRunFailed;
    }
    StartFonts();
    // The saves' files are synced in the background as they come and renamed into place in the
    // order of the saves, each save's once all of its files are synced; the results are shown in
    // that order once all are published. Four threads at most: more give no shorter run, only
    // more processor time.
    std::vector<AllSave> saves = SavesOfAll(folder);
    OutputBatch batch;
    const size_t count = std::min({std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4),
                                   saves.size(), spare / kThreadDescriptors});
    if (descriptors.free != SIZE_MAX) batch.LimitOpenFiles(spare - count * kThreadDescriptors);
    RunSaves(saves, batch, count);
    return ShowResults(saves, batch.Publish(), out, err);
}

// The arguments an option takes.
void Expect(const std::vector<std::string>& args, size_t count, const char* what) {
    if (args.size() != count) throw UsageError{args[0] + " takes " + what};
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) throw UsageError{"no command given"};
    const std::string& command = args[0];
    if (command == "--help") {
        Expect(args, 1, "no argument");
        out << kUsage;
        return kExitOk;
    }
    if (command == "--version") {
        Expect(args, 1, "no argument");
        out << "tracinor-export (Tracinor) " << TRACINOR_VERSION << '\n';
        return kExitOk;
    }
    if (command == "--list") {
        Expect(args, 1, "no argument");
        return List(out);
    }
    // The commands below measure fonts; fontconfig starts from the system's configuration at
    // the first face resolved.
    if (command == "--all") {
        Expect(args, 2, "one argument, FOLDER");
        return All(args[1], out, err);
    }
    if (command == "--trace") {
        Expect(args, 2, "one argument, TABLE");
        const TableDescriptor& table = ParseTable(args[1]);
        TTableReports reports;
        TRpTraceFilter trace(out);
        reports.Export(table.Number, trace);
        return kExitOk;
    }
    if (command.size() > 1 && command[0] == '-')
        throw UsageError{"unknown option \"" + command + "\""};
    if (args.size() != 3) throw UsageError{"a save takes three arguments, TABLE FORMAT FILE"};
    const TableDescriptor& table = ParseTable(args[0]);
    const SaveFileType& type = ParseFormat(table, args[1]);
    if (std::string problem = SaveNameProblem(args[2]); !problem.empty()) throw UsageError{problem};
    const std::string file = SaveFileName(args[2], type.Extension());
    TTableReports reports;
    Save(reports, table, type, file);
    out << Printable(file) << '\n';
    return kExitOk;
}

} // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int status;
    try {
        status = Run(args, out, err);
    } catch (const UsageError& e) {
        Say(err, e.text);
        err << kTryHelp;
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        // Written as it stands: making a text could fail again.
        err << "tracinor-export: Out of memory\n";
        status = kExitRunFailed;
    } catch (const std::exception& e) {
        Say(err, e.what());
        status = kExitRunFailed;
    }
    // What could not be written to the standard output fails the run as well.
    out.flush();
    if (!out) {
        const auto* descriptor = dynamic_cast<const OutputDescriptor*>(out.rdbuf());
        const int error = descriptor && descriptor->Error() ? descriptor->Error() : EIO;
        Say(err, std::string("Cannot write the standard output. ") + SystemMessage(error));
        return kExitRunFailed;
    }
    return status;
}

} // namespace tracinor
