/*
 * Maps each element outcome to its window words and its check name, both kept in one table, and
 * maps either text back to its outcome. Waited and Skipped have no entry. Their words and names
 * are therefore empty, and no text maps back to them.
 */
#include "lumarc/engine/action_outcome.h"

#include <algorithm>
#include <iterator>

namespace workbench {
namespace {

struct OutcomeText {
    Outcome outcome;
    const char16_t* words; // the window's
    const char* name;      // the check's
};

// In the order of the kinds, so a summary lists them as they are numbered.
constexpr OutcomeText kTexts[] = {
    {Outcome::Filled, u"已填", "filled"},
    {Outcome::HoldsOther, u"值不符", "holds another value"},
    {Outcome::NotFound, u"未找到", "not found"},
    {Outcome::NoAnswer, u"页面无响应", "page did not answer"},
    {Outcome::Unreadable, u"无法读取", "line unreadable"},
    {Outcome::NotAllowed, u"框架未允许", "not allowed"},
    {Outcome::OptionMissing, u"选项缺失", "option missing"},
    {Outcome::Lost, u"值丢失", "value lost"},
};

const OutcomeText* textOf(Outcome outcome) {
    const auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                                 [outcome](const OutcomeText& t) { return t.outcome == outcome; });
    // Gives null for the kinds that have no entry, Waited and Skipped.
    return it == std::end(kTexts) ? nullptr : it;
}

} // namespace

bool isElementOutcome(Outcome outcome) {
    return outcome != Outcome::Waited && outcome != Outcome::Skipped;
}

bool elementWasFound(Outcome outcome) {
    // NotFound, NoAnswer, Unreadable and NotAllowed count here as not found.
    return outcome == Outcome::Filled || outcome == Outcome::HoldsOther ||
           outcome == Outcome::OptionMissing || outcome == Outcome::Lost;
}

QString outcomeWords(Outcome outcome) {
    const OutcomeText* t = textOf(outcome);
    return t ? QString::fromUtf16(t->words) : QString();
}

QString outcomeName(Outcome outcome) {
    const OutcomeText* t = textOf(outcome);
    return t ? QString::fromLatin1(t->name) : QString();
}

std::optional<Outcome> outcomeOfText(const QString& text) {
    for (const OutcomeText& t : kTexts) {
        // Either text is accepted, so a report in either language reads back. The first entry in
        // table order wins.
        if (text == QString::fromUtf16(t.words) || text == QLatin1String(t.name))
            return t.outcome;
    }
    return std::nullopt;
}

} // namespace workbench
