// SPDX-License-Identifier: GPL-3.0-or-later
/* A library under the workbook library's name that has none of its functions, for the tests of
 * a workbook library that cannot be used. */
int tracinor_workbook_stub(void) {
    return 0;
}
