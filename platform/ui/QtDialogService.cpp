/*
 * Shows dialog requests as modal Qt dialogs and turns the outcome into a TDialogAnswer. Show
 * passes input queries to ShowInput and builds a message box for the rest, then maps the clicked
 * Qt button back to the request's button.
 */
#include "platform/ui/QtDialogService.h"

#include "platform/ui/detail/QtText.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

using ui_detail::ToQString;
namespace {

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

class TQtDialogService : public TDialogService {
public:
    TDialogAnswer Show(const TDialogRequest& request) override {
        if (request.Kind == TDialogRequest::TKind::InputQuery)
            return ShowInput(request);
        QMessageBox box(IconOf(request.DialogType), ToQString(request.Caption),
                        ToQString(request.Message), QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setFont(TFont::ToQFont(request.Font));
        // All buttons are added with ActionRole, so the role cannot tell which one was chosen;
        // this map leads from the Qt button back to the request's value.
        std::map<QAbstractButton*, TMsgDlgBtn> buttons;
        for (TMsgDlgBtn b : request.Buttons) {
            const auto caption = request.ButtonCaptions.find(b);
            QPushButton* button = box.addButton(
                ToQString(caption == request.ButtonCaptions.end() ? String() : caption->second),
                QMessageBox::ActionRole);
            buttons[button] = b;
            if (request.DefaultButton == b)
                box.setDefaultButton(button);
            // With several ActionRole buttons Qt cannot work out an escape button itself, so the
            // Escape key closes the box only if one is set here.
            if (request.CancelButton == b)
                box.setEscapeButton(button);
        }
        box.exec();
        // When no mapped button was clicked, the answer is the cancel button's result, or mrCancel
        // if the request names none.
        const auto clicked = buttons.find(box.clickedButton());
        if (clicked != buttons.end())
            return {ModalResultOf(clicked->second), {}};
        return {request.CancelButton ? ModalResultOf(*request.CancelButton) : mrCancel, {}};
    }

private:
    static TDialogAnswer ShowInput(const TDialogRequest& request) {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(ToQString(request.Caption));
        dialog.setLabelText(ToQString(request.Message));
        dialog.setTextValue(ToQString(request.Value));
        dialog.setFont(TFont::ToQFont(request.Font));
        if (dialog.exec() != QDialog::Accepted)
            return {mrCancel, {}};
        // An empty text with mrOk is a confirmed empty input; a cancelled query returns mrCancel.
        return {mrOk, dialog.textValue().toStdString()};
    }
};

} // namespace

TDialogService& StandardDialogService() {
    static TQtDialogService service;
    return service;
}

} // namespace platform
