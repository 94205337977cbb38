#include "cli/ExportCommand.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include "catalog/Catalog.h"
#include "platform/CodePages.h"
#include "platform/FontConfiguration.h"
#include "platform/Fonts.h"
#include "platform/OutputBatch.h"
#include "platform/TemporaryFiles.h"
#include "report_run/TraceFilter.h"

namespace tracinor {

bool OutputDescriptor::Drain() {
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
    "TABLE: 1 to 4, deflexions, intervalles, indices or dictionnaire\n"
    "FORMAT: csv doc htm pdf rtf txt xls xml (the dictionary: doc htm pdf rtf txt)\n"
    "A FILE whose name has no dot gets the format's extension; --all creates FOLDER.\n"
    "Exit status: 0 done, 1 the run failed, 2 a usage error.\n";

const char* const kTryHelp = "Try 'tracinor-export --help'.\n";

struct UsageError {
    std::string text;
};

// Whether the bytes are well-formed UTF-8 sequences.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = byte < 0x80         ? 1
                        : (byte >> 5) == 6  ? 2
                        : (byte >> 4) == 14 ? 3
                        : (byte >> 3) == 30 ? 4
                                            : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid) return false;
        i += length;
    }
    return true;
}

// The text of an error as the terminal is to show it: the error texts hold UTF-8 (file names
// as given) or Windows-1252 (the tables' own texts); control characters, and bytes that are
// not UTF-8, are shown escaped so that a name cannot break the line or drive the terminal.
std::string Printable(const std::string& text) {
    // Text that is not UTF-8 as it stands is Windows-1252.
    const std::string utf8 = IsUtf8(text) ? text : Utf8FromCp1252(text);
    std::string shown;
    char escape[8];
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) { // C1 control characters
            std::snprintf(escape, sizeof escape, "\\u%04X", next);
            shown += escape;
            ++i;
        } else {
            shown += static_cast<char>(byte);
        }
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
          const std::string& file, BatchSave save = {}) {
    auto filter = type.Create(file);
    filter->SetBatchSave(save);
    reports.Export(table.Number, *filter);
}

int List(std::ostream& out) {
    for (const TableDescriptor& table : TableDescriptors())
        out << table.Number << ' ' << table.Key << " \"" << Utf8FromCp1252(table.ReportTitle)
            << "\": " << Formats(table) << '\n';
    return kExitOk;
}

int All(const std::string& folder, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw UsageError{"\"" + folder + "\" is not a folder"};
    if (folder.empty()) throw UsageError{"no folder given"};
    fs::create_directories(folder, error);
    if (error) {
        Say(err, "Cannot create folder \"" + folder + "\". " + error.message());
        return kExitRunFailed;
    }
    // Memory the saves free stays in the heap, for the saves that follow: handing it back to the
    // system (a large block's unmapping, a heap's trimming) in a process of several threads
    // flushes it from the TLBs of the processors the others run on, and the run is short.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // So are the stacks of the threads that end: at 2 MiB each, the C library keeps them all
    // for the threads that follow rather than unmapping them.
    pthread_attr_t stacks;
    if (pthread_getattr_default_np(&stacks) == 0) {
        if (pthread_attr_setstacksize(&stacks, 2 << 20) == 0) pthread_setattr_default_np(&stacks);
        pthread_attr_destroy(&stacks);
    }
    // fontconfig's start-up and the font list, which every save waits for, come first on this
    // thread alone: the start-up allocates and frees much, and takes about half as long in a
    // process of one thread as on one of several. What fails here fails again in the saves,
    // which report it.
    try {
        fonts::InstalledFamilies();
    } catch (const std::exception&) {
    }
    // The saves run at once on a few threads, each thread with its own templates and
    // filters; their files are synced in the background as they come and renamed into place in
    // the order of the saves, each save's once all of its files are synced. The results are
    // shown in that order once all are published.
    struct Job {
        const TableDescriptor* table;
        const SaveFileType* type;
        std::string file;
        std::string error;
    };
    std::vector<Job> saves;
    for (const TableDescriptor& table : TableDescriptors()) {
        for (const SaveFileType& type : table.FileTypes) {
            std::string file = (fs::path(folder) /
                                (Utf8FromCp1252(table.DefaultFileName) + "." + type.Extension()))
                                   .string();
            saves.push_back(Job{&table, &type, std::move(file), {}});
        }
    }
    OutputBatch batch;
    std::atomic<size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure; // what ended a thread's saves outside a save: ends the run
    auto work = [&] {
        try {
            TTableReports reports;
            for (size_t i; (i = next.fetch_add(1)) < saves.size();) {
                Job& job = saves[i];
                const BatchSave save = batch.BeginSave(i);
                try {
                    Save(reports, *job.table, *job.type, job.file, save);
                    batch.EndSave(save, true);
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
    // Four threads at most: more give no shorter run, only more processor time.
    const size_t count = std::min<size_t>(
        std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4), saves.size());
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
    const std::vector<std::string> published = batch.Publish();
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
    if (command == "--list") {
        Expect(args, 1, "no argument");
        return List(out);
    }
    // The commands below measure fonts: fontconfig starts from a configuration built in memory
    // when that gives the system's fonts, which is quicker than reading the system's files.
    fonts::UsePrivateConfiguration();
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
    } catch (const std::exception& e) {
        Say(err, e.what());
        status = kExitRunFailed;
    }
    // What could not be written to the standard output fails the run as well.
    out.flush();
    if (!out) {
        const auto* descriptor = dynamic_cast<const OutputDescriptor*>(out.rdbuf());
        const int error = descriptor && descriptor->Error() ? descriptor->Error() : EIO;
        Say(err, std::string("Cannot write the standard output. ") + std::strerror(error));
        return kExitRunFailed;
    }
    return status;
}

} // namespace tracinor
