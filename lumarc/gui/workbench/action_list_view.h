#pragma once

#include <QTableWidget>

namespace workbench {

class ActionRows;

// The action list on screen: a number column and the action column ("填表动作列表"), one row
// per action of the rows it shows; clicking a row puts the cursor there. Each line shows in
// full, wrapped to the column where it is long, and as its row's tool tip; a line that does
// not read back as it says is marked, and kept as it is.
class ActionListView : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kNumberWidth = 20;
    static constexpr int kActionWidth = 446;

    explicit ActionListView(ActionRows& rows, QWidget* parent = nullptr);

    // The tool tip of an unreadable row begins with this.
    static QString unreadableNote();

private:
    void showRows();
    void showCursor(int row);

    ActionRows& m_rows;
    bool m_updating = false;
};

} // namespace workbench
