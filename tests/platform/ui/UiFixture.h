// A form to place controls on, for the tests of the standard controls.
#pragma once

#include "platform/ui/Forms.h"

#include <gtest/gtest.h>
#include <memory>

namespace platform::testing_ui {

class OnForm : public ::testing::Test {
protected:
    OnForm() : form(NewComponent<TForm>(nullptr)) { form->SetBounds(0, 0, 400, 300); }
    template <class T> T* Add(int left = 10, int top = 10, TWinControl* parent = nullptr) {
        T* control = NewComponent<T>(form.get());
        control->SetParent(parent ? parent : form.get());
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }
    std::unique_ptr<TForm> form;
};

} // namespace platform::testing_ui
