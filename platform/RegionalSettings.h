// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's regional formats, read once from the environment's POSIX locale (without
// touching the process locale), or set directly by tests.
#include <ctime>
#include <string>

namespace tracinor {

struct RegionalSettings {
    std::string decimalSeparator = ".";       // Windows-1252 bytes
    std::string thousandSeparator = ",";      // Windows-1252 bytes; may be empty
    std::string shortDateFormat = "%m/%d/%Y"; // strftime pattern
    std::string longTimeFormat = "%H:%M:%S";  // strftime pattern

    // English-speaking defaults (".", ",", month/day/year).
    static RegionalSettings Default();
    // French settings: ",", " " (a blank), day/month/year, 24-hour time.
    static RegionalSettings French();
    // Read from LC_ALL / LC_NUMERIC / LC_TIME / LANG of the environment, once.
    static RegionalSettings FromEnvironment();
    // Read from the named POSIX locale ("fr_FR.UTF-8"); "C", "POSIX", "C.<codeset>" and a
    // locale that cannot be loaded give Default().
    static RegionalSettings FromLocaleName(const std::string& name);

    // The settings in force: FromEnvironment() until SetCurrent is called. Both may be called
    // on any thread: Current gives a copy taken under the settings' lock, which SetCurrent
    // takes to replace them, so a reader never sees settings being replaced.
    static RegionalSettings Current();
    static void SetCurrent(const RegionalSettings& settings);

    std::string FormatShortDate(const std::tm& when) const;
    std::string FormatLongTime(const std::tm& when) const;
};

} // namespace tracinor
