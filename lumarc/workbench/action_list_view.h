#pragma once

#include <QTableWidget>

namespace workbench {

class ActionRows;

// The action list on screen: a number column and the action column ("填表动作列表"), one row
// per action of the rows it shows; clicking a row puts the cursor there.
class ActionListView : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kNumberWidth = 20;
    static constexpr int kActionWidth = 446;

    explicit ActionListView(ActionRows& rows, QWidget* parent = nullptr);

private:
    void showRows();
    void showCursor(int row);

    ActionRows& m_rows;
    bool m_updating = false;
};

} // namespace workbench
