/*
 * Keeps each row's five texts as offset and size spans into one shared UTF-8 buffer, and decodes a
 * field only when text() asks for it. Copying a row from another table appends its bytes to this
 * buffer and points the spans at them. The bytes a replaced row used stay in the buffer, unused.
 */
#include "lumarc/catalog/site_table.h"

namespace catalog {

QString SiteTable::text(int row, Field field) const {
    // Nothing is checked here: row must be below size().
    const Span span = m_rows[row].spans[field];
    return QString::fromUtf8(m_text.constData() + span.offset, span.size);
}

int SiteTable::rowOf(SiteId id) const {
    // A linear scan over the raw ids, where the first match wins.
    for (int row = 0; row < size(); ++row)
        if (m_rows[row].id == id.value)
            return row;
    return -1;
}

void SiteTable::replace(int row, const SiteTable& other, int from) {
    Row& target = m_rows[row];
    target.id = other.m_rows[from].id;
    target.accountCount = other.m_rows[from].accountCount;
    for (int i = 0; i < kFieldCount; ++i) {
        const Span span = other.m_rows[from].spans[i];
        // The new span starts at the current end of the buffer: a 6-byte name copied while m_text
        // holds 100 bytes gets the span {100, 6}.
        target.spans[i] = {m_text.size(), span.size};
        m_text.append(other.m_text.constData() + span.offset, span.size);
    }
}

void SiteTable::prepend(const SiteTable& other, int from) {
    // An empty Row is inserted first so that replace() can fill it; the other rows shift down by
    // one.
    m_rows.insert(m_rows.begin(), Row());
    replace(0, other, from);
}

void SiteTable::append(SiteId id, int accountCount,
                       const std::array<QByteArrayView, kFieldCount>& texts) {
    Row row;
    row.id = id.value;
    row.accountCount = accountCount;
    for (int i = 0; i < kFieldCount; ++i) {
        row.spans[i] = {m_text.size(), texts[i].size()};
        m_text.append(texts[i]);
    }
    m_rows.push_back(row);
}

} // namespace catalog
