// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegionalSettings.h"

#include "platform/CodePages.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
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
    // A locale that could not be made for want of memory is raised: the defaults in its place
    // would change the saved numbers unseen.
    Locale(int categoryMask, const std::string& name)
        : handle_(::newlocale(categoryMask | LC_CTYPE_MASK, name.c_str(), locale_t(0))) {
        if (handle_ == locale_t(0) && errno == ENOMEM) throw std::bad_alloc();
    }
    ~Locale() {
        if (handle_) ::freelocale(handle_);
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
    explicit operator bool() const { return handle_ != locale_t(0); }

    // An item in UTF-8; nullopt when it cannot be converted from the locale's code set.
    std::optional<std::string> Utf8Item(nl_item item) const {
        const char* text = ::nl_langinfo_l(item, handle_);
        const char* codeset = ::nl_langinfo_l(CODESET, handle_);
        if (!text) return std::nullopt;
        if (std::strcmp(codeset, "UTF-8") == 0) return std::string(text);
        return ToUtf8(text, codeset);
    }

    // An item in Windows-1252 (a character it lacks as "?"); nullopt as Utf8Item.
    std::optional<std::string> Item(nl_item item) const {
        std::optional<std::string> utf8 = Utf8Item(item);
        if (!utf8) return std::nullopt;
        return Cp1252FromUtf8(*utf8);
    }

private:
    static std::optional<std::string> ToUtf8(const std::string& text, const char* codeset) {
        iconv_t cd = ::iconv_open("UTF-8", codeset);
        if (cd == reinterpret_cast<iconv_t>(-1) && errno == ENOMEM) throw std::bad_alloc();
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

// Whether UTF-8 text has every character in Windows-1252, or a near one (the narrow no-break
// space as the no-break space): its conversion adds no "?".
bool InCp1252(const std::string& utf8) {
    const std::string converted = Cp1252FromUtf8(utf8);
    return std::count(converted.begin(), converted.end(), '?') ==
           std::count(utf8.begin(), utf8.end(), '?');
}

// The nearest form a date pattern the saves cannot write takes (characters Windows-1252 lacks,
// as the Pashto locale's letters around its fields): its day, month and year, in its order,
// as digits with full stops between them ("%Y.%m.%d"); day, month, year when it names none.
std::string NumericDatePattern(const std::string& pattern) {
    struct Field {
        const char* conversions; // the conversions of the field, after % and an E or O
        const char* numeric;
        size_t at;
    };
    Field fields[] = {{"de", "%d", std::string::npos},
                      {"mbBh", "%m", std::string::npos},
                      {"YyCG", "%Y", std::string::npos}};
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        size_t c = i + 1;
        if (pattern[c] == 'E' || pattern[c] == 'O') ++c;
        if (c >= pattern.size()) break;
        for (Field& field : fields)
            if (field.at == std::string::npos && std::strchr(field.conversions, pattern[c]))
                field.at = i;
        i = c;
    }
    std::vector<const Field*> order;
    for (const Field& field : fields)
        order.push_back(&field);
    std::stable_sort(order.begin(), order.end(),
                     [](const Field* a, const Field* b) { return a->at < b->at; });
    std::string numeric;
    for (const Field* field : order) {
        if (!numeric.empty()) numeric += '.';
        numeric += field->numeric;
    }
    return numeric;
}

void ReadNumbers(const std::string& name, RegionalSettings& settings) {
    if (IsPlainC(name)) return;
    const Locale locale(LC_NUMERIC_MASK, name);
    if (!locale) return;
    const auto decimal = locale.Utf8Item(RADIXCHAR);
    const auto thousands = locale.Item(THOUSEP);
    if (!decimal || decimal->empty() || !thousands) return;
    // A separator Windows-1252 lacks (the Arabic decimal separator U+066B) is a full stop.
    settings.decimalSeparator = InCp1252(*decimal) ? Cp1252FromUtf8(*decimal) : ".";
    settings.thousandSeparator = *thousands;
}

void ReadTimes(const std::string& name, RegionalSettings& settings) {
    if (IsPlainC(name)) return;
    const Locale locale(LC_TIME_MASK, name);
    if (!locale) return;
    const auto date = locale.Utf8Item(D_FMT);
    const auto time = locale.Utf8Item(T_FMT);
    if (!date || date->empty() || !time || time->empty()) return;
    settings.shortDateFormat = InCp1252(*date) ? Cp1252FromUtf8(*date) : NumericDatePattern(*date);
    settings.longTimeFormat = InCp1252(*time) ? Cp1252FromUtf8(*time) : "%H:%M:%S";
}

// strftime in the C locale, whatever the process locale is, so that digits and names never
// change with it: %a %A %b %B %p give the English names.
std::string Format(const std::string& pattern, const std::tm& when) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (pattern.empty()) return "";
    // strftime answers 0 both for an empty result and for a buffer too small: grow it a few
    // times, then take the result as empty.
    std::vector<char> buffer(64 + pattern.size() * 4);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const size_t length =
            ::strftime_l(buffer.data(), buffer.size(), pattern.c_str(), &when, cLocale);
        if (length > 0) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
    return "";
}

// Guards the current settings: saves on several threads read them at once.
std::mutex gCurrentMutex;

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

RegionalSettings RegionalSettings::Current() {
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    std::optional<RegionalSettings>& current = CurrentStorage();
    if (!current) current = FromEnvironment();
    return *current;
}

void RegionalSettings::SetCurrent(const RegionalSettings& settings) {
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    CurrentStorage() = settings;
}

std::string RegionalSettings::FormatShortDate(const std::tm& when) const {
    return Format(shortDateFormat, when);
}

std::string RegionalSettings::FormatLongTime(const std::tm& when) const {
    return Format(longTimeFormat, when);
}

} // namespace tracinor
