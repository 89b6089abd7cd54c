// Internal: the Qt side of a windowed control. The bridge watches the control's widget and turns
// Qt's input into the control's events; the control widget is the default widget of a windowed
// control, painting through the control.
#pragma once

#include <QObject>
#include <QWidget>

namespace platform {
class TWinControl;
}

namespace platform::ui_detail {

class TWidgetBridge : public QObject {
public:
    TWidgetBridge(TWinControl& control, QWidget& widget);
    // Goes with the widget: the control forgets it.
    ~TWidgetBridge() override;
    // The control is going: nothing reaches it any more.
    void Detach() { control_ = nullptr; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Filter(QEvent* event);
    void Key(QEvent* event);

    TWinControl* control_;
    QWidget* widget_;
};

class TControlWidget : public QWidget {
public:
    explicit TControlWidget(TWinControl& control) : control_(&control) {}
    void Detach() { control_ = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TWinControl* control_;
};

} // namespace platform::ui_detail
