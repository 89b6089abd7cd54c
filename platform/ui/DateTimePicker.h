// The date-time picker: a date or a time edited in one Qt date-time editor.
#pragma once

#include "platform/core/DateTime.h"
#include "platform/ui/Controls.h"

class QDateTimeEdit;

namespace platform {

KOVI_ENUM(TDateTimeKind, dtkDate, dtkTime)
KOVI_ENUM(TDTDateFormat, dfShort, dfLong)

class TDateTimePicker : public TWinControl {
    KOVI_CLASS(TDateTimePicker, TWinControl)

public:
    explicit TDateTimePicker(TComponent* owner);

    TDateTime DateTime() const { return dateTime_; }
    // Kept inside MinDate and MaxDate (when set); raises OnChange when it changes.
    void SetDateTime(TDateTime v);
    TDateTime Date() const { return DateOf(dateTime_); }
    void SetDate(TDateTime v) { SetDateTime(DateOf(v) + TimeOf(dateTime_)); }
    TDateTime Time() const { return TimeOf(dateTime_); }
    void SetTime(TDateTime v) { SetDateTime(DateOf(dateTime_) + TimeOf(v)); }
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind v);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat v);
    // 0: no limit.
    TDateTime MinDate() const { return minDate_; }
    void SetMinDate(TDateTime v);
    TDateTime MaxDate() const { return maxDate_; }
    void SetMaxDate(TDateTime v);
    bool ShowCheckbox() const { return showCheckbox_; }
    void SetShowCheckbox(bool v) { showCheckbox_ = v; }
    // With ShowCheckbox: whether a date is chosen at all.
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }

    TNotifyEvent OnChange;

    static void DescribeClass(TClassBuilder<TDateTimePicker>& c);

protected:
    QWidget* CreateWidget() override;
    void SyncWidget() override;
    virtual void Change() { OnChange(this); }

private:
    QDateTimeEdit* Editor() const;
    void ShowValue();
    TDateTime Clamped(TDateTime v) const;

    TDateTime dateTime_;
    TDateTimeKind kind_ = dtkDate;
    TDTDateFormat dateFormat_ = dfShort;
    TDateTime minDate_ = 0;
    TDateTime maxDate_ = 0;
    bool showCheckbox_ = false;
    bool checked_ = true;
};

} // namespace platform
