#include "cli/ExportCommand.h"

#include <filesystem>
#include <optional>

#include "app/formats/SaveFormats.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "report_run/TraceFilter.h"
#include "reports/RowFeed.h"

namespace tracinor {
namespace {

const char* const kUsage =
    "usage: tracinor-export --list\n"
    "       tracinor-export TABLE FORMAT FILE\n"
    "       tracinor-export --all FOLDER\n"
    "       tracinor-export --trace TABLE\n"
    "TABLE: 1 to 4, deflexions, intervalles, indices or dictionnaire\n"
    "FORMAT: csv doc htm pdf rtf txt xls xml (the dictionary: doc htm pdf rtf txt)\n";

const char* const kTableNames[] = {"deflexions", "intervalles", "indices", "dictionnaire"};

struct UsageError {
    std::string text;
};

int ParseTable(const std::string& arg) {
    for (int page = 1; page <= 4; ++page)
        if (arg == std::to_string(page) || arg == kTableNames[page - 1]) return page;
    throw UsageError{"unknown table \"" + arg +
                     "\" (use 1 to 4, deflexions, intervalles, "
                     "indices or dictionnaire)"};
}

const SaveFileType& ParseFormat(int page, const std::string& arg) {
    const SaveFileType* type = FindSaveFileType(page, arg);
    if (!type) {
        bool known = FindSaveFileType(1, arg) != nullptr;
        throw UsageError{known ? "table " + std::string(kTableNames[page - 1]) +
                                     " cannot be saved as " + arg
                               : "unknown format \"" + arg + "\""};
    }
    if (!type->Available()) throw UsageError{arg + ": " + kFormatNotAvailable};
    return *type;
}

// A file name without an extension gets the format's.
std::string WithExtension(const std::string& file, const SaveFileType& type) {
    std::filesystem::path path(file);
    if (path.has_extension() && path.extension() != ".") return file;
    return file + "." + type.Extension();
}

std::string Formats(int page) {
    std::string list, missing;
    for (const SaveFileType& type : SaveFileTypes(page)) {
        std::string& into = type.Available() ? list : missing;
        if (!into.empty()) into += ' ';
        into += type.Extension();
    }
    if (!missing.empty()) {
        if (!list.empty()) list += ' ';
        list.append("[").append(kFormatNotAvailable).append(": ").append(missing).append("]");
    }
    return list;
}

void Save(TTableReports& reports, int page, const SaveFileType& type, const std::string& file) {
    auto filter = type.Create(file);
    reports.Export(page, *filter);
}

int List(std::ostream& out) {
    for (int page = 1; page <= 4; ++page)
        out << page << ' ' << kTableNames[page - 1] << " \""
            << Utf8FromCp1252(page <= 3 ? ReportTitleOfPage(page) : "Le dictionnaire")
            << "\": " << Formats(page) << '\n';
    return kExitOk;
}

int All(const std::string& folder, std::ostream& out, std::ostream& err) {
    if (!std::filesystem::is_directory(folder)) {
        err << "tracinor-export: \"" << folder << "\" is not a folder\n";
        return kExitUsage;
    }
    int status = kExitOk;
    TTableReports reports;
    for (int page = 1; page <= 4; ++page) {
        for (const SaveFileType& type : SaveFileTypes(page)) {
            std::string file = (std::filesystem::path(folder) /
                                (Utf8FromCp1252(DefaultFileName(page)) + "." + type.Extension()))
                                   .string();
            if (!type.Available()) {
                err << "tracinor-export: skipped " << file << ": " << kFormatNotAvailable << '\n';
                continue;
            }
            try {
                Save(reports, page, type, file);
                out << file << '\n';
            } catch (const std::exception& e) {
                err << "tracinor-export: " << file << ": " << Utf8FromCp1252(e.what()) << '\n';
                status = kExitRunFailed;
            }
        }
    }
    return status;
}

} // namespace

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.size() == 1 && args[0] == "--list") return List(out);
        if (args.size() == 2 && args[0] == "--all") return All(args[1], out, err);
        if (args.size() == 2 && args[0] == "--trace") {
            int page = ParseTable(args[1]);
            TTableReports reports;
            TRpTraceFilter trace(out);
            reports.Export(page, trace);
            return kExitOk;
        }
        if (args.size() == 3 && args[0].rfind("--", 0) != 0) {
            int page = ParseTable(args[0]);
            const SaveFileType& type = ParseFormat(page, args[1]);
            std::string file = WithExtension(args[2], type);
            TTableReports reports;
            Save(reports, page, type, file);
            out << file << '\n';
            return kExitOk;
        }
        err << kUsage;
        return kExitUsage;
    } catch (const UsageError& e) {
        err << "tracinor-export: " << e.text << '\n';
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "tracinor-export: " << Utf8FromCp1252(e.what()) << '\n';
        return kExitRunFailed;
    }
}

} // namespace tracinor
