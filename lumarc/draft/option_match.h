#pragma once

#include "lumarc/draft/field_rules.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace workbench {

// The option that matches a profile value: its index and its text.
struct OptionChoice {
    int index = -1;
    QString text;
};

// The one option of `options` (by index; empty texts never match) that `value` chooses under
// `match`, or none when no option matches or the best ones cannot be told apart. Too short
// a text (a single character) never matches.
std::optional<OptionChoice> matchOption(const QStringList& options, const QString& value,
                                        OptionMatch match);

} // namespace workbench
