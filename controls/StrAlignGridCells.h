// What a cell, column or row of the string grid with cell properties can carry: its alignment,
// word wrap, editability, edit mask, fonts, brushes and cell control. The grid keeps one record
// per cell, column, row, fixed column and fixed row, each made when first needed; a level that
// holds no value for a property leaves it to the next level (see TStringAlignGrid).
#pragma once

#include "foundation/Prelude.h"
#include "platform/core/Strings.h"
#include "platform/ui/Graphics.h"

#include <functional>
#include <memory>

namespace kovi {

// Horizontal alignment of a cell text; alDefault: this level holds none.
KOVI_ENUM(TMyAlign, alRight, alLeft, alCenter, alDefault)
// Single line, wrapped at word breaks, single line ending in an ellipsis; ww_default: not set.
KOVI_ENUM(T_Wordwrap, ww_none, ww_wordwrap, ww_ellipsis, ww_default)

// The items of a combo cell, one a line: a display text, optionally a TAB and a code.
class TGridStrings : public platform::TStringList {
    KOVI_CLASS(TGridStrings, platform::TStringList)

public:
    TGridStrings() = default;

    // The cell takes only texts of the list.
    bool ListOnly() const { return listOnly_; }
    void SetListOnly(bool v) { listOnly_ = v; }
    // The most lines the drop-down list shows at once.
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int count) { dropDownCount_ = count; }

    // The display text of an item: the line up to its first TAB.
    String DisplayText(int index) const;

    // From another item list with its settings; from a plain list the lines only, and the
    // settings go back to their defaults.
    void Assign(const platform::TPersistent* source) override;

    static void DescribeClass(platform::TClassBuilder<TGridStrings>&) {}

private:
    bool listOnly_ = false;
    int dropDownCount_ = 8;
};

// The control of a cell: none, an ellipsis button, a check box with its two texts, a combo box
// with its items, or a stored text. Only the fields of its kind are kept.
class TControlInfo {
public:
    enum ControlKind : platform::Byte {
        ckNone = 0,
        ckEllipsis = 1,
        ckCheckBox = 2,
        ckComboBox = 3,
        ckText = 4
    };

    TControlInfo() = default;
    virtual ~TControlInfo() = default;
    TControlInfo(const TControlInfo&) = delete;
    TControlInfo& operator=(const TControlInfo&) = delete;

    // Copies kind, texts and items through the setters; null resets to kind none.
    virtual void Assign(const TControlInfo* source);

    platform::Byte Kind() const { return kind_; }
    // Changing the kind clears what other kinds keep.
    void SetKind(platform::Byte kind);
    const String& Text() const { return text_; }
    void SetText(const String& text);
    const String& CheckedValue() const { return checkedValue_; }
    void SetCheckedValue(const String& value);
    const String& UncheckedValue() const { return uncheckedValue_; }
    void SetUncheckedValue(const String& value);
    // Only a combo box has items.
    TGridStrings* Items() const { return items_.get(); }
    void SetItems(const platform::TStrings* items);
    bool HasItems() const { return items_ && items_->Count() > 0; }

    // Set by the grid to repaint itself.
    std::function<void()> OnChange;

protected:
    virtual void Change() {
        if (OnChange)
            OnChange();
    }

private:
    bool SetValue(String& field, const String& value);

    platform::Byte kind_ = ckNone;
    String text_;
    String checkedValue_;
    String uncheckedValue_;
    std::unique_ptr<TGridStrings> items_;
};

// A font and a brush that repaint their grid when they change.
class TMyFont : public platform::TFont {
    KOVI_CLASS(TMyFont, platform::TFont)

public:
    explicit TMyFont(std::function<void()> changed);
    static void DescribeClass(platform::TClassBuilder<TMyFont>&) {}
};

class TMyBrush : public platform::TBrush {
    KOVI_CLASS(TMyBrush, platform::TBrush)

public:
    explicit TMyBrush(std::function<void()> changed);
    static void DescribeClass(platform::TClassBuilder<TMyBrush>&) {}
};

// The properties of one cell, column or row. The fonts, brushes and control are owned; each is
// connected to the grid through Changed.
class TCellProperties {
public:
    explicit TCellProperties(std::function<void()> changed) : changed_(std::move(changed)) {}
    virtual ~TCellProperties() = default;
    TCellProperties(const TCellProperties&) = delete;
    TCellProperties& operator=(const TCellProperties&) = delete;

    // Every field from Source, owned objects as copies; null resets every field.
    virtual void Assign(const TCellProperties* source);
    // Every field holds its initial value and there is no control of a kind.
    virtual bool IsEmpty() const;
    // A record of the same grid with the same values.
    virtual std::unique_ptr<TCellProperties> Clone() const;

    TMyAlign Align = alDefault;
    T_Wordwrap Wordwrap = ww_default;
    // 0 not set, 1 not editable, 2 editable.
    platform::Byte Editable = 0;
    String EditMask;
    std::unique_ptr<TMyBrush> Brush;
    std::unique_ptr<TMyBrush> SelectedBrush;
    std::unique_ptr<TMyFont> Font;
    std::unique_ptr<TMyFont> SelectedFont;
    std::unique_ptr<TControlInfo> ControlInfo;

    // New objects for the fields, connected to the grid; a copy of Source when given.
    std::unique_ptr<TMyFont> NewFont(const platform::TFont* source) const;
    std::unique_ptr<TMyBrush> NewBrush(const platform::TBrush* source) const;
    std::unique_ptr<TControlInfo> NewControlInfo(const TControlInfo* source) const;
    // Tells the grid to repaint.
    void Changed() const {
        if (changed_)
            changed_();
    }

private:
    std::function<void()> changed_;
};

} // namespace kovi
