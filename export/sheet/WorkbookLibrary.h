// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workbook library, opened the first time a workbook is written rather than when the program
// starts: most runs write none, and the library and those it needs (the zip writer, the crypto
// library) cost every start their loading and relocation. The header still gives the functions'
// types; the program takes the functions themselves from the opened library.
#include <xlsxwriter.h>

namespace tracinor {

// Every function of the library the workbook filter calls.
#define TRACINOR_WORKBOOK_FUNCTIONS(F)                                                             \
    F(workbook_new_opt)                                                                            \
    F(workbook_add_worksheet)                                                                      \
    F(workbook_add_format)                                                                         \
    F(workbook_set_properties)                                                                     \
    F(workbook_close)                                                                              \
    F(format_set_bold)                                                                             \
    F(format_set_font_size)                                                                        \
    F(worksheet_write_string)                                                                      \
    F(worksheet_set_column)                                                                        \
    F(worksheet_freeze_panes)                                                                      \
    F(worksheet_set_paper)                                                                         \
    F(worksheet_fit_to_pages)                                                                      \
    F(worksheet_set_footer)                                                                        \
    F(lxw_strerror)

// The library's functions, each under its own name.
struct TWorkbookLibrary {
#define TRACINOR_WORKBOOK_POINTER(name) decltype(&::name) name = nullptr;
    TRACINOR_WORKBOOK_FUNCTIONS(TRACINOR_WORKBOOK_POINTER)
#undef TRACINOR_WORKBOOK_POINTER
};

// The library's functions, the library opened and every one of them found on the first call of
// the process (of any thread; the others wait for it). Raises Error, on that call and on every
// later one, with the reason when the library cannot be opened or lacks one of them: "Cannot
// start the workbook. The workbook library libxlsxwriter.so.4 cannot be loaded: <the loader's
// reason>".
const TWorkbookLibrary& WorkbookLibrary();

} // namespace tracinor
