#include "lumarc/engine/stable_name.h"

#include <QRegularExpression>

namespace workbench {

bool isGeneratedId(const QString& id) {
    static const QRegularExpression generated(
        QStringLiteral(
            // Element Plus and Element UI, React's useId, Vue and widget kits' counters.
            "^el-id-\\d+-\\d+$|^:[rR][0-9a-zA-Z]*:$|^«[rR][0-9a-zA-Z]*»$|"
            "^(rc_select|rc-tabs|rc_unique|mui|mat-input|mat-select|ember|ext-gen|ext-comp|"
            "gwt-uid|headlessui-[a-z-]+|radix|react-select-\\d+|downshift-\\d+|__BVID__|"
            "van-field|uid|yui_[0-9_]+)[-_:]?\\d+|"
            // A long digit run at the end: a time stamp or a random number.
            "\\d{6,}$|"
            // A UUID anywhere.
            "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    if (id.isEmpty())
        return false;
    if (generated.match(id).hasMatch())
        return true;
    // A random-looking part: six characters or more that mix letters and digits in no
    // word-like way, as generators draw them: beginning with a digit ("1sebpsqt"), or
    // switching between letters and digits again and again ("k3f9x2ab").
    static const QRegularExpression separators(QStringLiteral("[-_:.]"));
    for (const QString& part : id.split(separators, Qt::SkipEmptyParts)) {
        if (part.size() < 6)
            continue;
        int digits = 0;
        int letters = 0;
        int switches = 0;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const bool digit = part.at(i).isDigit();
            digits += digit ? 1 : 0;
            letters += part.at(i).isLetter() ? 1 : 0;
            if (i > 0 && digit != part.at(i - 1).isDigit())
                ++switches;
        }
        // "address2", "tel86010" and "h5form" switch once or twice; drawn parts keep switching.
        if (digits >= 1 && letters >= 2 && (part.at(0).isDigit() || switches >= 3))
            return true;
    }
    return false;
}

bool isLocator(const QString& name) {
    return name.startsWith(QLatin1String("@label:")) ||
           name.startsWith(QLatin1String("@placeholder:")) ||
           name.startsWith(QLatin1String("@aria:"));
}

QString recordedKey(const QString& name, const QString& id, const QString& locator) {
    if (!name.isEmpty())
        return name;
    if (!id.isEmpty() && !isGeneratedId(id))
        return id;
    return locator;
}

} // namespace workbench
