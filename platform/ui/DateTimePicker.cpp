/*
 * Keeps one date-time value and shows its date or its time in a QDateTimeEdit. User edits and
 * property setters both end in SetDateTime, which clamps the value, stores it, refreshes the
 * editor and raises OnChange. Updates the picker itself makes to the editor run under TSyncGuard,
 * and the editor's change handler ignores signals while WidgetSyncing is true, which keeps the two
 * from feeding each other.
 */
#include "platform/ui/DateTimePicker.h"

#include "platform/ui/detail/Guarded.h"

#include <QDateTimeEdit>

namespace platform {

KOVI_REGISTER_CLASS(TDateTimePicker);

namespace {

// Converts through calendar fields, so the two types need not share a starting day; anything finer
// than a millisecond is lost.
QDateTime ToQDateTime(TDateTime value) {
    Word y, m, d, h, mi, s, ms;
    DecodeDateTime(value, y, m, d, h, mi, s, ms);
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

TDateTime FromQDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return EncodeDateTime(static_cast<Word>(date.year()), static_cast<Word>(date.month()),
                          static_cast<Word>(date.day()), static_cast<Word>(time.hour()),
                          static_cast<Word>(time.minute()), static_cast<Word>(time.second()),
                          static_cast<Word>(time.msec()));
}

} // namespace

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner), dateTime_(Now()) {
    SetBounds(0, 0, 186, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

void TDateTimePicker::DescribeClass(TClassBuilder<TDateTimePicker>& c) {
    c.Property("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked).Default(true);
    // Date, Time and DateTime are views of the same stored value and share one C++ type, so
    // TypeName tells them apart.
    c.Property("Date", &TDateTimePicker::Date, &TDateTimePicker::SetDate).TypeName("TDate");
    c.Property("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat)
        .Default(dfShort);
    c.Property("DateTime", &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime)
        .TypeName("TDateTime");
    c.Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate);
    c.Property("MaxDate", &TDateTimePicker::MaxDate, &TDateTimePicker::SetMaxDate)
        .TypeName("TDate");
    c.Property("MinDate", &TDateTimePicker::MinDate, &TDateTimePicker::SetMinDate)
        .TypeName("TDate");
    c.Property("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox)
        .Default(false);
    c.Property("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime).TypeName("TTime");
    c.Property("OnChange", &TDateTimePicker::OnChange);
}

QWidget* TDateTimePicker::CreateWidget() {
    auto* editor = new QDateTimeEdit;
    ui_detail::ConnectGuarded(editor, &QDateTimeEdit::dateTimeChanged, this,
                              [this](const QDateTime& value) {
                                  if (WidgetSyncing())
                                      return;
                                  // The widget changes only the part it shows.
                                  const TDateTime shown = FromQDateTime(value);
                                  // The hidden part comes from the stored value. As a date picker
                                  // holding 100.25, choosing day 105 gives 105 + 0.25 = 105.25, so
                                  // the time of day survives.
                                  SetDateTime(kind_ == dtkDate ? DateOf(shown) + TimeOf(dateTime_)
                                                               : DateOf(dateTime_) + TimeOf(shown));
                              });
    return editor;
}

QDateTimeEdit* TDateTimePicker::Editor() const {
    // The cast holds because CreateWidget makes a QDateTimeEdit. The result is null while there is
    // no widget, which the setters and ShowValue test for.
    return static_cast<QDateTimeEdit*>(Widget());
}

void TDateTimePicker::SyncWidget() {
    inherited::SyncWidget();
    QDateTimeEdit* editor = Editor();
    editor->setCalendarPopup(kind_ == dtkDate);
    editor->setDisplayFormat(kind_ == dtkTime        ? "HH:mm:ss"
                             : dateFormat_ == dfLong ? QString::fromUtf8("yyyy'年'M'月'd'日'")
                                                     : "yyyy-MM-dd");
    // A limit of 0 means none, so the wide fixed bound is set explicitly; otherwise an earlier
    // limit would stay in the editor.
    editor->setMinimumDateTime(minDate_ > 0 ? ToQDateTime(DateOf(minDate_))
                                            : QDateTime(QDate(1752, 9, 14), QTime(0, 0)));
    // The whole last day is allowed: 0.99999 of a day is 86399.136 seconds, just past 23:59:59, so
    // a maximum of 200.5 becomes 200.99999.
    editor->setMaximumDateTime(maxDate_ > 0 ? ToQDateTime(DateOf(maxDate_) + TimeOf(0.99999))
                                            : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    // The value goes in after the range, because the editor holds its value within the range and
    // could have altered it while the limits moved.
    ShowValue();
}

void TDateTimePicker::ShowValue() {
    if (QDateTimeEdit* editor = Editor()) {
        TSyncGuard guard(*this);
        editor->setDateTime(ToQDateTime(dateTime_));
    }
}

TDateTime TDateTimePicker::Clamped(TDateTime v) const {
    // Limits work on whole days and keep the time of day. With a minimum of 100.5, 99.75 becomes
    // 100.75. With a maximum of 200.5, 200.9 stays and 201.25 becomes 200.25.
    if (minDate_ > 0 && v < DateOf(minDate_))
        v = DateOf(minDate_) + TimeOf(v);
    if (maxDate_ > 0 && DateOf(v) > DateOf(maxDate_))
        v = DateOf(maxDate_) + TimeOf(v);
    return v;
}

void TDateTimePicker::SetDateTime(TDateTime v) {
    v = Clamped(v);
    // An unchanged value raises no OnChange. Otherwise the value is stored and shown first, so a
    // handler already reads the new one.
    if (v == dateTime_)
        return;
    dateTime_ = v;
    ShowValue();
    Change();
}

void TDateTimePicker::SetKind(TDateTimeKind v) {
    kind_ = v;
    // Only the presentation changes; dateTime_ keeps both its parts. Without a widget the new kind
    // is just stored.
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

void TDateTimePicker::SetDateFormat(TDTDateFormat v) {
    dateFormat_ = v;
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

void TDateTimePicker::SetMinDate(TDateTime v) {
    // Checked before anything is stored, so a rejected limit leaves the picker as it was. A 0 on
    // either side means no limit and skips the check.
    if (v > 0 && maxDate_ > 0 && v > maxDate_)
        throw EInvalidOperation("The minimum date is after the maximum date");
    minDate_ = v;
    // Clamps the current value to the new limit, which may raise OnChange. SyncWidget then gives
    // the editor the new range and shows the value again.
    SetDateTime(dateTime_);
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

void TDateTimePicker::SetMaxDate(TDateTime v) {
    if (v > 0 && minDate_ > 0 && v < minDate_)
        throw EInvalidOperation("The maximum date is before the minimum date");
    maxDate_ = v;
    // As in SetMinDate, lowering the limit below the current day moves the value and raises
    // OnChange.
    SetDateTime(dateTime_);
    if (Editor()) {
        TSyncGuard guard(*this);
        SyncWidget();
    }
}

} // namespace platform
