// Messages by reference: the caller names a message by a kind letter and a six-digit code; the
// text comes from the host's message table, is converted for display, gets the caller's
// arguments and is shown in a box whose icon and buttons follow from the kind.
#include "datalayer/Brokers.h"
#include "foundation/LibStrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/text/CodePage.h"

#include <algorithm>

namespace kovi {

using namespace platform;

namespace {

struct TMessageKind {
    String textKind; // the kind the host's message table is asked for
    TMsgDlgType type;
    TMsgDlgButtons buttons;
};

TMessageKind MessageKindOf(const String& kind) {
    using enum TMsgDlgBtn;
    if (kind == "T")
        return {"E", TMsgDlgType::mtError, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbYesToAll}};
    if (kind == "C" || kind == "W")
        return {kind, TMsgDlgType::mtWarning, mbOKCancel};
    if (kind == "D")
        return {kind, TMsgDlgType::mtWarning, mbYesNoCancel};
    if (kind == "E")
        return {kind, TMsgDlgType::mtError, TMsgDlgButtons{mbOK}};
    if (kind == "I")
        return {kind, TMsgDlgType::mtInformation, TMsgDlgButtons{mbOK}};
    if (kind == "Q")
        return {kind, TMsgDlgType::mtConfirmation, mbOKCancel};
    return {kind, TMsgDlgType::mtCustom, TMsgDlgButtons{mbOK}};
}

// The button's name, under which the dialog buttons have their Chinese captions: its
// published member name without the "mb" prefix ("YesToAll").
String ButtonName(TMsgDlgBtn button) {
    const String member = KoviTypeInfo(static_cast<TMsgDlgBtn*>(nullptr))->EnumName(button);
    return member.starts_with("mb") ? member.substr(2) : member;
}

// The host's texts are format texts written for the caller's arguments; one that does not fit
// them (a stray "%", too few arguments) is shown as it stands rather than failing the caller.
String FormatHostText(const String& text, std::span<const Variant> args) {
    try {
        return Format(text, args);
    } catch (const EConvertError&) {
        return text;
    }
}

} // namespace

TModalResult TBrokers::ShowMsg(const String& kind, const String& code,
                               std::span<const Variant> args, int /*codePage*/, bool abortOnCancel,
                               TMsgDlgBtn defaultButton) {
    const IBrokersOwner& form = OwnerForm();
    const TConvertMode mode = form.GetUIConvertMode();
    const auto convert = [&](const String& text) {
        return mode == cmBig5ToGb || mode == cmGbToBig5 ? VarToStr(form.ConvertVariant(mode, text))
                                                        : text;
    };

    String text = convert(MessageText(MessageKindOf(kind).textKind, code));
    if (form.GetUICodePage() == "950" || form.GetSystemCodePage() == "950")
        text += "    ";
    text = FormatHostText(text + " ", args);
    if (kind == "T")
        text += "\r\n" + convert("是否继续?");

    const TModalResult result = ShowMessageBox(text, kind, defaultButton);
    if (kind == "W" && abortOnCancel && result != mrOk)
        Abort();
    OwnerForm().AfterMessage();
    return result;
}

TModalResult TBrokers::ShowMessageBox(const String& text, const String& kind,
                                      TMsgDlgBtn defaultButton) {
    const IBrokersOwner& form = OwnerForm();
    const TConvertMode mode = form.GetUIConvertMode();
    const TMessageKind messageKind = MessageKindOf(kind);

    TDialogRequest request;
    request.Kind = TDialogRequest::TKind::MessageDialog;
    request.Message = text;
    if (mode != cmNone || SystemCodePage() != 936)
        request.Message += "      ";
    request.DialogType = messageKind.type;
    request.Caption = form.OwnerCaption();

    // The platform's dialog gives the buttons in their order with their standard captions.
    const TMessageDialog standard(text, messageKind.type, messageKind.buttons);
    request.Buttons = standard.Buttons();
    const bool chinese = form.GetUICodePage() != "437";
    for (const TMsgDlgBtn button : request.Buttons) {
        String caption = standard.ButtonCaption(button);
        if (chinese) {
            caption = TranslateButtonCaption(ButtonName(button));
            if (mode == cmGbToBig5)
                caption = VarToStr(form.ConvertVariant(cmGbToBig5, caption));
        }
        request.ButtonCaptions[button] = caption;
    }
    // Only the button asked for is the default: a kind without it has no default button.
    const auto has = [&](TMsgDlgBtn b) {
        return std::find(request.Buttons.begin(), request.Buttons.end(), b) !=
               request.Buttons.end();
    };
    if (has(defaultButton))
        request.DefaultButton = defaultButton;
    if (has(TMsgDlgBtn::mbCancel))
        request.CancelButton = TMsgDlgBtn::mbCancel;
    else if (request.Buttons.size() == 1)
        request.CancelButton = request.Buttons.front();

    request.Font.Name = "SimSun";
    // Modes 2 and 3 show BIG5 texts; 0, 1 and 4 GB ones.
    if (mode == cmNone || mode == cmBig5ToGb || mode == cmGbOnBig5)
        request.Font.Charset = GB2312_CHARSET;
    else if (mode == cmGbToBig5 || mode == 3)
        request.Font.Charset = CHINESEBIG5_CHARSET;

    return DialogService().Show(request).Result;
}

} // namespace kovi
