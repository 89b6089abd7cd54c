/*
 * Paints and measures list items for Qt's item views, asking items_ on each call whether they are
 * owner-drawn, so the mode can change while the delegate stays installed. When they are not, Qt's
 * own painting and size are used.
 */
#include "platform/ui/detail/OwnerDrawDelegate.h"

#include "platform/ui/PainterCanvas.h"

#include <QPainter>

namespace platform {

namespace ui_detail {

void TOwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (!items_.IsOwnerDrawn()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    TOwnerDrawState state;
    if (option.state & QStyle::State_Selected)
        state.Include(odSelected);
    if (option.state & QStyle::State_HasFocus)
        state.Include(odFocused);
    if (!(option.state & QStyle::State_Enabled))
        state.Include(odDisabled);
    const QRect r = option.rect;
    painter->save();
    {
        // QRect::right() is left + width - 1, so 1 is added to get an exclusive edge: left 10 and
        // width 100 give right() 109 and an edge of 110. The inner block ends the canvas before
        // the painter is restored.
        TPainterCanvas canvas(*painter, Rect(0, 0, r.right() + 1, r.bottom() + 1));
        items_.DrawItemOn(canvas, index.row(),
                          Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), state);
    }
    painter->restore();
}

QSize TOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (items_.IsOwnerDrawn())
        size.setHeight(items_.MeasureItem(index.row()));
    return size;
}

} // namespace ui_detail
} // namespace platform
