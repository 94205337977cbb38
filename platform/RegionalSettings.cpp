#include "platform/RegionalSettings.h"

#include "platform/CodePages.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace tracinor {

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The first of the variables that is set and not empty, as POSIX chooses a category's locale.
std::string LocaleNameOf(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        std::string value = EnvironmentValue(variable);
        if (!value.empty()) return value;
    }
    return "";
}

// The C locale, whatever its code set, holds no regional preference of its user.
bool IsPlainC(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 ||
           name.rfind("C@", 0) == 0;
}

class Locale {
public:
    Locale(int categoryMask, const std::string& name)
        : handle_(::newlocale(categoryMask | LC_CTYPE_MASK, name.c_str(), locale_t(0))) {}
    ~Locale() {
        if (handle_) ::freelocale(handle_);
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
    explicit operator bool() const { return handle_ != locale_t(0); }

    // An item in Windows-1252; nullopt when it cannot be converted from the locale's code set.
    std::optional<std::string> Item(nl_item item) const {
        const char* text = ::nl_langinfo_l(item, handle_);
        const char* codeset = ::nl_langinfo_l(CODESET, handle_);
        if (!text) return std::nullopt;
        if (std::strcmp(codeset, "UTF-8") == 0) return Cp1252FromUtf8(text);
        std::optional<std::string> utf8 = ToUtf8(text, codeset);
        if (!utf8) return std::nullopt;
        return Cp1252FromUtf8(*utf8);
    }

private:
    static std::optional<std::string> ToUtf8(const std::string& text, const char* codeset) {
        iconv_t cd = ::iconv_open("UTF-8", codeset);
        if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        std::vector<char> buffer(text.size() * 4 + 8);
        char* in = const_cast<char*>(text.data()); // iconv does not write through it
        size_t inLeft = text.size();
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        const bool ok = ::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
        ::iconv_close(cd);
        if (!ok) return std::nullopt;
        return std::string(buffer.data(), buffer.size() - outLeft);
    }

    locale_t handle_;
};

void ReadNumbers(const std::string& name, RegionalSettings& settings) {
    if (IsPlainC(name)) return;
    const Locale locale(LC_NUMERIC_MASK, name);
    if (!locale) return;
    const auto decimal = locale.Item(RADIXCHAR);
    const auto thousands = locale.Item(THOUSEP);
    if (!decimal || decimal->empty() || !thousands) return;
    settings.decimalSeparator = *decimal;
    settings.thousandSeparator = *thousands;
}

void ReadTimes(const std::string& name, RegionalSettings& settings) {
    if (IsPlainC(name)) return;
    const Locale locale(LC_TIME_MASK, name);
    if (!locale) return;
    const auto date = locale.Item(D_FMT);
    const auto time = locale.Item(T_FMT);
    if (!date || date->empty() || !time || time->empty()) return;
    settings.shortDateFormat = *date;
    settings.longTimeFormat = *time;
}

void AppendNumber(std::string& out, int value, int width, char pad) {
    std::string digits;
    const bool negative = value < 0;
    unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : value;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits.insert(digits.begin(), '-');
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), pad);
    out += digits;
}

constexpr const char* kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

// strftime without the process locale, so that digits and names never change with it.
// Handled: %d %e %m %Y %y %C %H %I %M %S %p %j and the compounds %D %F %T %R %r, %n %t %%;
// %a %A %b %B %h give English names; the E and O modifiers are ignored. Any other conversion
// is copied as it stands.
void Format(std::string& out, const std::string& pattern, const std::tm& when) {
    const int year = when.tm_year + 1900;
    const int hour12 = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
    const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    const int day = when.tm_wday >= 0 && when.tm_wday < 7 ? when.tm_wday : 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        const size_t start = i;
        char c = pattern[++i];
        if ((c == 'E' || c == 'O') && i + 1 < pattern.size()) c = pattern[++i];
        switch (c) {
        case 'd':
            AppendNumber(out, when.tm_mday, 2, '0');
            break;
        case 'e':
            AppendNumber(out, when.tm_mday, 2, ' ');
            break;
        case 'm':
            AppendNumber(out, when.tm_mon + 1, 2, '0');
            break;
        case 'Y':
            AppendNumber(out, year, 1, '0');
            break;
        case 'y':
            AppendNumber(out, ((year % 100) + 100) % 100, 2, '0');
            break;
        case 'C':
            AppendNumber(out, year / 100, 2, '0');
            break;
        case 'H':
            AppendNumber(out, when.tm_hour, 2, '0');
            break;
        case 'I':
            AppendNumber(out, hour12, 2, '0');
            break;
        case 'M':
            AppendNumber(out, when.tm_min, 2, '0');
            break;
        case 'S':
            AppendNumber(out, when.tm_sec, 2, '0');
            break;
        case 'j':
            AppendNumber(out, when.tm_yday + 1, 3, '0');
            break;
        case 'p':
            out += when.tm_hour < 12 ? "AM" : "PM";
            break;
        case 'D':
            Format(out, "%m/%d/%y", when);
            break;
        case 'F':
            Format(out, "%Y-%m-%d", when);
            break;
        case 'T':
            Format(out, "%H:%M:%S", when);
            break;
        case 'R':
            Format(out, "%H:%M", when);
            break;
        case 'r':
            Format(out, "%I:%M:%S %p", when);
            break;
        case 'a':
            out.append(kDays[day], 3);
            break;
        case 'A':
            out += kDays[day];
            break;
        case 'b':
        case 'h':
            out.append(kMonths[month], 3);
            break;
        case 'B':
            out += kMonths[month];
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '%':
            out += '%';
            break;
        default:
            out.append(pattern, start, i - start + 1);
            break;
        }
    }
}

std::optional<RegionalSettings>& CurrentStorage() {
    static std::optional<RegionalSettings> current;
    return current;
}

} // namespace

RegionalSettings RegionalSettings::Default() {
    return RegionalSettings();
}

RegionalSettings RegionalSettings::French() {
    RegionalSettings settings;
    settings.decimalSeparator = ",";
    settings.thousandSeparator = " ";
    settings.shortDateFormat = "%d/%m/%Y";
    settings.longTimeFormat = "%H:%M:%S";
    return settings;
}

RegionalSettings RegionalSettings::FromEnvironment() {
    RegionalSettings settings;
    ReadNumbers(LocaleNameOf("LC_NUMERIC"), settings);
    ReadTimes(LocaleNameOf("LC_TIME"), settings);
    return settings;
}

RegionalSettings RegionalSettings::FromLocaleName(const std::string& name) {
    RegionalSettings settings;
    ReadNumbers(name, settings);
    ReadTimes(name, settings);
    return settings;
}

const RegionalSettings& RegionalSettings::Current() {
    std::optional<RegionalSettings>& current = CurrentStorage();
    if (!current) current = FromEnvironment();
    return *current;
}

void RegionalSettings::SetCurrent(const RegionalSettings& settings) {
    CurrentStorage() = settings;
}

std::string RegionalSettings::FormatShortDate(const std::tm& when) const {
    std::string out;
    Format(out, shortDateFormat, when);
    return out;
}

std::string RegionalSettings::FormatLongTime(const std::tm& when) const {
    std::string out;
    Format(out, longTimeFormat, when);
    return out;
}

} // namespace tracinor
