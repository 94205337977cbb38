// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sheet/XlsxFilter.h"

#include <linux/magic.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>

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

// The library formats the sheet's numbers (column widths, page margins) with the C library, in
// the locale of the thread that writes: the window's toolkit sets the process's from the user's,
// whose decimal comma no reader takes there. The workbook is written in the C locale, set for
// its thread alone, which has its own back however the writing ends.
class CLocaleOfThread {
public:
    CLocaleOfThread() {
        // The C locale's object is the C library's own: making it allocates nothing.
        static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (cLocale == locale_t(0))
            throw Error("Cannot start the workbook. " + SystemMessage(errno));
        previous_ = ::uselocale(cLocale);
    }
    ~CLocaleOfThread() { ::uselocale(previous_); }
    CLocaleOfThread(const CLocaleOfThread&) = delete;
    CLocaleOfThread& operator=(const CLocaleOfThread&) = delete;

private:
    locale_t previous_;
};

// The library writes its package into a file of memory, which it opens by name.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("tracinor-xlsx", MFD_CLOEXEC)) {
        if (fd_ < 0)
            throw Error(std::string("Cannot make the workbook in memory. ") + SystemMessage(errno));
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    std::string Bytes() const { return ReadWhole(fd_); }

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

// How the helper's writing ended, in a page it shares with the program.
struct Outcome {
    int setUp = 0;      // an errno value: the helper could not start the library
    lxw_error failure;  // the first call that failed, before the package
    int stage = 0;      // its index in kStages
    lxw_error closed;   // the package's writing
    int closeError = 0; // the system's reason then
};
constexpr const char* kStages[] = {"",       "title", "column headers", "cells", "column widths",
                                   "footer", "sheet", "properties"};

// The texts of a workbook, as the library takes them.
struct WorkbookTexts {
    std::string title, creator, name, footer;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    std::vector<double> widths;
};

// The library's lines on standard error go nowhere: the program says what failed, in one line.
ssize_t Discard(void*, const char*, size_t size) {
    return static_cast<ssize_t>(size);
}

// Writes the workbook into `path` with the library, its temporary files in `folder`; in the
// helper process, which calls the library alone.
void WriteWorkbook(const WorkbookTexts& texts, std::time_t created, const char* path,
                   const char* folder, Outcome& outcome) {
    FILE* quiet =
        ::fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, Discard, nullptr, nullptr});
    if (!quiet) {
        outcome.setUp = errno ? errno : ENOMEM;
        return;
    }
    stderr = quiet;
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

// The library does not check every allocation it makes: where memory runs out it may end its
// process by a fault. It runs in a helper process of its own, forked for each writing, which
// writes the package into the file of memory the program reads; a helper that ends by a signal
// is memory that ran out, and the program goes on. The helper makes its files in `folder`
// alone, and ends with the program.
Outcome WriteInHelper(const WorkbookTexts& texts, std::time_t created, const std::string& path,
                      const std::string& folder) {
    void* page =
        ::mmap(nullptr, sizeof(Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) throw std::bad_alloc();
    auto* outcome = new (page) Outcome{};
    const pid_t parent = ::getpid();
    pid_t helper;
    {
        // The helper is listed before it can make a file: a signal's handler then ends it
        // before it removes its folder.
        const ListedNamesChanging changing;
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        helper = ::fork();
        if (helper == 0) {
            DefaultSignalsInHelper();
            sigset_t none;
            sigemptyset(&none);
            pthread_sigmask(SIG_SETMASK, &none, nullptr);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() == parent)
                WriteWorkbook(texts, created, path.c_str(), folder.c_str(), *outcome);
            ::_exit(0);
        }
        const int forkError = errno;
        if (helper > 0) ListHelperProcess(helper);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (helper < 0) {
            ::munmap(page, sizeof(Outcome));
            if (forkError == ENOMEM) throw std::bad_alloc();
            throw Error("Cannot start the workbook. " + SystemMessage(forkError));
        }
    }
    // Its end is waited for while it stays listed, then it is reaped.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(helper), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    UnlistHelperProcess();
    int status = 0;
    while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    const Outcome result = *outcome;
    ::munmap(page, sizeof(Outcome));
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0))
        throw std::bad_alloc();
    return result;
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
        const Outcome outcome = WriteInHelper(texts, created, file.Path(), folder.Path());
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
    const CLocaleOfThread numbers;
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

TRpXLSXExcelFilter::TRpXLSXExcelFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpXLSXFilter", FactoryOf<TRpXLSXFilter>()) {}

} // namespace tracinor
