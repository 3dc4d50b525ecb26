#pragma once

#include <QString>

#include <optional>

namespace workbench {

// What one played row did. An element action ends in exactly one outcome other than Waited
// and Skipped (new kinds go last: reports and tests know the kinds by number).
enum class Outcome {
    Filled,        // the element holds the intended value (a select the option, a radio checked)
    HoldsOther,    // found, but it holds another value afterwards
    NotFound,      // no element on the page matched
    NoAnswer,      // the page did not answer in time; nothing is known about the element
    Unreadable,    // the line cannot be read back as written
    NotAllowed,    // the element lies in a frame of another site that is not allowed
    Waited,        // a pause
    Skipped,       // a type that playback does not know, or an empty row
    OptionMissing, // a select without the recorded option, even after the wait
    Lost,          // filled, but the page did not keep the value to the end, even after a refill
};

// Whether an outcome belongs to a row that names an element.
bool isElementOutcome(Outcome outcome);
// Whether the row's element was on the page when it was played.
bool elementWasFound(Outcome outcome);

// Each element outcome's words, from one table: the window's ("已填", "未找到", "值不符",
// "页面无响应", "无法读取", "框架未允许", "选项缺失", "值丢失") and the check's ("filled",
// "not found", "holds another value", "page did not answer", "line unreadable", "not allowed",
// "option missing", "value lost"). Pauses and skipped rows have none.
QString outcomeWords(Outcome outcome);
QString outcomeName(Outcome outcome);
// The outcome that either text names; none for any other text.
std::optional<Outcome> outcomeOfText(const QString& text);

} // namespace workbench
