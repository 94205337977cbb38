// SPDX-License-Identifier: GPL-3.0-or-later
// One application object for every window test, on the offscreen platform unless the caller
// chose a display (the screenshot checks run under a virtual X server).
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "app/StableIcons.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = std::make_unique<QApplication>(argc_, argv_);
        tracinor::UseStableIcons(); // as the program does
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "app_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
