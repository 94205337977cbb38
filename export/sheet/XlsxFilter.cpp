// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sheet/XlsxFilter.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <string_view>

#include <xlsxwriter.h>

#include "export/sheet/XlsxPackage.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/files/TemporaryFiles.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

// The paper code of A4 in the sheet's page set-up.
constexpr uint8_t kPaperA4 = 9;
// The most a page header or footer may hold, in bytes.
constexpr size_t kFooterLimit = 255;
// The most characters a sheet name may have.
constexpr size_t kSheetNameLimit = 31;

// The library keeps state of the process (its temporary files' names, the time it formats), and
// its helper is listed alone: one workbook is written at a time.
std::mutex gWorkbookMutex;

// The number of characters of UTF-8 text.
size_t Characters(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A grid cell of blanks only is an empty cell.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// The bytes of a file descriptor's file, from its start.
std::string ReadWhole(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw Error(std::string("Cannot read the workbook. ") + SystemMessage(errno));
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw Error(std::string("Cannot read the workbook. ") +
                        SystemMessage(n < 0 ? errno : EIO));
        done += static_cast<size_t>(n);
    }
    return bytes;
}

// The footer: each line centred, "&" doubled as the footer's codes want it; the lines that do
// not fit into the footer's length are left out.
std::string FooterOf(const std::vector<std::string>& utf8Lines) {
    std::string footer;
    for (const std::string& line : utf8Lines) {
        std::string escaped;
        for (char c : line) {
            if (c == '&') escaped += '&';
            if (c != '\n' && c != '\r') escaped += c;
        }
        const std::string next = footer.empty() ? "&C" + escaped : footer + "\n" + escaped;
        if (next.size() > kFooterLimit) break;
        footer = next;
    }
    return footer;
}

// Raises the library's reason for a failed call: for a call that the system refused (a file of
// the library's that it could not create, write or pack), the system's reason ("File too
// large", "Too many open files"); memory that ran out, as std::bad_alloc.
void Check(lxw_error error, const char* what, int systemError = 0) {
    if (error == LXW_NO_ERROR) return;
    const bool systemCall = error == LXW_ERROR_ZIP_FILE_OPERATION ||
                            error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE ||
                            error == LXW_ERROR_CREATING_TMPFILE ||
                            error == LXW_ERROR_CREATING_XLSX_FILE;
    if (error == LXW_ERROR_MEMORY_MALLOC_FAILED || (systemCall && systemError == ENOMEM))
        throw std::bad_alloc();
    throw Error(std::string("Cannot write the workbook's ") + what + ". " +
                (systemCall && systemError != 0 ? SystemMessage(systemError)
                                                : std::string(lxw_strerror(error))));
}

// A file of memory: the texts the helper reads, the package it writes (the library opens it by
// name, the helper's standard output).
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("tracinor-xlsx", MFD_CLOEXEC)) {
        if (fd_ < 0 && errno == ENOMEM) throw std::bad_alloc();
        if (fd_ < 0)
            throw Error(std::string("Cannot make the workbook in memory. ") + SystemMessage(errno));
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int Descriptor() const { return fd_; }
    std::string Bytes() const { return ReadWhole(fd_); }
    void Write(const std::string& bytes) const {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n =
                ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == ENOMEM) throw std::bad_alloc();
            if (n <= 0)
                throw Error(std::string("Cannot make the workbook in memory. ") +
                            SystemMessage(n < 0 ? errno : EIO));
            done += static_cast<size_t>(n);
        }
    }

private:
    int fd_;
};

// A folder of memory for the library's temporary files (it writes each part of the package
// into one and reads it back before it packs it): $XDG_RUNTIME_DIR, else /dev/shm, where it is a
// memory file system the process may write in that no other user may remove files from; none
// when TMPDIR names the folder to use, or when no such folder is there.
const char* MemoryFolder() {
    static const std::string folder = [] {
        if (std::getenv("TMPDIR")) return std::string();
        for (const char* candidate :
             std::initializer_list<const char*>{std::getenv("XDG_RUNTIME_DIR"), "/dev/shm"}) {
            if (!candidate || candidate[0] != '/') continue;
            struct statfs system;
            struct stat info;
            if (::statfs(candidate, &system) != 0 || system.f_type != TMPFS_MAGIC) continue;
            if (::stat(candidate, &info) != 0 || !S_ISDIR(info.st_mode)) continue;
            const bool ownAlone =
                info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
            if (!ownAlone && (info.st_mode & S_ISVTX) == 0) continue;
            if (::access(candidate, W_OK | X_OK) != 0) continue;
            return std::string(candidate);
        }
        return std::string();
    }();
    return folder.empty() ? nullptr : folder.c_str();
}

// The folder of temporary files where the library would put them: TMPDIR when it names one,
// else /tmp.
std::string DefaultTemporaryFolder() {
    const char* named = std::getenv("TMPDIR");
    return named && named[0] == '/' ? std::string(named) : std::string("/tmp");
}

// A private folder of one writing of the workbook, in `parent`, for the library's temporary
// files: no other user may see or take their names; it goes with the files in it once the
// writing ends, and on a signal (platform/files/TemporaryFiles.h).
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& parent) : folder_(CreateTemporaryFolder(parent)) {
        if (folder_.error == ENOMEM) throw std::bad_alloc();
        if (folder_.error)
            throw Error("Cannot create a temporary folder in \"" + parent + "\". " +
                        SystemMessage(folder_.error));
    }
    ~PrivateFolder() { RemoveTemporaryFolder(folder_); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return folder_.path; }

private:
    CreatedTemporaryFolder folder_;
};

// How the helper's writing ended, as it tells the program.
struct Outcome {
    int setUp = 0;                    // an errno value: the helper could not start the library
    lxw_error failure = LXW_NO_ERROR; // the first call that failed, before the package
    int stage = 0;                    // its index in kStages
    lxw_error closed = LXW_NO_ERROR;  // the writing of the package
    int closeError = 0;               // the system's reason then
};
constexpr const char* kStages[] = {"",       "title", "column headers", "cells", "column widths",
                                   "footer", "sheet", "properties",     "filter"};

// The texts of a workbook, as the library takes them.
struct WorkbookTexts {
    std::string title, creator, name, footer;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    std::vector<double> widths;
};

// Writes the workbook into `path` with the library, its temporary files in `folder`; in the
// helper program, whose standard error goes nowhere.
void WriteWorkbook(const WorkbookTexts& texts, std::time_t created, const char* path,
                   const char* folder, Outcome& outcome) {
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(folder);
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(path, &options);
    if (!workbook) {
        outcome.setUp = errno ? errno : ENOMEM;
        return;
    }
    auto note = [&](lxw_error error, int stage) {
        if (error != LXW_NO_ERROR && outcome.failure == LXW_NO_ERROR) {
            outcome.failure = error;
            outcome.stage = stage;
        }
    };
    if (lxw_worksheet* worksheet = workbook_add_worksheet(workbook, texts.name.c_str())) {
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        lxw_format* heading = workbook_add_format(workbook);
        format_set_bold(heading);
        format_set_font_size(heading, 14);

        if (!IsBlank(texts.title))
            note(worksheet_write_string(worksheet, 0, 0, texts.title.c_str(), heading), 1);
        for (size_t c = 0; c < texts.headers.size(); ++c)
            if (!IsBlank(texts.headers[c]))
                note(worksheet_write_string(worksheet, 1, static_cast<lxw_col_t>(c),
                                            texts.headers[c].c_str(), bold),
                     2);
        for (size_t r = 0; r < texts.rows.size(); ++r)
            for (size_t c = 0; c < texts.rows[r].size(); ++c)
                if (!IsBlank(texts.rows[r][c]))
                    note(worksheet_write_string(worksheet, static_cast<lxw_row_t>(r + 2),
                                                static_cast<lxw_col_t>(c), texts.rows[r][c].c_str(),
                                                nullptr),
                         3);
        for (size_t c = 0; c < texts.widths.size(); ++c)
            note(worksheet_set_column(worksheet, static_cast<lxw_col_t>(c),
                                      static_cast<lxw_col_t>(c), texts.widths[c], nullptr),
                 4);
        // The header row and the rows under it are the sheet's table, which a spreadsheet
        // sorts and filters under its headers; the title above stays out of it.
        if (!texts.widths.empty())
            note(worksheet_autofilter(worksheet, 1, 0,
                                      static_cast<lxw_row_t>(texts.rows.size() + 1),
                                      static_cast<lxw_col_t>(texts.widths.size() - 1)),
                 8);
        worksheet_freeze_panes(worksheet, 2, 0);
        worksheet_set_paper(worksheet, kPaperA4);
        worksheet_fit_to_pages(worksheet, 1, 0);
        if (!texts.footer.empty()) note(worksheet_set_footer(worksheet, texts.footer.c_str()), 5);
    } else {
        note(LXW_ERROR_MEMORY_MALLOC_FAILED, 6);
    }
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(texts.title.c_str());
    properties.author = const_cast<char*>(texts.creator.c_str());
    properties.created = created;
    note(workbook_set_properties(workbook, &properties), 7);
    // Closing writes the package and frees the workbook, whatever went wrong before.
    errno = 0;
    outcome.closed = workbook_close(workbook);
    outcome.closeError = errno;
}

// The texts of a workbook as the program hands them to the helper on its standard input, and
// the helper's outcome on its standard output: numbers and lengths in the machine's own order,
// each text its length then its bytes.
class Packer {
public:
    template <typename T> void Number(T value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Text(const std::string& text) {
        Number<uint64_t>(text.size());
        bytes_ += text;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class Unpacker {
public:
    explicit Unpacker(std::string_view bytes) : bytes_(bytes) {}
    template <typename T> T Number() {
        T value{};
        if (bytes_.size() - at_ < sizeof value) {
            whole_ = false;
            return value;
        }
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::string Text() {
        const auto length = Number<uint64_t>();
        if (!whole_ || bytes_.size() - at_ < length) {
            whole_ = false;
            return {};
        }
        std::string text(bytes_.substr(at_, length));
        at_ += length;
        return text;
    }
    bool Whole() const { return whole_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool whole_ = true;
};

std::string Packed(const WorkbookTexts& texts, std::time_t created, const std::string& folder) {
    Packer packer;
    packer.Text(folder);
    packer.Number<int64_t>(created);
    for (const std::string* text : {&texts.title, &texts.creator, &texts.name, &texts.footer})
        packer.Text(*text);
    packer.Number<uint64_t>(texts.headers.size());
    for (const std::string& header : texts.headers)
        packer.Text(header);
    packer.Number<uint64_t>(texts.rows.size());
    for (const auto& row : texts.rows) {
        packer.Number<uint64_t>(row.size());
        for (const std::string& cell : row)
            packer.Text(cell);
    }
    packer.Number<uint64_t>(texts.widths.size());
    for (double width : texts.widths)
        packer.Number<double>(width);
    return packer.Bytes();
}

// The helper program that writes the workbook: beside the programs, in libexec/tracinor.
const std::string& HelperPath() {
    static const std::string path = [] {
        std::string self(4096, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
        self.resize(length > 0 ? static_cast<size_t>(length) : 0);
        const size_t slash = self.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
        return folder + "/../libexec/tracinor/tracinor-workbook";
    }();
    return path;
}

// The exit statuses of the helper.
constexpr int kHelperWritten = 0;
constexpr int kHelperFailed = 3;   // its outcome on its standard output
constexpr int kHelperBadInput = 4; // what it was given is not whole

// The library does not check every allocation it makes: where memory runs out it may end its
// process by a fault. It runs in a helper program of its own, started for each writing, which
// reads the texts on its standard input and writes the package, or its outcome, into the file
// of memory on its standard output; a helper that ends by a signal, or cannot be loaded, is
// memory that ran out (unless a request to end was sent to it alone), and the program goes on.
// The helper makes its files in `folder` alone; a signal's handler ends it before it removes
// the folder, and it ends with the program.
Outcome WriteInHelper(const WorkbookTexts& texts, std::time_t created, const MemoryFile& package,
                      const std::string& folder) {
    const MemoryFile input;
    input.Write(Packed(texts, created, folder));
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) throw std::bad_alloc();
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        throw std::bad_alloc();
    }
    sigset_t none, handled;
    sigemptyset(&none);
    sigemptyset(&handled);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        sigaddset(&handled, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &handled);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    int failed = posix_spawn_file_actions_adddup2(&actions, input.Descriptor(), STDIN_FILENO);
    if (!failed)
        failed = posix_spawn_file_actions_adddup2(&actions, package.Descriptor(), STDOUT_FILENO);
    // The library's own lines on its standard error go nowhere: the program says what failed,
    // in one line, with the system's reason.
    if (!failed)
        failed =
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t helper = -1;
    if (!failed) {
        const std::string& path = HelperPath();
        char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
        // Listed as it starts: a signal's handler that begins meanwhile waits for the listing.
        const ListedNamesChanging changing;
        failed = posix_spawn(&helper, path.c_str(), &actions, &attributes, arguments, environ);
        if (!failed) ListHelperProcess(helper);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed == ENOMEM) throw std::bad_alloc();
    if (failed) throw Error("Cannot start the workbook's helper. " + SystemMessage(failed));
    // Its end is waited for while it stays listed, then it is reaped.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(helper), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    UnlistHelperProcess();
    int status = 0;
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kHelperWritten) return Outcome{};
    if (WIFEXITED(status) && WEXITSTATUS(status) == kHelperFailed) {
        const std::string told = package.Bytes();
        Unpacker unpacker(told);
        Outcome outcome;
        outcome.setUp = unpacker.Number<int>();
        outcome.failure = static_cast<lxw_error>(unpacker.Number<int>());
        outcome.stage = unpacker.Number<int>();
        outcome.closed = static_cast<lxw_error>(unpacker.Number<int>());
        outcome.closeError = unpacker.Number<int>();
        if (unpacker.Whole() && outcome.stage >= 0 &&
            static_cast<size_t>(outcome.stage) < std::size(kStages))
            return outcome;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kHelperBadInput)
        throw Error("The workbook's helper was not given the whole workbook");
    // Ended by a request to end, sent to it alone.
    if (WIFSIGNALED(status) &&
        (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGHUP))
        throw Error(std::string("The workbook's helper was ended: ") +
                    ::sigdescr_np(WTERMSIG(status)));
    // A fault, the kernel's end for want of memory (SIGKILL), or a program that could not be
    // loaded (127).
    throw std::bad_alloc();
}

} // namespace

TRpXLSXFilter::TRpXLSXFilter(std::string fileName) : TRpExportFilter(std::move(fileName)) {}

TRpXLSXFilter::~TRpXLSXFilter() = default;

std::string TRpXLSXFilter::GetDescription() const {
    return "Excel 2007 workbook";
}
std::string TRpXLSXFilter::GetExtension() const {
    return "XLSX";
}
std::string TRpXLSXFilter::GetFilterName() const {
    return "Excel 2007 Workbook";
}

bool TRpXLSXFilter::GetWritesPages() const {
    return false;
}

void TRpXLSXFilter::Start(int, int, const TRpFont&) {
    if (!sheet_ && Owner() && Owner()->Sheet) sheet_ = *Owner()->Sheet;
    sink_.OpenFile(FileName(), Output());
    BaseStart();
}

void TRpXLSXFilter::Finish() {
    if (!sheet_) throw Error("No table was given to the workbook of \"" + FileName() + "\"");
    std::string bytes;
    try {
        bytes = Workbook(*sheet_, std::time(nullptr));
    } catch (const FileError&) {
        throw;
    } catch (const Error& e) {
        throw FileError("Cannot write file \"" + FileName() + "\". " + e.what());
    }
    sink_.Write(bytes);
    sink_.Commit();
    BaseFinish();
}

std::string TRpXLSXFilter::SheetName(const std::string& utf8) {
    std::string name;
    size_t characters = 0;
    for (size_t i = 0; i < utf8.size() && characters < kSheetNameLimit;) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        const std::string character = utf8.substr(i, length);
        i += length;
        ++characters;
        if (length == 1 && (byte < 0x20 || byte == 0x7F || std::strchr("[]:*?/\\", byte)))
            name += ' ';
        else
            name += character;
    }
    while (!name.empty() && (name.front() == '\'' || name.front() == ' '))
        name.erase(0, 1);
    while (!name.empty() && (name.back() == '\'' || name.back() == ' '))
        name.pop_back();
    return name.empty() ? "Feuille1" : name;
}

double TRpXLSXFilter::ColumnWidth(const std::vector<std::string>& utf8Texts) {
    size_t longest = 0;
    for (const std::string& text : utf8Texts)
        longest = std::max(longest, Characters(text));
    // A character of the default font is about the width of a digit; the bold headers and the
    // cell margins take about two more.
    return std::max<double>(8.43, static_cast<double>(longest) * 1.1 + 2);
}

std::string TRpXLSXFilter::Workbook(const TRpSheet& sheet, std::time_t created) {
    // The texts as the workbook holds them.
    WorkbookTexts texts;
    texts.title = Utf8FromCp1252(sheet.Title);
    texts.creator = Utf8FromCp1252(sheet.Creator);
    texts.name = SheetName(Utf8FromCp1252(sheet.Name));
    for (const std::string& header : sheet.Headers)
        texts.headers.push_back(Utf8FromCp1252(header));
    for (const std::vector<std::string>& row : sheet.Rows) {
        texts.rows.emplace_back();
        for (const std::string& cell : row)
            texts.rows.back().push_back(Utf8FromCp1252(cell));
    }
    std::vector<std::string> footerLines;
    for (const std::string& line : sheet.FooterLines)
        footerLines.push_back(Utf8FromCp1252(line));
    texts.footer = FooterOf(footerLines);
    size_t columns = texts.headers.size();
    for (const auto& row : texts.rows)
        columns = std::max(columns, row.size());
    for (size_t c = 0; c < columns; ++c) {
        std::vector<std::string> column;
        if (c < texts.headers.size()) column.push_back(texts.headers[c]);
        for (const auto& row : texts.rows)
            if (c < row.size()) column.push_back(row[c]);
        texts.widths.push_back(TRpXLSXFilter::ColumnWidth(column));
    }

    // One writing of the workbook, its temporary files in a private folder of `parent`.
    auto written = [&](const std::string& parent) -> std::string {
        const MemoryFile file;
        const PrivateFolder folder(parent);
        const Outcome outcome = WriteInHelper(texts, created, file, folder.Path());
        if (outcome.setUp == ENOMEM) throw std::bad_alloc();
        if (outcome.setUp)
            throw Error("Cannot start the workbook. " + SystemMessage(outcome.setUp));
        Check(outcome.failure, kStages[outcome.stage]);
        Check(outcome.closed, "package", outcome.closeError);
        std::string bytes = file.Bytes();
        std::string fault;
        ReadXlsxPackage(bytes, fault);
        if (!fault.empty())
            throw Error("The workbook's package is not whole (" + fault +
                        "): its temporary files may have found no space");
        return bytes;
    };

    std::lock_guard<std::mutex> lock(gWorkbookMutex);
    // Written with the library's temporary files in memory where a folder of memory can be had;
    // when that fails (such a folder is often small), again with them in the folder of
    // temporary files.
    if (const char* folder = MemoryFolder()) {
        try {
            return written(folder);
        } catch (const Error&) {
        }
    }
    return written(DefaultTemporaryFolder());
}

int RunWorkbookHelper() {
    // The helper sets no locale: the library formats the sheet's numbers (column widths, page
    // margins) in the C locale, with the full stop every reader takes. It ends with the program
    // that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return kHelperBadInput;
    std::string input;
    try {
        input = ReadWhole(STDIN_FILENO);
    } catch (const Error&) {
        return kHelperBadInput;
    }
    Unpacker unpacker(input);
    const std::string folder = unpacker.Text();
    const auto created = static_cast<std::time_t>(unpacker.Number<int64_t>());
    WorkbookTexts texts;
    for (std::string* text : {&texts.title, &texts.creator, &texts.name, &texts.footer})
        *text = unpacker.Text();
    texts.headers.resize(std::min<uint64_t>(unpacker.Number<uint64_t>(), input.size()));
    for (std::string& header : texts.headers)
        header = unpacker.Text();
    texts.rows.resize(std::min<uint64_t>(unpacker.Number<uint64_t>(), input.size()));
    for (auto& row : texts.rows) {
        row.resize(std::min<uint64_t>(unpacker.Number<uint64_t>(), input.size()));
        for (std::string& cell : row)
            cell = unpacker.Text();
    }
    texts.widths.resize(std::min<uint64_t>(unpacker.Number<uint64_t>(), input.size()));
    for (double& width : texts.widths)
        width = unpacker.Number<double>();
    if (!unpacker.Whole()) return kHelperBadInput;

    Outcome outcome;
    // The package goes into the file of memory on the standard output, which the library opens
    // by name.
    WriteWorkbook(texts, created, "/proc/self/fd/1", folder.c_str(), outcome);
    if (outcome.setUp == 0 && outcome.failure == LXW_NO_ERROR && outcome.closed == LXW_NO_ERROR)
        return kHelperWritten;
    Packer packer;
    for (const int value : {outcome.setUp, static_cast<int>(outcome.failure), outcome.stage,
                            static_cast<int>(outcome.closed), outcome.closeError})
        packer.Number<int>(value);
    if (::ftruncate(STDOUT_FILENO, 0) != 0) return kHelperBadInput;
    const std::string& bytes = packer.Bytes();
    if (::pwrite(STDOUT_FILENO, bytes.data(), bytes.size(), 0) !=
        static_cast<ssize_t>(bytes.size()))
        return kHelperBadInput;
    return kHelperFailed;
}

TRpXLSXExcelFilter::TRpXLSXExcelFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpXLSXFilter", FactoryOf<TRpXLSXFilter>()) {}

} // namespace tracinor
