// SPDX-License-Identifier: GPL-3.0-or-later
// The claim of the display: what a later start hands the running window.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "app/WindowClaim.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

// One later start per row: the test sets the variable to `token`, or removes it, and expects
// `heard` as the only line logged.
struct TokenCase {
    const char* what;
    std::optional<std::string> token; // the later start's XDG_ACTIVATION_TOKEN; none: unset
    const char* heard;                // the running window's debug line
};

// Also expected for a token that is empty, holds a newline or a tab, or has 4097 bytes, one over
// the limit: the window is still asked forward, only without the token.
constexpr const char* kWithout =
    "a later start asks the window forward, without an activation token";

// Global because a Qt message handler is a plain function pointer and can capture nothing; emptied
// before each later start.
std::vector<QString> gHeard;
void Hear(QtMsgType, const QMessageLogContext& context, const QString& text) {
    // Lines of other categories are dropped, since the test compares the whole list.
    if (qstrcmp(context.category, "tracinor.claim") == 0) gHeard.push_back(text);
}

class Claim : public ::testing::TestWithParam<TokenCase> {};

// The later start runs beside the running window's event loop, as a second process would.
TEST_P(Claim, ALaterStartHandsItsToken) {
    const TokenCase& c = GetParam();
    test_support::TempFolder folder;
    const QString path = QString::fromStdString((folder.Path() / "claim").string());
    // Claimed first and kept to the end of the test, so that the later start finds the path taken.
    TWindowClaim running(path);
    ASSERT_EQ(running.State(), TWindowClaim::TState::Claimed);

    if (c.token)
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(*c.token));
    else
        qunsetenv("XDG_ACTIVATION_TOKEN");
    gHeard.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("tracinor.claim.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(Hear);
    auto later = std::async(std::launch::async, [&] { return TWindowClaim(path).State(); });
    // The running claim belongs to this thread, so its events are handled only while this loop
    // turns; blocking in get() here would leave the later start unanswered.
    while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    // Handler, filter rules and variable are process-wide, so they are put back before the next
    // case.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    qunsetenv("XDG_ACTIVATION_TOKEN");

    EXPECT_EQ(later.get(), TWindowClaim::TState::Raised);
    EXPECT_EQ(gHeard, std::vector<QString>{QString::fromLatin1(c.heard)});
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, Claim,
    ::testing::Values(TokenCase{"a launcher's token", "kwin-3_2d8f:A.b",
                                "a later start asks the window forward with the activation token "
                                "kwin-3_2d8f:A.b"},
                      TokenCase{"none", std::nullopt, kWithout},
                      TokenCase{"an empty one", "", kWithout},
                      TokenCase{"one of two lines", "first\nsecond", kWithout},
                      TokenCase{"one with a tab", "first\tsecond", kWithout},
                      TokenCase{"one longer than 4096 bytes", std::string(4097, 't'), kWithout}),
    [](const ::testing::TestParamInfo<TokenCase>& info) {
        return test_support::CaseName(info.param.what);
    });

} // namespace
} // namespace tracinor
