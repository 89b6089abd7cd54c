// What the controller tests stand in for the host: a manager object whose DependencyVersion
// answer can be chosen or left out, and a Qt application for the forms.
#pragma once

#include "platform/com/AutomationObject.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>
#include <optional>

namespace kovi::testing {

class TFakeManager : public platform::TAutomationObject {
public:
    // No version: the manager has no DependencyVersion member at all.
    explicit TFakeManager(std::optional<int> version = 8000) {
        if (version)
            AddMethod("DependencyVersion",
                      [this](Arguments&) { return platform::Variant(Version); });
        AddMethod("ProductID", [](Arguments&) { return platform::Variant(7); });
        Version = version.value_or(0);
    }
    int Version = 0;
};

class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { platform::Application->Initialize(); }
};

} // namespace kovi::testing
