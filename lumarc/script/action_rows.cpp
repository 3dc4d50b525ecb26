/*
 * Holds the edited action lines with a 1-based cursor. Each change to the lines emits rowsChanged;
 * a cursor move, or a new line under the cursor, emits cursorChanged.
 */
#include "lumarc/script/action_rows.h"

namespace workbench {

QString ActionRows::text(int row) const {
    return row >= 1 && row <= count() ? m_lines[row - 1] : QString();
}

void ActionRows::setCursor(int row) {
    const int cursor = row >= 1 && row <= count() ? row : 0;
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    emit cursorChanged(m_cursor);
}

void ActionRows::insertAtCursor(const QString& line) {
    if (m_cursor > 0)
        m_lines.insert(m_cursor - 1, line);
    else
        m_lines.append(line);
    emit rowsChanged();
    if (m_cursor > 0)
        emit cursorChanged(m_cursor);
}

void ActionRows::removeAtCursor() {
    if (m_cursor == 0)
        return;
    m_lines.removeAt(m_cursor - 1);
    // Removing row 3 of 3 leaves 2 rows, so the cursor moves to 2; removing the only row leaves 0,
    // no cursor.
    m_cursor = qMin(m_cursor, count());
    emit rowsChanged();
    emit cursorChanged(m_cursor);
}

void ActionRows::replaceAll(const QStringList& lines) {
    m_lines = lines;
    m_cursor = 0;
    emit rowsChanged();
    emit cursorChanged(m_cursor);
}

} // namespace workbench
