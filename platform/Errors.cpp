// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"

#include <cstring>
#include <string_view>

#include <langinfo.h>
#include <locale.h>

namespace tracinor {

std::string SystemMessage(int error) {
    // The C locale's object is the C library's own: making it allocates nothing.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (cLocale == locale_t(0)) return "Error " + std::to_string(error);
    return ::strerror_l(error, cLocale);
}

namespace {

// A locale of `base`'s categories but its messages, which are those of the locale `name`
// ("" for the user's, from the environment); null when there is none.
locale_t WithMessagesOf(const char* name, locale_t base) {
    const locale_t copy = ::duplocale(base);
    if (copy == locale_t(0)) return copy;
    const locale_t made = ::newlocale(LC_MESSAGES_MASK, name, copy);
    if (made == locale_t(0)) ::freelocale(copy);
    return made;
}

bool IsFrench(locale_t messages) {
    return std::string_view(::nl_langinfo_l(_NL_LOCALE_NAME(LC_MESSAGES), messages))
        .starts_with("fr");
}

} // namespace

std::string FrenchSystemMessage(int error) {
    static const locale_t french = [] {
        // The messages in UTF-8, whatever the user's character set.
        const locale_t utf8 = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
        if (utf8 == locale_t(0)) return utf8;
        locale_t chosen = WithMessagesOf("", utf8);
        if (chosen == locale_t(0) || !IsFrench(chosen)) {
            if (const locale_t france = WithMessagesOf("fr_FR.UTF-8", utf8);
                france != locale_t(0)) {
                if (chosen != locale_t(0)) ::freelocale(chosen);
                chosen = france;
            }
        }
        if (chosen == locale_t(0)) return utf8;
        ::freelocale(utf8);
        return chosen;
    }();
    if (french == locale_t(0)) return SystemMessage(error);
    return ::strerror_l(error, french);
}

namespace {

std::string FileErrorText(FileFault fault, const std::string& path, int systemError) {
    switch (fault) {
    case FileFault::Create:
        return "Cannot create file \"" + path + "\". " + SystemMessage(systemError);
    case FileFault::CreateNotRegular:
        return "Cannot create file \"" + path + "\". Not a regular file";
    case FileFault::TemporaryInFolder:
        return "Cannot create a temporary file in the folder \"" + path + "\". " +
               SystemMessage(systemError);
    case FileFault::Write:
        return "Cannot write file \"" + path + "\". " + SystemMessage(systemError);
    case FileFault::Other:
        break;
    }
    return path;
}

} // namespace

FileError::FileError(FileFault fault, const std::string& path, int systemError)
    : Error(FileErrorText(fault, path, systemError)), fault_(fault), path_(path),
      systemError_(systemError) {}

} // namespace tracinor
