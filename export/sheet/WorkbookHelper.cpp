// SPDX-License-Identifier: GPL-3.0-or-later
// tracinor-workbook: the helper program that writes a workbook with libxlsxwriter for the
// workbook filter, which starts it for each workbook (export/sheet/XlsxFilter.cpp); not for
// users.
#include <unistd.h>

#include "export/sheet/XlsxFilter.h"

int main() {
    // Ends at once: nothing of the process is to be flushed or freed.
    ::_exit(tracinor::RunWorkbookHelper());
}
