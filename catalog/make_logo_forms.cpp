// SPDX-License-Identifier: GPL-3.0-or-later
// make_logo_forms FILE: writes the forms the saves make of the templates' logo, by name (the PDF
// samples, the XML bitmap, the HTML page's JPEG: see SeedLogoForms), made by saving every table
// as PDF, XML and HTML into a folder of its own, which it then removes. Run it when the logo,
// its place in a template or the making of a form changes, and commit the file as
// resources/RpImage4.forms; a test checks that the committed file is what it writes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "catalog/SaveFormats.h"
#include "catalog/TableCatalog.h"
#include "catalog/TableReports.h"
#include "reports/Impressions.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace tracinor;
    if (argc != 2) {
        std::cerr << "usage: make_logo_forms FILE\n";
        return 2;
    }
    char pattern[] = "/tmp/tracinor-logo-forms-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("make_logo_forms: cannot make a folder");
        return 1;
    }
    const fs::path folder = pattern;
    try {
        TTableReports reports;
        for (const TableDescriptor& table : TableDescriptors())
            for (const SaveFileType& type : table.FileTypes)
                if (type.Extension() == "pdf" || type.Extension() == "xml" ||
                    type.Extension() == "htm") {
                    const auto filter =
                        type.Create((folder / ("save." + type.Extension())).string());
                    reports.Export(table.Number, *filter);
                }
    } catch (const std::exception& e) {
        fs::remove_all(folder);
        std::cerr << "make_logo_forms: " << e.what() << '\n';
        return 1;
    }
    fs::remove_all(folder);
    std::ofstream out(argv[1], std::ios::binary);
    for (const auto& [name, form] : LogoPicture().Forms()) {
        out << name << '\n' << form->size() << '\n';
        out.write(reinterpret_cast<const char*>(form->data()),
                  static_cast<std::streamsize>(form->size()));
        out << '\n';
    }
    out.close();
    if (!out) {
        std::cerr << "make_logo_forms: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
