#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace workbench {

// The action list being edited: one action line per row, rows numbered from 1, and a cursor
// on the row the user last clicked (0: none). The only in-memory form of a script.
class ActionRows : public QObject {
    Q_OBJECT
public:
    explicit ActionRows(QObject* parent = nullptr) : QObject(parent) {}

    int count() const { return int(m_lines.size()); }
    // The line of a row; empty for a row that does not exist.
    QString text(int row) const;
    QStringList lines() const { return m_lines; }

    int cursor() const { return m_cursor; }
    // Moves the cursor to a row; any other number removes it.
    void setCursor(int row);

    // Inserts at the cursor row, which then marks the new line (the row there and all below
    // move down); without a cursor the line is appended.
    void insertAtCursor(const QString& line);
    // Removes the cursor row. The cursor keeps its number, now on the next line, or moves to
    // the new last row; it goes when no row is left. Without a cursor nothing happens.
    void removeAtCursor();
    // Replaces every row, leaving no cursor (a loaded script).
    void replaceAll(const QStringList& lines);

signals:
    void rowsChanged();
    void cursorChanged(int row);

private:
    QStringList m_lines;
    int m_cursor = 0;
};

} // namespace workbench
