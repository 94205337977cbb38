#include "cli/ExportCommand.h"

#include <filesystem>

#include "catalog/Catalog.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "report_run/TraceFilter.h"

namespace tracinor {
namespace {

const char* const kUsage =
    "usage: tracinor-export --list\n"
    "       tracinor-export TABLE FORMAT FILE\n"
    "       tracinor-export --all FOLDER\n"
    "       tracinor-export --trace TABLE\n"
    "TABLE: 1 to 4, deflexions, intervalles, indices or dictionnaire\n"
    "FORMAT: csv doc htm pdf rtf txt xls xml (the dictionary: doc htm pdf rtf txt)\n";

struct UsageError {
    std::string text;
};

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

// A file name without an extension gets the format's.
std::string WithExtension(const std::string& file, const SaveFileType& type) {
    std::filesystem::path path(file);
    if (path.has_extension() && path.extension() != ".") return file;
    return file + "." + type.Extension();
}

std::string Formats(const TableDescriptor& table) {
    std::string list;
    for (const SaveFileType& type : table.FileTypes) {
        if (!list.empty()) list += ' ';
        list += type.Extension();
    }
    return list;
}

void Save(TTableReports& reports, const TableDescriptor& table, const SaveFileType& type,
          const std::string& file) {
    auto filter = type.Create(file);
    reports.Export(table.Number, *filter);
}

int List(std::ostream& out) {
    for (const TableDescriptor& table : TableDescriptors())
        out << table.Number << ' ' << table.Key << " \"" << Utf8FromCp1252(table.ReportTitle)
            << "\": " << Formats(table) << '\n';
    return kExitOk;
}

int All(const std::string& folder, std::ostream& out, std::ostream& err) {
    if (!std::filesystem::is_directory(folder)) {
        err << "tracinor-export: \"" << folder << "\" is not a folder\n";
        return kExitUsage;
    }
    int status = kExitOk;
    TTableReports reports;
    for (const TableDescriptor& table : TableDescriptors()) {
        for (const SaveFileType& type : table.FileTypes) {
            std::string file = (std::filesystem::path(folder) /
                                (Utf8FromCp1252(table.DefaultFileName) + "." + type.Extension()))
                                   .string();
            try {
                Save(reports, table, type, file);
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
            const TableDescriptor& table = ParseTable(args[1]);
            TTableReports reports;
            TRpTraceFilter trace(out);
            reports.Export(table.Number, trace);
            return kExitOk;
        }
        if (args.size() == 3 && args[0].rfind("--", 0) != 0) {
            const TableDescriptor& table = ParseTable(args[0]);
            const SaveFileType& type = ParseFormat(table, args[1]);
            std::string file = WithExtension(args[2], type);
            TTableReports reports;
            Save(reports, table, type, file);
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
