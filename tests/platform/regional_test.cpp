// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tracinor {
namespace {

// Checks how regional settings are obtained and used: built-in ones, ones read from a named locale
// and ones read from the environment, each judged by its separators and by dates and times
// formatted through it. The tests build their dates with Moment and compare the resulting text.
// Those that change locale variables go through a fixture that saves the variables first and
// restores them afterwards. The current settings are shared by the whole process, so a test that
// replaces them keeps the earlier value and sets it back at the end. The French and Pashto tests
// fail, rather than skip, where those locales are not generated.
std::tm Moment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // The weekday is not worked out from the date, so a pattern that prints it would say Sunday
    // for any day.
    when.tm_wday = 0;
    return when;
}

TEST(RegionalSettings, DefaultAndFrench) {
    const RegionalSettings english = RegionalSettings::Default();
    EXPECT_EQ(english.decimalSeparator, ".");
    EXPECT_EQ(english.thousandSeparator, ",");
    EXPECT_EQ(english.FormatShortDate(Moment(2026, 12, 20)), "12/20/2026");

    const RegionalSettings french = RegionalSettings::French();
    EXPECT_EQ(french.decimalSeparator, ",");
    // The built-in French settings use a plain space, whereas those read from the fr_FR locale
    // below give the no-break space "\xA0".
    EXPECT_EQ(french.thousandSeparator, " ");
    EXPECT_EQ(french.FormatShortDate(Moment(2026, 12, 20)), "20/12/2026");
    EXPECT_EQ(french.FormatShortDate(Moment(2027, 1, 5)), "05/01/2027");
    EXPECT_EQ(french.FormatLongTime(Moment(2026, 12, 20, 9, 5, 7)), "09:05:07");
    EXPECT_EQ(french.FormatLongTime(Moment(2026, 12, 20, 23, 59, 59)), "23:59:59");
}

TEST(RegionalSettings, FormatsPatternsWithoutTheProcessLocale) {
    struct Case {
        std::string pattern;
        std::tm when;
        std::string expected;
    };
    // The less obvious expectations: %e pads the day with a blank, %Y does not pad the year 987 to
    // four digits, and hour 0 is 12 AM while hour 12 is 12 PM. The O and E modifiers change
    // nothing, and a lone % at the end is kept.
    const std::vector<Case> cases = {
        {"%e.%m.%y", Moment(2026, 3, 4), " 4.03.26"},
        {"%Y-%m-%d", Moment(987, 12, 20), "987-12-20"},
        {"%D", Moment(2026, 12, 20), "12/20/26"},
        {"%F", Moment(2026, 12, 20), "2026-12-20"},
        {"%T", Moment(2026, 12, 20, 7, 8, 9), "07:08:09"},
        {"%R", Moment(2026, 12, 20, 7, 8, 9), "07:08"},
        {"%I:%M %p", Moment(2026, 12, 20, 0, 30), "12:30 AM"},
        {"%I:%M %p", Moment(2026, 12, 20, 12, 0), "12:00 PM"},
        {"%r", Moment(2026, 12, 20, 13, 5, 6), "01:05:06 PM"},
        {"%Od/%Om/%EY", Moment(2026, 12, 20), "20/12/2026"},
        {"%d %b %Y", Moment(2026, 12, 20), "20 Dec 2026"},
        {"%Hh%M", Moment(2026, 12, 20, 18, 45), "18h45"},
        {"100%% %d", Moment(2026, 12, 20), "100% 20"},
        {"%x %Q", Moment(2026, 12, 20), "12/20/26 %Q"}, // %x of the C locale; %Q as it stands
        {"%d%", Moment(2026, 12, 20), "20%"},
        {"", Moment(2026, 12, 20), ""},
    };
    RegionalSettings settings;
    // Both formatters get the same pattern and must give the same text, so a date pattern may also
    // print the time and the other way round.
    for (const Case& c : cases) {
        settings.shortDateFormat = c.pattern;
        settings.longTimeFormat = c.pattern;
        EXPECT_EQ(settings.FormatShortDate(c.when), c.expected) << c.pattern;
        EXPECT_EQ(settings.FormatLongTime(c.when), c.expected) << c.pattern;
    }
}

// The French locale must be generated on the machine (localedef -i fr_FR -f UTF-8 fr_FR.UTF-8).
bool FrenchLocaleInstalled() {
    // newlocale returns a null handle when the locale is not generated, and it leaves the
    // process's own locale alone, so asking has no effect on the other tests.
    locale_t locale = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", locale_t(0));
    if (locale) freelocale(locale);
    return locale != locale_t(0);
}

TEST(RegionalSettings, ReadsANamedLocale) {
    ASSERT_TRUE(FrenchLocaleInstalled())
        << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
    const RegionalSettings french = RegionalSettings::FromLocaleName("fr_FR.UTF-8");
    EXPECT_EQ(french.decimalSeparator, ",");
    // The locale's narrow no-break space becomes the Windows-1252 no-break space.
    EXPECT_EQ(french.thousandSeparator, "\xA0");
    EXPECT_EQ(french.FormatShortDate(Moment(2026, 12, 20)), "20/12/2026");
    EXPECT_EQ(french.FormatLongTime(Moment(2026, 12, 20, 9, 5, 7)), "09:05:07");

    // Names that carry no regional conventions, and one that does not exist, must all end in the
    // same defaults. The C locale itself has no thousand separator and a two-digit year, so ","
    // and %Y show that its own values are not taken over.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "", "xx_YY.nonsense"}) {
        const RegionalSettings settings = RegionalSettings::FromLocaleName(name);
        EXPECT_EQ(settings.decimalSeparator, ".") << name;
        EXPECT_EQ(settings.thousandSeparator, ",") << name;
        EXPECT_EQ(settings.shortDateFormat, "%m/%d/%Y") << name;
        EXPECT_EQ(settings.longTimeFormat, "%H:%M:%S") << name;
    }
}

// What Windows-1252 cannot hold takes the nearest form it can: the Pashto locale's decimal
// separator (U+066B) a full stop, its date (letters around the year, month name and day) the
// day, month and year as digits, in the locale's order, with full stops.
TEST(RegionalSettings, ALocaleWindows1252CannotWriteGivesAFullStopAndDigits) {
    locale_t pashto = newlocale(LC_ALL_MASK, "ps_AF.UTF-8", locale_t(0));
    ASSERT_NE(pashto, locale_t(0))
        << "generate the locale: localedef -i ps_AF -f UTF-8 ps_AF.UTF-8 (scripts/setup.sh test)";
    // Confirms the premise: these two bytes are U+066B in UTF-8. The text belongs to the locale
    // object, so it has to be compared before freelocale.
    EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, pashto), "\xD9\xAB");
    freelocale(pashto);
    const RegionalSettings settings = RegionalSettings::FromLocaleName("ps_AF.UTF-8");
    EXPECT_EQ(settings.decimalSeparator, ".");
    EXPECT_EQ(settings.FormatShortDate(Moment(2026, 12, 20)), "2026.12.20");
    EXPECT_EQ(settings.FormatLongTime(Moment(2026, 12, 20, 9, 5, 7)), "09:05:07");
}

// Sets locale variables for one test and puts the environment back afterwards.
class LocaleEnvironment : public ::testing::Test {
protected:
    // Describes the whole environment for the four variables, not a change to it: a variable
    // missing from the map is unset, so nothing from an earlier Set or from the user's shell leaks
    // into the next case.
    void Set(const std::map<std::string, std::string>& values) {
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"}) {
            // Only the first Set saves a variable. A later one would otherwise store the test's
            // own value and TearDown would restore that.
            if (!saved_.count(name)) {
                const char* value = std::getenv(name);
                // An empty optional means the variable was not set, which differs from being set
                // to an empty string. The value is copied because setenv may invalidate the
                // pointer getenv returned.
                saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            }
            auto found = values.find(name);
            if (found == values.end())
                unsetenv(name);
            else
                setenv(name, found->second.c_str(), 1);
        }
    }
    // Runs even when an assertion has ended the test early. If Set was never called the map is
    // empty and the environment stays untouched.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, EachCategoryFollowsItsVariable) {
    ASSERT_TRUE(FrenchLocaleInstalled())
        << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
    const std::tm when = Moment(2026, 12, 20);

    // LC_ALL wins over both LC_NUMERIC and LANG.
    Set({{"LC_ALL", "fr_FR.UTF-8"}, {"LC_NUMERIC", "C"}, {"LANG", "C"}});
    RegionalSettings settings = RegionalSettings::FromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, ",");
    EXPECT_EQ(settings.FormatShortDate(when), "20/12/2026");

    // Without LC_ALL the categories part: numbers follow LC_NUMERIC, while dates have no LC_TIME
    // and fall back to LANG.
    Set({{"LC_NUMERIC", "fr_FR.UTF-8"}, {"LANG", "C.UTF-8"}});
    settings = RegionalSettings::FromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, ",");
    EXPECT_EQ(settings.FormatShortDate(when), "12/20/2026");

    // An empty LC_ALL counts as not set, so LC_TIME decides the date and LANG the decimal
    // separator.
    Set({{"LC_ALL", ""}, {"LC_TIME", "fr_FR.UTF-8"}, {"LANG", "C"}});
    settings = RegionalSettings::FromEnvironment();
    EXPECT_EQ(settings.decimalSeparator, ".");
    EXPECT_EQ(settings.FormatShortDate(when), "20/12/2026");

    Set({{"LANG", "fr_FR.UTF-8"}});
    EXPECT_EQ(RegionalSettings::FromEnvironment().decimalSeparator, ",");

    Set({});
    EXPECT_EQ(RegionalSettings::FromEnvironment().decimalSeparator, ".");
    // Reading the locale never changes the process's own.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(RegionalSettings, CurrentIsWhatSetCurrentSet) {
    const RegionalSettings before = RegionalSettings::Current();
    RegionalSettings::SetCurrent(RegionalSettings::French());
    EXPECT_EQ(RegionalSettings::Current().decimalSeparator, ",");
    EXPECT_EQ(RegionalSettings::Current().FormatShortDate(Moment(2026, 12, 20)), "20/12/2026");
    RegionalSettings::SetCurrent(before);
    EXPECT_EQ(RegionalSettings::Current().decimalSeparator, before.decimalSeparator);
}

// A save reads the settings while another thread may set them: each reader gets whole
// settings, the ones before or the ones after, never a mix, and keeps them as they were.
TEST(RegionalSettings, CurrentIsAWholeCopyWhileAnotherThreadSetsThem) {
    const RegionalSettings before = RegionalSettings::Current();
    RegionalSettings first = RegionalSettings::French();
    first.shortDateFormat = "%d/%m/%Y, a pattern long enough to live outside the string";
    RegionalSettings second = RegionalSettings::Default();
    second.shortDateFormat = "%m/%d/%Y and another pattern long enough to be allocated";
    // Set before the thread starts, so that no read can return the settings from before the test,
    // which match neither candidate for certain.
    RegionalSettings::SetCurrent(first);
    std::thread setter([&] {
        for (int i = 0; i < 2000; ++i)
            RegionalSettings::SetCurrent(i % 2 ? first : second);
    });
    for (int i = 0; i < 2000; ++i) {
        const RegionalSettings read = RegionalSettings::Current();
        // The decimal separator tells which settings were read, "," for the first and "." for the
        // second; the other fields must then come from the same ones.
        const RegionalSettings& expected =
            read.decimalSeparator == first.decimalSeparator ? first : second;
        EXPECT_EQ(read.thousandSeparator, expected.thousandSeparator);
        EXPECT_EQ(read.shortDateFormat, expected.shortDateFormat);
    }
    // The join has to precede the restore, or a late SetCurrent in the thread could overwrite it.
    // Destroying a thread that is still joinable would also end the process.
    setter.join();
    RegionalSettings::SetCurrent(before);
}

} // namespace
} // namespace tracinor
