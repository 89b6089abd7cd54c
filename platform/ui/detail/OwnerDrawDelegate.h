// Internal: the Qt item delegate that hands the painting of a list's items to its control's
// canvas when the items are owner-drawn.
#pragma once

#include "platform/ui/OwnerDraw.h"

#include <QStyledItemDelegate>

namespace platform::ui_detail {

class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    TOwnerDrawDelegate(TOwnerDrawItems& items, QObject* parent)
        : QStyledItemDelegate(parent), items_(items) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TOwnerDrawItems& items_;
};

} // namespace platform::ui_detail
