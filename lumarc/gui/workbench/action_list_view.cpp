/*
 * Shows ActionRows as a two-column table and keeps the table's current row and the rows' cursor in
 * step. showRows rebuilds every item from the rows, marking lines that isReadableLine rejects,
 * then sizes the rows and puts the cursor back; showCursor moves the current cell. Both raise
 * m_updating so the currentCellChanged handler does not send their own changes back to the rows as
 * a cursor move. Rows in ActionRows count from 1 and table rows from 0, and a cursor of 0 or less
 * means no row.
 */
#include "lumarc/gui/workbench/action_list_view.h"

#include "lumarc/script/action_rows.h"
#include "lumarc/script/fill_script.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cmath>

namespace workbench {
namespace {

// Padding in pixels around the wrapped text, used by both paint and sizeHint so a row's height
// matches what is drawn.
constexpr int kMargin = 3;
// The font is never shrunk below this pixel size, even if the number still does not fit.
constexpr int kSmallestNumberPixels = 7;

// Falls back to the application style when the option carries no widget.
QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

// Paints the cell's background and selection as the style does, without its text.
void paintEmptyCell(QPainter* painter, QStyleOptionViewItem option) {
    // The option is a copy, so clearing its text here leaves the caller's option whole; the style
    // then draws background, selection and focus, and the delegate draws the text on top.
    option.text.clear();
    styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
}

// Selection wins over an item's own foreground, such as the dark red of an unreadable row, so
// selected text stays readable; otherwise the item's colour, else the palette's text colour.
QColor textColour(const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (option.state & QStyle::State_Selected)
        return option.palette.color(QPalette::HighlightedText);
    const QVariant own = index.data(Qt::ForegroundRole);
    return own.isValid() ? own.value<QBrush>().color() : option.palette.color(QPalette::Text);
}

// Row numbers in the narrow column: centred in the whole cell, in a smaller font where the
// number would not fit, never cut to "…".
class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        paintEmptyCell(painter, opt);
        // One pixel is kept free on each side of the number.
        const QRect area = opt.rect.adjusted(1, 0, -1, 0);
        QFont font = opt.font;
        int pixels = QFontInfo(font).pixelSize();
        // Shrinks one pixel at a time: in the 18-pixel area of a 20-pixel column, a "100" that
        // measures 21 pixels is redrawn smaller until it fits or reaches kSmallestNumberPixels,
        // and is then drawn centred even if wider.
        while (pixels > kSmallestNumberPixels &&
               QFontMetrics(font).horizontalAdvance(opt.text) > area.width())
            font.setPixelSize(--pixels);
        // Saving and restoring keeps this font and pen from reaching the next cell painted.
        painter->save();
        painter->setFont(font);
        painter->setPen(textColour(opt, index));
        painter->drawText(area, Qt::AlignCenter, opt.text);
        painter->restore();
    }
};

// Action lines wrapped to the column, at word boundaries where there are any and anywhere
// else (values have no spaces), so that a long line is read in the list itself.
class LineDelegate : public QStyledItemDelegate {
public:
    // The wrap width leaves kMargin on each side: with kActionWidth 446 the text wraps at 440
    // pixels.
    explicit LineDelegate(int width, QObject* parent)
        : QStyledItemDelegate(parent), m_textWidth(width - 2 * kMargin) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        paintEmptyCell(painter, opt);
        QTextLayout layout(opt.text, opt.font);
        const qreal height = layOut(layout);
        // Centres the text in a row taller than it; qMax keeps the top at the cell's top when the
        // text is taller, and the clip keeps any overflow out of neighbouring cells.
        const QPointF topLeft(opt.rect.left() + kMargin,
                              opt.rect.top() + qMax<qreal>(0, (opt.rect.height() - height) / 2));
        painter->save();
        painter->setPen(textColour(opt, index));
        painter->setClipRect(opt.rect);
        layout.draw(painter, topLeft);
        painter->restore();
    }

    // The width is the fixed column width and the height the wrapped text rounded up plus a margin
    // above and below: two 16-pixel lines give 32 + 6 = 38. resizeRowsToContents in showRows reads
    // this.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QTextLayout layout(opt.text, opt.font);
        return {m_textWidth + 2 * kMargin, int(std::ceil(layOut(layout))) + 2 * kMargin};
    }

private:
    // Stacks lines of m_textWidth from y 0 and answers their total height; paint and sizeHint both
    // lay out through here, so drawing and sizing wrap alike.
    qreal layOut(QTextLayout& layout) const {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_textWidth);
            line.setPosition({0, y});
            y += line.height();
        }
        layout.endLayout();
        return y;
    }

    int m_textWidth;
};

} // namespace

ActionListView::ActionListView(ActionRows& rows, QWidget* parent)
    : QTableWidget(0, 2, parent), m_rows(rows) {
    setHorizontalHeaderLabels({QString(), QStringLiteral("填表动作列表")});
    verticalHeader()->hide();
    // Sections are fixed so the column widths stay equal to the widths the delegates were built
    // for.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Allows a section as narrow as the number column.
    horizontalHeader()->setMinimumSectionSize(kNumberWidth);
    setColumnWidth(0, kNumberWidth);
    setColumnWidth(1, kActionWidth);
    // The delegates are parented to the view and go with it.
    setItemDelegateForColumn(0, new NumberDelegate(this));
    setItemDelegateForColumn(1, new LineDelegate(kActionWidth, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(&m_rows, &ActionRows::rowsChanged, this, &ActionListView::showRows);
    connect(&m_rows, &ActionRows::cursorChanged, this, &ActionListView::showCursor);
    // Table row r becomes cursor r + 1, and no current row (-1) becomes cursor 0; while m_updating
    // is set the change came from showRows or showCursor and is not passed back.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_updating)
            m_rows.setCursor(row + 1);
    });
    showRows();
}

QString ActionListView::unreadableNote() {
    return QStringLiteral("无法读取的动作（保存时原样保留）：");
}

// Every item is made anew; setItem gives the table ownership of each one.
void ActionListView::showRows() {
    m_updating = true;
    setRowCount(m_rows.count());
    for (int r = 0; r < m_rows.count(); ++r) {
        const QString line = m_rows.text(r + 1);
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        auto* action = new QTableWidgetItem(line);
        QString tip = line;
        // An unreadable line gets the note before it in its tool tip, and both of its cells turn
        // dark red and italic.
        if (!isReadableLine(line)) {
            tip = unreadableNote() + QLatin1Char('\n') + line;
            QFont font = action->font();
            font.setItalic(true);
            for (QTableWidgetItem* item : {number, action}) {
                item->setForeground(QColor(170, 0, 0));
                item->setFont(font);
            }
        }
        number->setToolTip(tip);
        action->setToolTip(tip);
        setItem(r, 0, number);
        setItem(r, 1, action);
    }
    // Row heights come from LineDelegate::sizeHint, so this runs once all items exist.
    resizeRowsToContents();
    m_updating = false;
    // Rebuilding the items disturbs the current cell, so the rows' cursor is shown again after the
    // guard is lowered; showCursor raises its own.
    showCursor(m_rows.cursor());
}

// row is the 1-based cursor; 0 or less clears the current cell and the selection.
void ActionListView::showCursor(int row) {
    m_updating = true;
    if (row > 0) {
        // The action column becomes current, and scrollToItem brings that row into view.
        setCurrentCell(row - 1, 1);
        scrollToItem(item(row - 1, 1));
    } else {
        setCurrentCell(-1, -1);
        clearSelection();
    }
    m_updating = false;
}

} // namespace workbench
