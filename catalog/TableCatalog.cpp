// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/TableCatalog.h"

#include "platform/Errors.h"

namespace tracinor {

// Keeps the four table descriptors in one static list, built on the first call, and answers page
// and extension lookups from it.
const SaveFileType* TableDescriptor::FindFileType(const std::string& extension) const {
    // Unqualified, the name would find only this one-argument member.
    return tracinor::FindFileType(FileTypes, extension);
}

// TableOfPage indexes by position, so entry N must carry Number N. The literal breaks after \xE9
// because the escape would otherwise swallow the f of "flexions".
const std::vector<TableDescriptor>& TableDescriptors() {
    // clang-format off
    static const std::vector<TableDescriptor> tables = {
        {1, "deflexions", "Les d\xE9""flexions", "Les d\xE9""flexions",
         "TRACINOR_Les d\xE9""flexions", TTemplateKind::FourColumns, TableFileTypes()},
        {2, "intervalles", "Les diff\xE9""rents intervalles", "Les intervalles",
         "TRACINOR_Les intervalles", TTemplateKind::FourColumns, TableFileTypes()},
        {3, "indices", "Les indices", "Les indices",
         "TRACINOR_Les indices", TTemplateKind::FourColumns, TableFileTypes()},
        {4, "dictionnaire", "Le dictionnaire", "Le dictionnaire",
         "TRACINOR_Le dictionnaire", TTemplateKind::Dictionary, DictionaryFileTypes()},
    };
    // clang-format on
    return tables;
}

bool HasTable(int page) {
    return page >= 1 && page <= static_cast<int>(TableDescriptors().size());
}

const TableDescriptor& TableOfPage(int page) {
    if (!HasTable(page)) throw Error("No table on page " + std::to_string(page));
    // Page 4 reads index 3; unchecked, page 0 would wrap to a huge index.
    return TableDescriptors()[static_cast<size_t>(page - 1)];
}

} // namespace tracinor
