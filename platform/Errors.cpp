// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"

#include <cstring>

#include <locale.h>

namespace tracinor {

std::string SystemMessage(int error) {
    // The C locale's object is the C library's own: making it allocates nothing.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (cLocale == locale_t(0)) return "Error " + std::to_string(error);
    return ::strerror_l(error, cLocale);
}

} // namespace tracinor
