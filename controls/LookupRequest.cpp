/*
 * Carries a control through a window message as a number and finds it again from that number.
 * ControlOfParam compares the number with the addresses of the form's own controls and never turns
 * it back into a pointer.
 */
#include "controls/LookupRequest.h"

namespace kovi {

// The cast to TObject fixes which base address is sent, so the comparisons here match whatever
// type the control was reached through.
platform::LPARAM ControlParam(platform::TWinControl& control) {
    return reinterpret_cast<platform::LPARAM>(static_cast<platform::TObject*>(&control));
}

namespace {

platform::TWinControl* FindOwned(platform::TComponent& owner, platform::LPARAM param) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        platform::TComponent* const component = owner.Components(i);
        if (auto* control = dynamic_cast<platform::TWinControl*>(component);
            control != nullptr && ControlParam(*control) == param)
            return control;
        // A component that is not a window can still own one, so the search descends through it
        // too.
        if (platform::TWinControl* found = FindOwned(*component, param))
            return found;
    }
    return nullptr;
}

platform::TWinControl* FindPlaced(platform::TWinControl& parent, platform::LPARAM param) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        auto* const control = dynamic_cast<platform::TWinControl*>(parent.Controls(i));
        if (control == nullptr)
            continue;
        if (ControlParam(*control) == param)
            return control;
        if (platform::TWinControl* found = FindPlaced(*control, param))
            return found;
    }
    return nullptr;
}

} // namespace

platform::TWinControl* ControlOfParam(platform::TWinControl& form, platform::LPARAM param) {
    if (param == 0)
        return nullptr;
    // Owned components are searched first; the placed controls then cover those created with
    // another owner.
    if (platform::TWinControl* owned = FindOwned(form, param))
        return owned;
    return FindPlaced(form, param);
}

bool SendLookupRequest(platform::TWinControl& control) {
    auto* const form = dynamic_cast<platform::TWinControl*>(control.Owner());
    if (form == nullptr)
        return false;
    platform::SendMessage(form->Handle(), WM_F2ACTION, 0, ControlParam(control));
    return true;
}

void RequestLookupFor(platform::TWinControl& control) {
    if (control.CanFocus())
        control.SetFocus();
    // Asked again because SetFocus may not have left the focus here.
    if (control.Focused())
        SendLookupRequest(control);
}

} // namespace kovi
