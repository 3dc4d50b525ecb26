#pragma once

#include "lumarc/catalog/site.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <vector>

namespace catalog {

// The sites of a list with their account counts, as one read gave them. The texts stay the
// database's UTF-8 bytes, in one buffer, until a row is shown: a list of ten thousand sites
// decodes only the rows on screen.
class SiteTable {
public:
    enum Field { Name, Type, Rank, IndexedPages, RegistrationUrl };
    static constexpr int kFieldCount = 5;

    int size() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    SiteId id(int row) const { return SiteId{m_rows[row].id}; }
    int accountCount(int row) const { return m_rows[row].accountCount; }
    QString text(int row, Field field) const;
    // The row that holds the site; -1 for none.
    int rowOf(SiteId id) const;

    void append(SiteId id, int accountCount, const std::array<QByteArrayView, kFieldCount>& texts);
    void setAccountCount(int row, int count) { m_rows[row].accountCount = count; }
    // Puts row `from` of `other` in place of row `row` (at the top for prepend).
    void replace(int row, const SiteTable& other, int from);
    void prepend(const SiteTable& other, int from);

private:
    struct Span {
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    struct Row {
        qint64 id = -1;
        int accountCount = 0;
        std::array<Span, kFieldCount> spans;
    };
    QByteArray m_text;
    std::vector<Row> m_rows;
};

} // namespace catalog
